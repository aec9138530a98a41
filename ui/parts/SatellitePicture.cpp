/*
 * Draws a fixed picture of a satellite above the earth with Qt's painter, always in its own 174 x
 * 150 coordinates, and offers it three ways: as an image of that size, as a label that redraws it
 * at the label's size, and as a square icon with rounded corners. DrawPicture paints the sky, the
 * earth, the satellite and the caption text in that order, each layer over the ones before. Each
 * entry point sets the painter's scale and offset first, so DrawPicture never needs to know the
 * target size. SatelliteLabel holds one state, drawing_, which delays its first drawing until the
 * event loop runs and then draws again on every resize.
 */
#include "ui/parts/SatellitePicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QResizeEvent>
#include <QtMath>
#include <array>

namespace kestrova::ui {

namespace {
// The design size; the label and the icon get their scale from these two values.
constexpr int kWidth = 174;
constexpr int kHeight = 150;

// The unit vector at degrees, by Qt's sine table: exact enough for a drawing, and it keeps
// the mathematics library's sine and cosine out of the program's start.
QPointF UnitVector(double degrees) {
    // qFastCos and qFastSin take radians. With the painter's y axis pointing down, 90 degrees
    // gives about (0, 1), which points down the picture.
    const double radians = qDegreesToRadians(degrees);
    return {qFastCos(radians), qFastSin(radians)};
}

void DrawSky(QPainter& p) {
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0.0, QColor(4, 6, 24));
    sky.setColorAt(1.0, QColor(12, 20, 58));
    p.fillRect(0, 0, kWidth, kHeight, sky);
    // A fixed scatter of stars, so the picture is the same on every start.
    static constexpr std::array<std::array<int, 3>, 18> kStars{{
        {8, 9, 2},
        {31, 22, 1},
        {52, 6, 1},
        {71, 17, 2},
        {118, 8, 1},
        {140, 20, 2},
        {163, 11, 1},
        {157, 43, 1},
        {12, 47, 1},
        {23, 71, 2},
        {166, 66, 2},
        {148, 92, 1},
        {7, 96, 1},
        {96, 4, 1},
        {40, 40, 1},
        {133, 54, 1},
        {86, 26, 1},
        {169, 118, 1},
    }};
    // Each entry is x, y and a size of 1 or 2. Size 2 is a brighter, warmer dot with radius 1.4;
    // size 1 has radius 0.7.
    for (const auto& star : kStars) {
        p.setPen(Qt::NoPen);
        p.setBrush(star[2] == 2 ? QColor(255, 255, 230) : QColor(180, 190, 220));
        p.drawEllipse(QPointF(star[0], star[1]), star[2] * 0.7, star[2] * 0.7);
    }
}

void DrawEarth(QPainter& p) {
    // The centre lies far below the picture, at y 290, so only the top of the disc shows as a
    // limb. The disc of radius 170 reaches up to y 120.
    const QPointF centre(40, 290);
    // Inside 0.90 of the radius the glow has the first stop's colour, so the earth disc drawn over
    // it leaves only a ring that fades out between radius 170 and 186.
    QRadialGradient glow(centre, 186);
    glow.setColorAt(0.90, QColor(70, 140, 255, 160));
    glow.setColorAt(1.0, QColor(70, 140, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, 186, 186);
    // The gradient's centre is off the disc's centre, so the limb is brightest towards its upper
    // left.
    QRadialGradient earth(QPointF(10, 140), 220);
    earth.setColorAt(0.0, QColor(80, 160, 230));
    earth.setColorAt(0.6, QColor(24, 84, 170));
    earth.setColorAt(1.0, QColor(8, 30, 90));
    p.setBrush(earth);
    p.drawEllipse(centre, 170, 170);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawEllipse(QPointF(30, 134), 26, 5);
    p.drawEllipse(QPointF(92, 146), 30, 4);
}

// One facet of the body: a quadrilateral of solar cells with its cell grid, shaded by
// how much it faces the light from the upper left.
void DrawFacet(QPainter& p, const QPolygonF& facet, double light) {
    // light runs from 0 to 1, so level runs from 40 to 160. For example, light 0.5 gives level 100
    // and the fill (33, 50, 100).
    const int level = static_cast<int>(40 + 120 * light);
    p.setPen(QPen(QColor(150, 150, 160), 0.8));
    p.setBrush(QColor(level / 3, level / 2, level));
    p.drawPolygon(facet);
    p.setPen(QPen(QColor(level / 2 + 30, level / 2 + 40, level + 40), 0.5));
    // The corners must go in order around the quadrilateral. Lines at t = 1/4, 1/2 and 3/4 join
    // opposite edges and split the facet into 4 x 4 cells.
    for (int i = 1; i < 4; ++i) {
        const double t = i / 4.0;
        p.drawLine(facet[0] + (facet[3] - facet[0]) * t, facet[1] + (facet[2] - facet[1]) * t);
        p.drawLine(facet[0] + (facet[1] - facet[0]) * t, facet[3] + (facet[2] - facet[3]) * t);
    }
}

void DrawSatellite(QPainter& p) {
    const QPointF centre(98, 62);
    constexpr int kSides = 8;
    constexpr double kOuter = 40;
    constexpr double kInner = 21;

    p.setPen(QPen(QColor(210, 210, 200), 1.2));
    // The four antennas point at 100, 135, 170 and 205 degrees and run from radius 30 to 68. They
    // are drawn first, so the body covers their roots.
    for (int i = 0; i < 4; ++i) {
        const QPointF direction = UnitVector(100 + 35 * i);
        const QPointF root = centre + direction * 30;
        p.drawLine(root, root + direction * 38);
    }

    std::array<QPointF, kSides> outer;
    std::array<QPointF, kSides> inner;
    // The octagon is flattened to 0.92 of its height. The inner ring is also moved 3 units left
    // and up, so the top face sits off centre.
    for (int i = 0; i < kSides; ++i) {
        const QPointF direction = UnitVector(22.5 + 45 * i);
        outer[i] = centre + QPointF(direction.x() * kOuter, direction.y() * kOuter * 0.92);
        inner[i] = centre + QPointF(direction.x() * kInner - 3, direction.y() * kInner * 0.92 - 3);
    }
    for (int i = 0; i < kSides; ++i) {
        const int j = (i + 1) % kSides;
        // Facet i faces 45 + 45i degrees, and its light is 0.5 + 0.5 cos(that - 225). Facet 4
        // faces the upper left and gets 1; facet 0 faces the lower right and gets 0.
        const double light = 0.5 + 0.5 * UnitVector(45 * i + 45 - 225).x();
        DrawFacet(p, QPolygonF({inner[i], outer[i], outer[j], inner[j]}), light);
    }
    // The top face is drawn after the facets, so it covers their inner edges.
    QPolygonF top;
    for (const QPointF& point : inner) top << point;
    p.setPen(QPen(QColor(160, 160, 170), 0.8));
    p.setBrush(QColor(70, 90, 170));
    p.drawPolygon(top);

    // The gradient runs across the gold box from x 89 to x 105, lit from the left.
    QLinearGradient gold(centre.x() - 9, 0, centre.x() + 7, 0);
    gold.setColorAt(0.0, QColor(250, 220, 120));
    gold.setColorAt(1.0, QColor(170, 120, 30));
    p.setBrush(gold);
    p.setPen(QPen(QColor(120, 90, 20), 0.8));
    p.drawRoundedRect(QRectF(centre.x() - 9, centre.y() - 14, 14, 14), 3, 3);
}
// Draws the picture on p, in the picture's own 174 x 150 coordinates.
void DrawPicture(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    DrawSky(p);
    DrawEarth(p);
    DrawSatellite(p);
    // The pixel size is in design units, so the caption scales with the painter.
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(230, 230, 240));
    p.drawText(QRectF(0, 0, kWidth - 6, kHeight - 4), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("KS-41"));
}
}  // namespace

