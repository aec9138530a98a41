#include "graphs/QPainterSurface.h"

#include <QFontDatabase>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {

constexpr double kPointsScreenDpi = 96;

QColor PainterColour(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

}  // namespace

QPainterSurface::QPainterSurface(QPainter& painter, const QRectF& area)
    : painter_(painter), area_(area), font_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {
    font_.setBold(false);
    painter_.setClipRect(area_);
    setFontSize(9);
}

void QPainterSurface::setScale(double left, double top, double right, double bottom) {
    // An empty range has no mapping; the previous scale stays.
    if (right == left || bottom == top) return;
    left_ = left;
    top_ = top;
    pixelsPerX_ = area_.width() / (right - left);
    pixelsPerY_ = area_.height() / (bottom - top);
}

void QPainterSurface::clear() {
    painter_.fillRect(area_, PainterColour(kWhite));
}

void QPainterSurface::setTextPosition(double x, double y) {
    textPosition_ = toDevice(x, y);
}

void QPainterSurface::printText(std::string_view text) {
    painter_.setFont(font_);
    painter_.setPen(foreground_);
    // QPainter places text on its baseline; the surface's position is the top-left corner.
    const QPointF baseline = textPosition_ + QPointF(0, painter_.fontMetrics().ascent());
    painter_.drawText(baseline,
                      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QPainterSurface::drawLine(double x1, double y1, double x2, double y2) {
    painter_.setPen(QPen(foreground_, penWidthPx_, Qt::SolidLine, Qt::RoundCap));
    painter_.drawLine(toDevice(x1, y1), toDevice(x2, y2));
}

void QPainterSurface::drawCircle(double x, double y, double radius) {
    // A true circle: the radius counts in x units in both directions. The pen is centred
    // on the path, so the path is pulled in by half the pen to keep the outline inside.
    const double radiusPx = std::fabs(radius * pixelsPerX_);
    const double pathRadiusPx = std::max(0.0, radiusPx - penWidthPx_ / 2.0);
    painter_.setPen(QPen(foreground_, penWidthPx_));
    painter_.setBrush(PainterColour(kLightRed));
    painter_.drawEllipse(toDevice(x, y), pathRadiusPx, pathRadiusPx);
    painter_.setBrush(Qt::NoBrush);
}

void QPainterSurface::setPenWidth(int pixels) {
    penWidthPx_ = std::max(1, pixels);
}

void QPainterSurface::setForeground(Rgb colour) {
    foreground_ = PainterColour(colour);
}

void QPainterSurface::setFontSize(double points) {
    // A point of the device is dpi / 72 of its pixels; the drawing's points are those of a
    // 96 dpi screen.
    const QPaintDevice* device = painter_.device();
    const double dpi =
        device != nullptr && device->logicalDpiY() > 0 ? device->logicalDpiY() : kPointsScreenDpi;
    font_.setPointSizeF(std::max(0.1, points * kPointsScreenDpi / dpi));
}

void QPainterSurface::setFontBold(bool bold) {
    font_.setBold(bold);
}

QPointF QPainterSurface::toDevice(double x, double y) const {
    return {area_.left() + (x - left_) * pixelsPerX_, area_.top() + (y - top_) * pixelsPerY_};
}

}  // namespace kestrova
