#pragma once

// Printing a text in the fixed-pitch font on pages that name its source, the time of
// printing and the page number, and the Print command of the windows that show one.

#include <QString>
#include <QStringList>
#include <vector>

class QPrinter;
class QWidget;

namespace kestrova::ui {

// One printed page of a text, row by row; no row is longer than the page is wide.
struct TextPage {
    QString header;     // the source on the left, the time of printing on the right
    QStringList lines;  // the text's lines on this page
    QString footer;     // "page N of M", centred
};

// The rows a page has besides the text's lines: header, blank, blank, footer.
inline constexpr int kFrameRows = 4;

// Lays text (lines ended by CR LF or LF) out on pages of rows rows of columns characters:
// the header, a blank row, up to rows - kFrameRows lines of text (at least one), a blank
// row and the footer. A line longer than columns goes on in the next row, so that nothing of
// it is lost; a source too long for the header loses its start to "...". Line breaks at
// the end of text start no line; an empty text gives one page without lines.
[[nodiscard]] std::vector<TextPage> LayOutTextPages(const QString& text, const QString& source,
                                                    const QString& printedAt, int columns,
                                                    int rows);

// The number of characters across and rows down that printer's content area holds in the
// fixed-pitch report font.
struct TextGrid {
    int columns = 0;
    int rows = 0;
};
[[nodiscard]] TextGrid TextGridOf(QPrinter& printer);

// Prints text on printer as LayOutTextPages lays it out on printer's TextGridOf, naming
// source and the time now in each header. False when the printer could not be started or
// a page could not be begun or the job could not be finished, with a sentence for the user
// in error.
[[nodiscard]] bool PrintText(QPrinter& printer, const QString& text, const QString& source,
                             QString* error);

// The Print command of the windows that show a text: the print dialog above window, then
// the text followed by one CR LF, its pages headed by fileName (the window's title when
// there is none); a failure after the dialog is shown as a message.
void ChooseAndPrintText(QWidget* window, QPrinter& printer, const QString& text,
                        const QString& fileName);

}  // namespace kestrova::ui
