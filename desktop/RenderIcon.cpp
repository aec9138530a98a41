// Renders the program's icon from the satellite picture of its main window, so that the
// icon is the program's own drawing: at SIZE x SIZE pixels as a PNG file, or, for a SIZE
// of "scalable", as an SVG file.
//
// Usage: kestrova-render-icon SIZE|scalable OUT

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>
#include <cstdio>

#include "graphs/HeadlessGui.h"
#include "ui/parts/SatellitePicture.h"

namespace {

constexpr int kSvgSide = 128;

// Qt's SVG generator leaves clipping out, so the icon's rounded shape is written around
// the drawing as an SVG clip path of the same rounded square; the clip path needs full
// SVG 1.1, not the Tiny profile the generator declares.
QByteArray clippedToIconShape(QByteArray svg) {
    svg.replace("version=\"1.2\" baseProfile=\"tiny\"", "version=\"1.1\"");
    const qsizetype drawingStart = svg.indexOf("<g ");
    const qsizetype drawingEnd = svg.lastIndexOf("</svg>");
    if (drawingStart < 0 || drawingEnd < drawingStart) return {};
    const QByteArray radius = QByteArray::number(kSvgSide * kestrova::ui::kIconCornerRatio);
    const QByteArray side = QByteArray::number(kSvgSide);
    svg.insert(drawingEnd, "</g>\n");
    svg.insert(drawingStart, "<clipPath id=\"icon-shape\"><rect width=\"" + side + "\" height=\"" +
                                 side + "\" rx=\"" + radius + "\" ry=\"" + radius +
                                 "\"/></clipPath>\n<g clip-path=\"url(#icon-shape)\">\n");
    return svg;
}

bool writeSvgIcon(const QString& path) {
    QBuffer buffer;
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(kSvgSide, kSvgSide));
    generator.setViewBox(QRect(0, 0, kSvgSide, kSvgSide));
    generator.setTitle(QStringLiteral("kestrova"));
    QPainter p(&generator);
    kestrova::ui::DrawSatelliteIcon(p, kSvgSide);
    p.end();
    const QByteArray svg = clippedToIconShape(buffer.data());
    QFile file(path);
    return !svg.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(svg) == svg.size() &&
           file.flush();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrova-render-icon SIZE|scalable OUT\n");
        return 64;
    }
    // The picture's name is drawn with a font.
    const auto app = kestrova::StartHeadlessGui(argc, argv);

    const QString sizeText = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const int size = sizeText.toInt();
    const bool written = sizeText == QLatin1String("scalable")
                             ? writeSvgIcon(out)
                             : size > 0 && kestrova::ui::SatelliteIcon(size).save(out, "PNG");
    if (!written) {
        std::fprintf(stderr, "kestrova-render-icon: cannot write %s\n", argv[2]);
        return 73;
    }
    return 0;
}