QImage SatellitePicture() {
    // The sky fills every pixel, so the image needs no alpha channel.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    DrawPicture(p);
    return image;
}

void SatelliteLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Drawing the picture is the costliest step of the program's start; the main window
    // goes on screen first. Once drawn, a new size is drawn at once, so the label never
    // shows a picture of its old size.
    switch (drawing_) {
        // The first resize only queues the drawing and returns, so the window goes on screen
        // before the picture is drawn.
        case Drawing::NotQueued:
            drawing_ = Drawing::Queued;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    drawing_ = Drawing::AtOnce;
                    drawAtSize();
                },
                Qt::QueuedConnection);
            return;
        // Resizes that arrive before the queued call runs are dropped. The call reads the size
        // when it runs, so the latest size wins.
        case Drawing::Queued:
            return;
        case Drawing::AtOnce:
            drawAtSize();
            return;
    }
}

void SatelliteLabel::drawAtSize() {
    const QSize size = contentsRect().size();
    // The label's first pixmap is null and has size 0 x 0, so any non-empty size is drawn. A
    // resize to the size already drawn is skipped.
    if (size.isEmpty() || pixmap().deviceIndependentSize() == QSizeF(size)) return;
    // The pixmap is made in device pixels and tagged with the ratio, so it shows at the logical
    // size and stays sharp. For example, 300 x 260 at ratio 2 gives 600 x 520 pixels.
    const qreal ratio = devicePixelRatio();
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    QPainter p(&picture);
    // The two axes scale separately, so the picture stretches to fill the label: 348 x 150 gives
    // scales 2.0 and 1.0.
    p.scale(static_cast<double>(size.width()) / kWidth,
            static_cast<double>(size.height()) / kHeight);
    DrawPicture(p);
    // The painter is ended before the label takes the pixmap, so the label gets a finished
    // picture.
    p.end();
    setPixmap(picture);
}

void DrawSatelliteIcon(QPainter& p, double side) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, side, side), side * kIconCornerRatio,
                         side * kIconCornerRatio);
    // Nothing is painted outside the rounded square, so whatever the target held there stays.
    p.setClipPath(shape);
    // Scaling by side / 150 on both axes fits the picture's height to the side. Shifting by 150 -
    // 174 = -24 design units then moves the picture's right 150 columns into the square.
    p.scale(side / kHeight, side / kHeight);
    p.translate(kHeight - kWidth, 0);
    DrawPicture(p);
}

QImage SatelliteIcon(int size) {
    // The icon is filled transparent first, so its clipped-off corners stay clear.
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    DrawSatelliteIcon(p, size);
    return icon;
}

}  // namespace kestrova::ui
