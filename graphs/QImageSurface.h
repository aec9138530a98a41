#pragma once

// A DrawingSurface that paints into a persistent QImage: what the line graph window shows,
// saves and prints. QtGui only; fonts need a QGuiApplication.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSize>

#include "graphs/DrawingSurface.h"

namespace kestrova {

// Owns the image. White background, circles filled solid red, the system's fixed-pitch
// font at the given size; the image has 96 dots per inch so points map to pixels as on
// the window. sizePx counts pixels of the window; the image holds devicePixelRatio times
// as many each way and carries that ratio, so that lines, circles and text come out that
// much larger and as sharp as the screen shows them. The scale starts as window pixel
// coordinates until setScale is called.
class QImageSurface final : public DrawingSurface {
public:
    QImageSurface(QSize sizePx, double fontPt, double devicePixelRatio = 1);

    const QImage& image() const { return image_; }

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
    QPointF toPixels(double x, double y) const;

    QImage image_;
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
