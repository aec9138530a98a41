/*
 * Lays a text out in pages sized to the printer's grid of fixed-pitch characters, then paints them
 * row by row. PrintText measures the grid with TextGridOf and gets the pages from LayOutTextPages.
 * LayOutTextPages wraps long lines with PrintedRows, builds the header row once, and builds a
 * footer row for each page. Each row is drawn at its baseline inside the content area.
 * ChooseAndPrintText shows the dialog first, runs PrintText under the busy pointer, and shows the
 * error sentence only when printing failed.
 */
#include "ui/printing/PrintText.h"

#include <QDateTime>
#include <QFontMetricsF>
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

// The text's printed rows: a line wider than columns characters goes on in the next row;
// line breaks at the end start none.
QStringList PrintedRows(const QString& text, int columns) {
    // CR LF becomes LF before the split, so no line keeps a CR at its end. Trailing LFs are
    // chopped, so "a\r\n" gives the one row "a", not "a" and an empty row.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (plain.endsWith(QLatin1Char('\n'))) plain.chop(1);
    // A text that is empty or only line breaks has no rows, yet LayOutTextPages still makes one
    // page from it.
    if (plain.isEmpty()) return {};
    QStringList rows;
    for (const QString& line : plain.split(QLatin1Char('\n'))) {
        // Empty lines inside the text stay as empty rows.
        if (line.size() <= columns) {
            rows << line;
            continue;
        }
        // Cuts the line into chunks of columns characters: a 25-character line at 10 columns gives
        // rows of 10, 10 and 5. columns must be at least 1 or this loop never advances, which
        // LayOutTextPages ensures.
        for (qsizetype at = 0; at < line.size(); at += columns) rows << line.mid(at, columns);
    }
    return rows;
}

// source on the left and printedAt on the right of a row of columns characters. The end of
// a path names the file, so a source that does not fit loses its start.
QString HeaderRow(const QString& source, const QString& printedAt, int columns) {
    const QString ellipsis = QStringLiteral("...");
    const int gap = 2;
    // The source's room is the row less printedAt and the gap. At 40 columns with a 19-character
    // printedAt, room is 19, so a 30-character source shows as "..." and its last 16 characters.
    const int room = columns - static_cast<int>(printedAt.size()) - gap;
    QString shown = source;
    if (shown.size() > room) {
        // With room of 3 or less, even negative room, the source is dropped entirely.
        shown =
            room > ellipsis.size() ? ellipsis + source.right(room - ellipsis.size()) : QString();
    }
    // There are at least two blanks between the parts; when printedAt alone is too wide,
    // left(columns) cuts off its end.
    const int blanks = std::max(gap, columns - static_cast<int>(shown.size() + printedAt.size()));
    return (shown + QString(blanks, QLatin1Char(' ')) + printedAt).left(columns);
}

QString FooterRow(int page, int pages, int columns) {
    const QString footer = QStringLiteral("page %1 of %2").arg(page).arg(pages);
    // Integer halving centres the footer: "page 1 of 3" (11 characters) in 20 columns gets an
    // indent of 4. A footer wider than the row gets none and is cut.
    const int indent = std::max(0, (columns - static_cast<int>(footer.size())) / 2);
    return (QString(indent, QLatin1Char(' ')) + footer).left(columns);
}

}  // namespace

std::vector<TextPage> LayOutTextPages(const QString& text, const QString& source,
                                      const QString& printedAt, int columns, int rows) {
    // Even a page too narrow for one character gets one column.
    const int across = std::max(1, columns);
    const QStringList lines = PrintedRows(text, across);
    // A page always takes at least one line, so the division below never divides by zero.
    const int perPage = std::max(1, rows - kFrameRows);
    // This is a ceiling division: 130 lines at 56 per page give 3 pages, and no lines still give
    // 1.
    const int pages = std::max(1, static_cast<int>((lines.size() + perPage - 1) / perPage));
    const QString header = HeaderRow(source, printedAt, across);
    std::vector<TextPage> laidOut;
    laidOut.reserve(static_cast<std::size_t>(pages));
    for (int page = 0; page < pages; ++page) {
        // mid stops at the list's end, so the last page takes the rest: 56, 56 and 18 lines for
        // the example above.
        laidOut.push_back({header, lines.mid(qsizetype(page) * perPage, perPage),
                           FooterRow(page + 1, pages, across)});
    }
    return laidOut;
}

TextGrid TextGridOf(QPrinter& printer) {
    // The font and metrics are made for the printer's device, so the counts match what PrintText
    // draws with the same font there.
    const QFont font(FixedPitchFont(kReportPointSize), &printer);
    const QFontMetricsF metrics(font, &printer);
    const QRectF area = ContentArea(printer);
    // With a fixed-pitch font one M's advance is every character's column width; partial columns
    // and rows are dropped by truncation.
    return {static_cast<int>(area.width() / metrics.horizontalAdvance(QLatin1Char('M'))),
            static_cast<int>(area.height() / metrics.lineSpacing())};
}

bool PrintText(QPrinter& printer, const QString& text, const QString& source, QString* error) {
    const TextGrid grid = TextGridOf(printer);
    const std::vector<TextPage> pages = LayOutTextPages(
        text, source, PrintedAtText(QDateTime::currentDateTime()), grid.columns, grid.rows);

    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = PrintFailureText(printer, PrintFailure::NotStarted);
        return false;
    }
    // This is the same font TextGridOf measured with, so the laid-out rows fit.
    const QFont font(FixedPitchFont(kReportPointSize), painter.device());
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const QRectF area = ContentArea(printer);
    // Whatever a font's glyphs do, nothing is printed into the margins.
    painter.setClipRect(area);
    // Row r's baseline lies r line spacings below the area's top plus the ascent, so row 0's glyph
    // tops start at the area's top.
    const auto drawRow = [&](int row, const QString& line) {
        painter.drawText(
            area.topLeft() + QPointF(0, row * metrics.lineSpacing() + metrics.ascent()), line);
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Every page but the first needs a new page. On failure the painter is ended before
        // returning, so the job is closed.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            *error = PrintFailureText(printer, PrintFailure::PageNotBegun);
            return false;
        }
        const TextPage& page = pages[i];
        drawRow(0, page.header);
        // Text lines start at row 2, after the header and one blank row.
        for (int line = 0; line < page.lines.size(); ++line) drawRow(2 + line, page.lines[line]);
        // The footer takes the grid's last row. The max keeps it at row 4 or lower, below the
        // single line a too-short grid still gets at row 2.
        drawRow(std::max(grid.rows, kFrameRows + 1) - 1, page.footer);
    }
    if (!painter.end()) {
        *error = PrintFailureText(printer, PrintFailure::NotFinished);
        return false;
    }
    return true;
}

void ChooseAndPrintText(QWidget* window, QPrinter& printer, const QString& text,
                        const QString& fileName) {
    // A cancelled dialog prints nothing and shows nothing.
    if (!ChoosePrinter(printer, window)) return;
    QString error;
    bool printed = false;
    {
        BusyPointer busy;
        // For a text ending in a line break or in none, PrintedRows removes the added CR LF again,
        // so it adds no row.
        printed = PrintText(printer, text + QStringLiteral("\r\n"), PrintSource(*window, fileName),
                            &error);
    }
    if (!printed) ShowMessage(window, error);
}

}  // namespace kestrova::ui
