#pragma once

// The last step of the Save command of the windows that show a picture: the file written
// under the busy pointer, a failure told as a message.

#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>

class QImage;
class QPainter;
class QWidget;

namespace kestrova::ui {

// The kinds of picture file the windows write.
enum class PictureFormat { Bmp, Png };

// Writes image as a file of format named name, relative to the current folder (where the
// file window has just gone), under the busy pointer. A file that cannot be written is told
// above window as "The file PATH could not be saved: REASON"; the old file then stays.
void SavePictureAs(QWidget* window, const QImage& image, const QString& name, PictureFormat format);

// A picture drawn with painter into area of its device, at the device's resolution: the
// same drawing fills a window, a printed page or an SVG file.
using PictureDrawing = std::function<void(QPainter& painter, const QRectF& area)>;

// The SVG file of draw at sizePx (pixels of a 96 dots-per-inch screen) under title: lines and
// text as drawn, sharp at any size.
[[nodiscard]] QByteArray SvgOf(const PictureDrawing& draw, QSize sizePx, const QString& title);

// Writes SvgOf(draw, sizePx, title) as the file named name, as SavePictureAs writes a picture
// and tells a failure.
void SaveSvgAs(QWidget* window, const PictureDrawing& draw, QSize sizePx, const QString& title,
               const QString& name);

}  // namespace kestrova::ui
