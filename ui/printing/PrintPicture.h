#pragma once

// Printing a picture on one page, as large as the page's content area allows, with an
// optional caption line below it.

#include <QRectF>
#include <QSizeF>
#include <QString>

#include "ui/parts/SavePicture.h"

class QImage;
class QPainter;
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

// Where the parts of a one-page printout of a drawing stand in a page's content area: the
// header row at its top, the footer row at its foot, and the drawing filling the room
// between, half a line from each.
struct DrawingPage {
    QRectF header;
    QRectF drawing;
    QRectF footer;
};
[[nodiscard]] DrawingPage PlaceDrawing(const QRectF& area, double lineHeight);

// Paints one page into area with painter: the header (source on the left, printedAt on the
// right) and the footer "page 1 of 1" in the report's fixed-pitch font, and draw in the room
// PlaceDrawing leaves it, at the device's resolution.
void PaintDrawingPage(QPainter& painter, const QRectF& area, const PictureDrawing& draw,
                      const QString& source, const QString& printedAt);

// Prints draw on one page of printer inside its ContentArea as PaintDrawingPage paints it,
// headed with source and the time now, and ends the document. False when the printer could
// not be started or the job could not be finished, with a sentence for the user in error.
[[nodiscard]] bool PrintDrawing(QPrinter& printer, const PictureDrawing& draw,
                                const QString& source, QString* error);

// The Print command of a window whose drawing is printed anew at the printer's resolution:
// the print dialog above window, starting on landscape pages (the printer's orientation is
// given back afterwards, so other printouts keep theirs), then PrintDrawing under the busy
// pointer headed with fileName (the window's title when there is none); a failure after the
// dialog is shown as a message.
void ChooseAndPrintDrawing(QWidget* window, QPrinter& printer, const PictureDrawing& draw,
                           const QString& fileName);

}  // namespace kestrova::ui
