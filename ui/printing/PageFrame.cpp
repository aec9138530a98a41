/*
 * Works out the rectangle that every printed page's content stands in, and the source name and
 * time that printouts carry. The rectangle is the paper less the printer's margins, each widened
 * to the least margin. It is then moved into the painter's coordinates, whose origin depends on
 * the layout's mode.
 */
#include "ui/printing/PageFrame.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>
#include <QWidget>
#include <algorithm>

namespace kestrova::ui {

namespace {

constexpr double kMmPerInch = 25.4;

}  // namespace

QRectF ContentArea(const QPageLayout& layout, int resolutionDpi) {
    const QRectF paper = layout.fullRectPixels(resolutionDpi);
    const QMarginsF kept = layout.marginsPixels(resolutionDpi);
    // At 600 dpi, 15 mm is 15 / 25.4 × 600 ≈ 354.3 pixels.
    const double least = kLeastMarginMm / kMmPerInch * resolutionDpi;
    // Each side is widened on its own: a 5 mm margin becomes 15 mm, while a 20 mm margin stays.
    const QMarginsF margins(std::max(kept.left(), least), std::max(kept.top(), least),
                            std::max(kept.right(), least), std::max(kept.bottom(), least));
    // Outside full-page mode the painter's origin is the corner of the printer's margins.
    const QPointF origin = layout.mode() == QPageLayout::FullPageMode
                               ? paper.topLeft()
                               : QPointF(layout.paintRectPixels(resolutionDpi).topLeft());
    // Subtracting the origin moves the rectangle into painter coordinates. For example, with the
    // printable area starting at (50, 50), a left edge at 354 becomes 304.
    return paper.marginsRemoved(margins).translated(-origin);
}

QRectF ContentArea(const QPrinter& printer) {
    return ContentArea(printer.pageLayout(), printer.resolution());
}

QString PrintSource(const QWidget& window, const QString& fileName) {
    // A window with no file, and so an empty file name, is named by its title.
    return fileName.isEmpty() ? window.windowTitle() : fileName;
}

QString PrintedAtText(const QDateTime& at) {
    // The time uses a 24-hour clock with every field zero-padded.
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace kestrova::ui
