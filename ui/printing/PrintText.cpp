#include "ui/printing/PrintText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QStringList>
#include <algorithm>

#include "ui/base/BusyPointer.h"
#include "ui/base/Controls.h"
#include "ui/base/Messages.h"
#include "ui/parts/ReportBox.h"
#include "ui/printing/ChoosePrinter.h"

namespace kestrova::ui {

namespace {

// Splits text into printed lines: CR LF or LF ends a line; a line wider than columns
// characters continues on the next printed line.
QStringList PrintedLines(const QString& text, int columns) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    for (const QString& line : plain.split(QLatin1Char('\n'))) {
        if (columns <= 0 || line.size() <= columns) {
            lines << line;
            continue;
        }
        for (qsizetype at = 0; at < line.size(); at += columns) lines << line.mid(at, columns);
    }
    return lines;
}
}  // namespace

bool PrintText(QPrinter& printer, const QString& text, QString* error) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = PrintFailureText(printer, PrintFailure::NotStarted);
        return false;
    }
    const QFont font(FixedPitchFont(kReportPointSize), painter.device());
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double lineHeight = metrics.lineSpacing();
    const int columns =
        static_cast<int>(page.width() / metrics.horizontalAdvance(QLatin1Char('M')));
    const int linesPerPage = std::max(1, static_cast<int>(page.height() / lineHeight));

    const QStringList lines = PrintedLines(text, columns);
    int onPage = 0;
    for (const QString& line : lines) {
        if (onPage == linesPerPage) {
            if (!printer.newPage()) {
                painter.end();
                *error = PrintFailureText(printer, PrintFailure::PageNotBegun);
                return false;
            }
            onPage = 0;
        }
        painter.drawText(QPointF(0, onPage * lineHeight + metrics.ascent()), line);
        ++onPage;
    }
    if (!painter.end()) {
        *error = PrintFailureText(printer, PrintFailure::NotFinished);
        return false;
    }
    return true;
}

void ChooseAndPrintText(QWidget* window, QPrinter& printer, const QString& text) {
    if (!ChoosePrinter(printer, window)) return;
    QString error;
    bool printed = false;
    {
        BusyPointer busy;
        printed = PrintText(printer, text + QStringLiteral("\r\n"), &error);
    }
    if (!printed) ShowMessage(window, error);
}

}  // namespace kestrova::ui
