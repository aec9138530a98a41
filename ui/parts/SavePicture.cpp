/*
 * Writes the Save command's files. A raster image is written by SavePngFile or SaveBmpFile. A
 * drawing is first turned into SVG in memory by QSvgGenerator and then written by
 * WriteFileAtomically. Both paths resolve the name against the current folder, do the work under a
 * BusyPointer, and show a failure with the absolute path and the reason.
 */
#include "ui/parts/SavePicture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "fileio/FileWriter.h"
#include "graphs/PictureFile.h"
#include "ui/base/BusyPointer.h"
#include "ui/base/Messages.h"

namespace kestrova::ui {

void SavePictureAs(QWidget* window, const QImage& image, const QString& name,
                   PictureFormat format) {
    // The absolute path is also what the failure message names.
    const QString path = QDir::current().absoluteFilePath(name);
    QString reason;
    bool saved = false;
    {
        // The block ends the busy pointer before any message appears.
        BusyPointer busy;
        // Any format other than Png is written as BMP.
        saved = format == PictureFormat::Png ? SavePngFile(image, path, reason)
                                             : SaveBmpFile(image, path, reason);
    }
    if (!saved) {
        ShowMessage(window, QStringLiteral("The file %1 could not be saved: %2").arg(path, reason));
    }
}

QByteArray SvgOf(const PictureDrawing& draw, QSize sizePx, const QString& title) {
    // A QBuffer with no byte array given writes into its own array, which data() returns at the
    // end.
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    // At 96 dots per inch a pixel of the drawing is one of the screen it was measured on.
    generator.setResolution(96);
    generator.setSize(sizePx);
    // Because the view box matches the size, one SVG unit is one drawing pixel.
    generator.setViewBox(QRect(QPoint(0, 0), sizePx));
    generator.setTitle(title);
    QPainter painter(&generator);
    draw(painter, QRectF(QPointF(0, 0), QSizeF(sizePx)));
    // Ending the painter finishes the generator's output before the buffer is read.
    painter.end();
    return svg.data();
}

void SaveSvgAs(QWidget* window, const PictureDrawing& draw, QSize sizePx, const QString& title,
               const QString& name) {
    const QString path = QDir::current().absoluteFilePath(name);
    WriteResult written;
    {
        BusyPointer busy;
        const QByteArray svg = SvgOf(draw, sizePx, title);
        // encodeName gives the path's bytes in the file system's encoding, for the std::string
        // writer.
        written = WriteFileAtomically(QFile::encodeName(path).toStdString(),
                                      std::string_view(svg.constData(), svg.size()));
    }
    if (!written.ok) {
        ShowMessage(window, QStringLiteral("The file %1 could not be saved: %2")
                                .arg(path, QString::fromStdString(written.reason)));
    }
}

}  // namespace kestrova::ui
