#pragma once

// The last step of the Save command of the windows that show a picture: the file written
// under the busy pointer, a failure told as a message.

#include <QString>

class QImage;
class QWidget;

namespace kestrova::ui {

// The kinds of picture file the windows write.
enum class PictureFormat { Bmp, Png };

// Writes image as a file of format named name, relative to the current folder (where the
// file window has just gone), under the busy pointer. A file that cannot be written is told
// above window as "The file PATH could not be saved: REASON"; the old file then stays.
void SavePictureAs(QWidget* window, const QImage& image, const QString& name, PictureFormat format);

}  // namespace kestrova::ui
