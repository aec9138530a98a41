#include "ui/printing/PrintPicture.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "ui/base/BusyPointer.h"
#include "ui/base/Messages.h"
#include "ui/printing/ChoosePrinter.h"

namespace kestrova::ui {

QRectF FitOnPage(const QSizeF& picture, const QRectF& page) {
    if (picture.isEmpty() || page.isEmpty()) return QRectF(page.topLeft(), QSizeF(0, 0));
    const double scale = std::min(page.width() / picture.width(), page.height() / picture.height());
    const QSizeF size = picture * scale;
    return QRectF(page.left() + (page.width() - size.width()) / 2, page.top(), size.width(),
                  size.height());
}

bool PrintPicture(QPrinter& printer, const QImage& image, QString* error) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = PrintFailureText(printer, PrintFailure::NotStarted);
        return false;
    }
    // The painter's origin is the corner of the printable area.
    const QRectF page(QPointF(0, 0),
                      printer.pageLayout().paintRectPixels(printer.resolution()).size());
    painter.drawImage(FitOnPage(QSizeF(image.size()), page), image);
    if (!painter.end()) {
        *error = PrintFailureText(printer, PrintFailure::NotFinished);
        return false;
    }
    return true;
}

void ChooseAndPrintPicture(QWidget* window, QPrinter& printer, const QImage& image) {
    if (!ChoosePrinter(printer, window)) return;
    QString error;
    bool printed = false;
    {
        BusyPointer busy;
        printed = PrintPicture(printer, image, &error);
    }
    if (!printed) ShowMessage(window, error);
}

}  // namespace kestrova::ui
