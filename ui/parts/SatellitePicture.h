#pragma once

// The picture of the satellite that the main window shows and the program's icon is cut
// from, drawn in code.

#include <QImage>
#include <QLabel>

class QPainter;

namespace kestrova::ui {

// The main window's picture of the satellite, 174 x 150 pixels, drawn for this program:
// a many-faced body covered with solar cells above the earth's limb, with its antennas.
[[nodiscard]] QImage SatellitePicture();

// The program's icon: the square right part of the picture, which holds the satellite and
// its name, in a square with rounded corners, outside which the icon is transparent.
// The corners' radius is kIconCornerRatio of the side.
inline constexpr double kIconCornerRatio = 0.18;

// Draws the icon on p in the square (0, 0) to (side, side), clipped to its rounded shape.
void DrawSatelliteIcon(QPainter& p, double side);

// The icon as an image of size x size pixels.
[[nodiscard]] QImage SatelliteIcon(int size);

// A label that shows the satellite picture drawn at the label's own size, stretched like
// the picture to fill it: one copy at the displayed size, with no picture at the design
// size and no scaled copies beside it, and sharp at any window size. The first picture is
// drawn once the event loop runs, after the window has gone on screen; every later size
// is drawn as the label takes it.
class SatelliteLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Draws the picture at the label's size unless it has that size already.
    void drawAtSize();

    // Until the event loop first runs, sizes wait for the first drawing, queued by the first.
    enum class Drawing { NotQueued, Queued, AtOnce };
    Drawing drawing_ = Drawing::NotQueued;
};

}  // namespace kestrova::ui
