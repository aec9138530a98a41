#pragma once

// A DrawingSurface that paints with a painter the caller holds, on whatever it paints on: an
// image, a printer's page or an SVG file. On a printer or in an SVG file the drawing stays
// lines and text, sharp at any size. QtGui only; fonts need a QGuiApplication.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>

#include "graphs/DrawingSurface.h"

class QPainter;

namespace kestrova {

// Paints into area (device coordinates of painter) and nowhere else; clear() paints it
// white. Until setScale is called, user coordinates are the device's, from area's corner.
// As on QImageSurface, pen widths count the device's pixels and font sizes are points of a
// 96 dots-per-inch screen, whatever the device's resolution: a drawing made for a printer's
// pixels passes its own scale, as it does for a screen's. Circles are filled solid red. The
// painter must outlive the surface; its pen, brush, font and clipping are the surface's
// while it draws.
class QPainterSurface final : public DrawingSurface {
public:
    QPainterSurface(QPainter& painter, const QRectF& area);

    void setScale(double left, double top, double right, double bottom) override;
    void clear() override;
    void setTextPosition(double x, double y) override;
    void printText(std::string_view text) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void drawCircle(double x, double y, double radius) override;
    void setPenWidth(int pixels) override;
    void setForeground(Rgb colour) override;
    void setFontSize(double points) override;
    void setFontBold(bool bold) override;

private:
    QPointF toDevice(double x, double y) const;

    QPainter& painter_;
    QRectF area_;
    double left_ = 0;
    double top_ = 0;
    double pixelsPerX_ = 1;
    double pixelsPerY_ = 1;
    QPointF textPosition_;
    int penWidthPx_ = 1;
    QColor foreground_ = Qt::black;
    QFont font_;
};

}  // namespace kestrova
