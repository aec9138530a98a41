#pragma once

// The question of the size a picture is saved at.

#include <QSize>
#include <optional>

class QWidget;

namespace kestrova::ui {

// Asks above parent, in a window PictureSize titled "kestrova Picture Size", for the width
// (Width) and height (Height) in pixels of a picture, from 100 to 20 000 each, starting at
// suggested; OK is Command1, Cancel Command2. None when the user cancels.
[[nodiscard]] std::optional<QSize> AskPictureSize(QWidget* parent, QSize suggested);

}  // namespace kestrova::ui
