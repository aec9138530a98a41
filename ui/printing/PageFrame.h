#pragma once

// What every printed page shares: the area its content stands in, inside margins wide
// enough for any printer, and the words that tell where a printout comes from and when it
// was made.

#include <QDateTime>
#include <QRectF>
#include <QString>

class QPageLayout;
class QPrinter;
class QWidget;

namespace kestrova::ui {

// The narrowest margin a page gets on any side, whatever the printer keeps: some printers
// report margins that are narrower than what they can really print.
inline constexpr double kLeastMarginMm = 15;

// The rectangle in which a page's content stands, in the device pixels at resolutionDpi
// of a painter on a printer with layout (origin at the corner of the printable area, or of
// the paper in full-page mode): the paper less the layout's margins, each widened to
// kLeastMarginMm where it is narrower.
[[nodiscard]] QRectF ContentArea(const QPageLayout& layout, int resolutionDpi);

// ContentArea of printer's layout at its resolution.
[[nodiscard]] QRectF ContentArea(const QPrinter& printer);

// The name a printout from window carries: fileName, or the window's title when there is
// no file name.
[[nodiscard]] QString PrintSource(const QWidget& window, const QString& fileName);

// The moment a printout was made as its pages show it: "2026-03-12 09:05".
[[nodiscard]] QString PrintedAtText(const QDateTime& at);

}  // namespace kestrova::ui
