#include "graphs/QImageSurface.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {

constexpr int kDotsPerMeter96Dpi = 3780;

QColor toQColor(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

}  // namespace

QImageSurface::QImageSurface(QSize sizePx, double fontPt, double devicePixelRatio)
    : image_(sizePx * devicePixelRatio, QImage::Format_RGB32),
      font_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {
    // A painter on an image with a ratio scales everything it draws by that ratio.
    image_.setDevicePixelRatio(devicePixelRatio);
    image_.setDotsPerMeterX(kDotsPerMeter96Dpi);
    image_.setDotsPerMeterY(kDotsPerMeter96Dpi);
    font_.setPointSizeF(fontPt);
    font_.setBold(false);
    clear();
}

void QImageSurface::setScale(double left, double top, double right, double bottom) {
    // An empty range has no mapping; the previous scale stays.
    if (right == left || bottom == top) return;
    left_ = left;
    top_ = top;
    const QSizeF size = image_.deviceIndependentSize();
    pixelsPerX_ = size.width() / (right - left);
    pixelsPerY_ = size.height() / (bottom - top);
}

void QImageSurface::clear() {
    image_.fill(toQColor(kWhite));
}

void QImageSurface::setTextPosition(double x, double y) {
    textPosition_ = toPixels(x, y);
}

void QImageSurface::printText(std::string_view text) {
    QPainter painter(&image_);
    painter.setFont(font_);
    painter.setPen(foreground_);
    // QPainter places text on its baseline; the surface's position is the top-left corner.
    const QPointF baseline = textPosition_ + QPointF(0, painter.fontMetrics().ascent());
    painter.drawText(baseline, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QImageSurface::drawLine(double x1, double y1, double x2, double y2) {
    QPainter painter(&image_);
    painter.setPen(QPen(foreground_, penWidthPx_, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(toPixels(x1, y1), toPixels(x2, y2));
}

void QImageSurface::drawCircle(double x, double y, double radius) {
    // A true circle: the radius counts in x units in both directions. The pen is centred
    // on the path, so the path is pulled in by half the pen to keep the outline inside.
    const double radiusPx = std::fabs(radius * pixelsPerX_);
    const double pathRadiusPx = std::max(0.0, radiusPx - penWidthPx_ / 2.0);
    QPainter painter(&image_);
    painter.setPen(QPen(foreground_, penWidthPx_));
    painter.setBrush(toQColor(kLightRed));
    painter.drawEllipse(toPixels(x, y), pathRadiusPx, pathRadiusPx);
}

void QImageSurface::setPenWidth(int pixels) {
    penWidthPx_ = std::max(1, pixels);
}

void QImageSurface::setForeground(Rgb colour) {
    foreground_ = toQColor(colour);
}

void QImageSurface::setFontSize(double points) {
    font_.setPointSizeF(points);
}

void QImageSurface::setFontBold(bool bold) {
    font_.setBold(bold);
}

QPointF QImageSurface::toPixels(double x, double y) const {
    return {(x - left_) * pixelsPerX_, (y - top_) * pixelsPerY_};
}

}  // namespace kestrova
