/*
 * Prepares text for the text boxes. ShownText only turns CR LF into LF. ShownRawText walks the raw
 * text line by line, cuts each overlong line, and stops after kMostShownLines with a count of the
 * lines left out. Only CR LF ends a line; a lone CR or LF stays inside its line.
 */
#include "ui/parts/ShownText.h"

namespace kestrova::ui {

QString ShownText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QString ShownRawText(const QString& rawText) {
    const QString lineEnd = QStringLiteral("\r\n");
    QString shown;
    // The reservation is capped at 4M characters, so a huge input is not reserved for in full.
    shown.reserve(qMin(rawText.size(), qsizetype(4 * 1024 * 1024)));
    qsizetype start = 0;
    for (qsizetype lines = 0; start < rawText.size(); ++lines) {
        if (lines == kMostShownLines) {
            // rest counts the CR LF ends after the lines already shown. For example, 10005 lines
            // each ended by CR LF give 5.
            const qsizetype rest = rawText.count(lineEnd) - lines;
            shown += QStringLiteral("\u2026 [%1 more lines]\n").arg(rest);
            break;
        }
        qsizetype end = rawText.indexOf(lineEnd, start);
        // When no CR LF is left, the last line runs to the end and next equals end, so no newline
        // is added after it.
        const qsizetype next = end < 0 ? rawText.size() : end + lineEnd.size();
        if (end < 0) end = rawText.size();
        const qsizetype length = end - start;
        // For example, a line of 300 characters keeps 256 and gets " … [44 more characters]".
        if (length > kLongestShownLine) {
            shown += QStringView(rawText).mid(start, kLongestShownLine);
            shown += QStringLiteral(" \u2026 [%1 more characters]").arg(length - kLongestShownLine);
        } else {
            shown += QStringView(rawText).mid(start, length);
        }
        if (next > end) shown += QLatin1Char('\n');
        start = next;
    }
    return shown;
}

}  // namespace kestrova::ui
