/*
 * Forwards every drawing call, with the same arguments, to two surfaces: first, then second.
 * Settings such as scale, pen, colour, font and text position therefore change on both together,
 * and each later call draws alike on each.
 */
#include "graphs/MirroredSurface.h"

namespace kestrova {

// Holds the two surfaces by reference. Passing one surface as both makes every call act twice on
// it.
MirroredSurface::MirroredSurface(DrawingSurface& first, DrawingSurface& second)
    : first_(first), second_(second) {}

void MirroredSurface::setScale(double left, double top, double right, double bottom) {
    first_.setScale(left, top, right, bottom);
    second_.setScale(left, top, right, bottom);
}

void MirroredSurface::clear() {
    first_.clear();
    second_.clear();
}

void MirroredSurface::setTextPosition(double x, double y) {
    first_.setTextPosition(x, y);
    second_.setTextPosition(x, y);
}

// Text lands at each surface's own current position. Those positions stay matched only while every
// setTextPosition also goes through this object.
void MirroredSurface::printText(std::string_view text) {
    first_.printText(text);
    second_.printText(text);
}

void MirroredSurface::drawLine(double x1, double y1, double x2, double y2) {
    first_.drawLine(x1, y1, x2, y2);
    second_.drawLine(x1, y1, x2, y2);
}

void MirroredSurface::drawCircle(double x, double y, double radius) {
    first_.drawCircle(x, y, radius);
    second_.drawCircle(x, y, radius);
}

void MirroredSurface::setPenWidth(int pixels) {
    first_.setPenWidth(pixels);
    second_.setPenWidth(pixels);
}

void MirroredSurface::setForeground(Rgb colour) {
    first_.setForeground(colour);
    second_.setForeground(colour);
}

void MirroredSurface::setFontSize(double points) {
    first_.setFontSize(points);
    second_.setFontSize(points);
}

void MirroredSurface::setFontBold(bool bold) {
    first_.setFontBold(bold);
    second_.setFontBold(bold);
}

}  // namespace kestrova
