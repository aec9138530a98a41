/*
 * Prints a picture or a drawing on a single page. For a picture, ChooseAndPrintPicture shows the
 * print dialog, and PrintPicture fits the image into ContentArea above a caption with the source
 * and the time. For a drawing, ChooseAndPrintDrawing offers landscape for the dialog only, and
 * PrintDrawing paints the drawing between a header and a footer laid out by PlaceDrawing. Both
 * report a failed step through PrintFailureText, shown once the busy pointer has ended.
 */
#include "ui/printing/PrintPicture.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "ui/base/BusyPointer.h"
#include "ui/base/Controls.h"
#include "ui/base/Messages.h"
#include "ui/parts/ReportBox.h"
#include "ui/printing/ChoosePrinter.h"
#include "ui/printing/PageFrame.h"

namespace kestrova::ui {

namespace {

constexpr double kCaptionPointSize = 9;

}  // namespace

QRectF FitOnPage(const QSizeF& picture, const QRectF& page) {
    // An empty picture or page gives a zero rectangle at the page's corner, which also avoids
    // dividing by zero.
    if (picture.isEmpty() || page.isEmpty()) return QRectF(page.topLeft(), QSizeF(0, 0));
    // The smaller ratio keeps the aspect. A 400 x 300 picture on an 800 x 900 page takes min(2, 3)
    // = 2 and becomes 800 x 600, centred across and kept at the top.
    const double scale = std::min(page.width() / picture.width(), page.height() / picture.height());
    const QSizeF size = picture * scale;
    return QRectF(page.left() + (page.width() - size.width()) / 2, page.top(), size.width(),
                  size.height());
}

PicturePlacement PlacePicture(const QSizeF& picture, const QRectF& area, double captionHeight) {
    // A negative caption height counts as 0, and the room for the picture never goes below 0.
    const double height = std::max(0.0, captionHeight);
    const QRectF room(area.topLeft(), QSizeF(area.width(), std::max(0.0, area.height() - height)));
    const QRectF fitted = FitOnPage(picture, room);
    if (height == 0) return {fitted, QRectF()};
    // The caption band begins right under the fitted picture, not at the bottom of the area.
    return {fitted, QRectF(area.left(), fitted.bottom(), area.width(), height)};
}

bool PrintPicture(QPrinter& printer, const QImage& image, QString* error, const QString& caption) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = PrintFailureText(printer, PrintFailure::NotStarted);
        return false;
    }
    // Tying the font to the printer's device makes its point size work out at the printer's
    // resolution.
    QFont font(QGuiApplication::font(), painter.device());
    font.setPointSizeF(kCaptionPointSize);
    const QFontMetricsF metrics(font, painter.device());
    // The caption line keeps half a line of space from the picture.
    const double captionHeight = caption.isEmpty() ? 0 : metrics.lineSpacing() * 1.5;
    const QRectF area = ContentArea(printer);
    const PicturePlacement placement = PlacePicture(QSizeF(image.size()), area, captionHeight);
    // The clip keeps the picture and caption inside the margins.
    painter.setClipRect(area);
    painter.drawImage(placement.picture, image);
    if (!caption.isEmpty()) {
        painter.setFont(font);
        // Middle elision keeps both the start and the end of a long source name.
        painter.drawText(placement.caption, Qt::AlignHCenter | Qt::AlignBottom,
                         metrics.elidedText(caption, Qt::ElideMiddle, placement.caption.width()));
    }
    // A failure at end() is reported as the document not being finished.
    if (!painter.end()) {
        *error = PrintFailureText(printer, PrintFailure::NotFinished);
        return false;
    }
    return true;
}

void ChooseAndPrintPicture(QWidget* window, QPrinter& printer, const QImage& image,
                           const QString& fileName) {
    // A cancelled dialog prints nothing and shows no message.
    if (!ChoosePrinter(printer, window)) return;
    const QString caption = PrintSource(*window, fileName) + QStringLiteral("   ") +
                            PrintedAtText(QDateTime::currentDateTime());
    QString error;
    bool printed = false;
    {
        // The block ends the busy pointer before a failure message appears.
        BusyPointer busy;
        printed = PrintPicture(printer, image, &error, caption);
    }
    if (!printed) ShowMessage(window, error);
}

DrawingPage PlaceDrawing(const QRectF& area, double lineHeight) {
    // The header, two half-line gaps and the footer take 3 lines, and the cap keeps them within
    // 3/4 of the height. For example, an area 100 high with lineHeight 40 gets lines of 25.
    const double line = std::min(lineHeight, area.height() / 4);
    DrawingPage page;
    page.header = QRectF(area.left(), area.top(), area.width(), line);
    page.footer = QRectF(area.left(), area.bottom() - line, area.width(), line);
    // With an area 1000 high and a line of 40, the header is 0–40, the drawing 60–940 and the
    // footer 960–1000.
    page.drawing = QRectF(area.left(), page.header.bottom() + line / 2, area.width(),
                          std::max(0.0, area.height() - 3 * line));
    return page;
}

void PaintDrawingPage(QPainter& painter, const QRectF& area, const PictureDrawing& draw,
                      const QString& source, const QString& printedAt) {
    // The rows that frame every printout, in the report's font as the text printouts have.
    const QFont font(FixedPitchFont(kReportPointSize), painter.device());
    const QFontMetricsF metrics(font, painter.device());
    const DrawingPage page = PlaceDrawing(area, metrics.lineSpacing());
    // Saving and restoring keeps the drawing's pen, clip and transform away from the header and
    // footer.
    painter.save();
    draw(painter, page.drawing);
    painter.restore();
    painter.setClipRect(area);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double timeWidth = metrics.horizontalAdvance(printedAt);
    // The source gets what is left after the time and a gap of two average characters. Left
    // elision keeps the end of a long path, where the file name is.
    const double sourceRoom =
        std::max(0.0, page.header.width() - timeWidth - metrics.averageCharWidth() * 2);
    painter.drawText(page.header, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(source, Qt::ElideLeft, sourceRoom));
    painter.drawText(page.header, Qt::AlignRight | Qt::AlignVCenter, printedAt);
    // A drawing always takes exactly one page.
    painter.drawText(page.footer, Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("page 1 of 1"));
}

bool PrintDrawing(QPrinter& printer, const PictureDrawing& draw, const QString& source,
                  QString* error) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = PrintFailureText(printer, PrintFailure::NotStarted);
        return false;
    }
    PaintDrawingPage(painter, ContentArea(printer), draw, source,
                     PrintedAtText(QDateTime::currentDateTime()));
    if (!painter.end()) {
        *error = PrintFailureText(printer, PrintFailure::NotFinished);
        return false;
    }
    return true;
}

void ChooseAndPrintDrawing(QWidget* window, QPrinter& printer, const PictureDrawing& draw,
                           const QString& fileName) {
    // The previous orientation is restored after the dialog, whatever the user chose, so landscape
    // applies only to this drawing's print.
    const QPageLayout::Orientation kept = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    QString error;
    // printed starts true, so a cancelled dialog shows no message.
    bool printed = true;
    if (ChoosePrinter(printer, window)) {
        // The busy pointer lasts only for the print and ends before a failure message appears.
        BusyPointer busy;
        printed = PrintDrawing(printer, draw, PrintSource(*window, fileName), &error);
    }
    printer.setPageOrientation(kept);
    if (!printed) ShowMessage(window, error);
}

}  // namespace kestrova::ui
