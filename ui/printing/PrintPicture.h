#pragma once

// Printing a picture on one page, as large as the page's content area allows, with an
// optional caption line below it.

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

// Where a picture and its caption line stand in a page's content area.
struct PicturePlacement {
    QRectF picture;
    QRectF caption;  // empty when there is no caption
};

// The picture fitted by FitOnPage into area less a caption line of captionHeight at its
// foot, and the caption line across area's width right below the picture. A captionHeight
// of 0 leaves the whole area to the picture.
[[nodiscard]] PicturePlacement PlacePicture(const QSizeF& picture, const QRectF& area,
                                            double captionHeight);

// Prints image on one page of printer inside its ContentArea, placed by PlacePicture with
// caption (none when empty) centred below it, and ends the document. False when the
// printer could not be started or the job could not be finished, with a sentence for the
// user in error.
[[nodiscard]] bool PrintPicture(QPrinter& printer, const QImage& image, QString* error,
                                const QString& caption = QString());

// The Print command of the windows that show a picture: the print dialog above window,
// then image on one page under the busy pointer, captioned with fileName (the window's
// title when there is none) and the time of printing; a failure after the dialog is shown
// as a message.
void ChooseAndPrintPicture(QWidget* window, QPrinter& printer, const QImage& image,
                           const QString& fileName);

}  // namespace kestrova::ui
