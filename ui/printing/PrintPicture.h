#pragma once

// Printing a picture on one page, as large as the page allows.

#include <QRectF>
#include <QSizeF>
#include <QString>

class QImage;
class QPrinter;
class QWidget;

namespace kestrova::ui {

// The largest rectangle of picture's proportions that fits page, centred across it and
// standing at its top. An empty picture or page gives an empty rectangle at page's corner.
[[nodiscard]] QRectF FitOnPage(const QSizeF& picture, const QRectF& page);

// Prints image on one page of printer by FitOnPage and ends the document. False when the
// printer could not be started or the job could not be finished, with a sentence for the
// user in error.
[[nodiscard]] bool PrintPicture(QPrinter& printer, const QImage& image, QString* error);

// The Print command of the windows that show a picture: the print dialog above window,
// then image on one page under the busy pointer; a failure after the dialog is shown as a
// message.
void ChooseAndPrintPicture(QWidget* window, QPrinter& printer, const QImage& image);

}  // namespace kestrova::ui
