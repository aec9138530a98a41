/*
 * Turns a file check's findings into marks and texts about rows that look mistyped.
 * FlaggedFindings keeps every finding that is not a note. The free functions build a caption, an
 * HTML line of links of the form "#line-N" and an error detail from the flagged findings, naming
 * at most kNamedRows lines, and LinkedLine reads such a link back to its line. RowMarks bands each
 * flagged row of the raw-data box, moves the caret to a row on request and shows a row's messages
 * as its tooltip. A finding's line and column count from 1, while text blocks count from 0.
 */
#include "ui/parts/RowMarks.h"

#include <QColor>
#include <QEvent>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>
#include <algorithm>

namespace kestrova::ui {

namespace {

// Half-transparent, so that the row reads on the light and the dark raw-data box alike:
// the byte a finding names strongly, the rest of its row lightly.
const QColor kWarningMark(255, 170, 0, 150);
const QColor kErrorMark(230, 40, 40, 150);
const QColor kWarningRow(255, 170, 0, 45);
const QColor kErrorRow(230, 40, 40, 45);
const QString kLinePrefix = QStringLiteral("#line-");

// The count of lines named before the rest become an ellipsis.
constexpr int kNamedRows = 3;

// The lines of the flagged findings, each once, in file order.
std::vector<int> flaggedLines(const std::vector<Finding>& flagged) {
    std::vector<int> lines;
    for (const Finding& finding : flagged) {
        if (std::find(lines.begin(), lines.end(), finding.line) == lines.end()) {
            lines.push_back(finding.line);
        }
    }
    return lines;
}

QString namedLines(const std::vector<int>& lines) {
    QStringList names;
    for (std::size_t i = 0; i < lines.size() && i < kNamedRows; ++i) {
        names << QStringLiteral("line %1").arg(lines[i]);
    }
    if (lines.size() > kNamedRows) names << QStringLiteral("\u2026");
    return names.join(QStringLiteral(", "));
}

}  // namespace

std::vector<Finding> FlaggedFindings(const std::vector<Finding>& findings) {
    std::vector<Finding> flagged;
    std::copy_if(findings.begin(), findings.end(), std::back_inserter(flagged),
                 [](const Finding& f) { return f.severity != FindingSeverity::Note; });
    return flagged;
}

QString FlaggedRowsCaption(const std::vector<Finding>& findings) {
    const std::vector<int> lines = flaggedLines(FlaggedFindings(findings));
    // An empty text when nothing is flagged.
    if (lines.empty()) return {};
    // Counts distinct lines rather than findings, so two findings on one row count as one row.
    const QString count =
        lines.size() == 1
            ? QStringLiteral("1 row looks mistyped")
            : QStringLiteral("%1 rows look mistyped").arg(static_cast<qsizetype>(lines.size()));
    return count + QStringLiteral(" \u2014 ") + namedLines(lines);
}

QString FlaggedRowsLinks(const std::vector<Finding>& findings) {
    const std::vector<int> lines = flaggedLines(FlaggedFindings(findings));
    if (lines.empty()) return {};
    const QString caption = FlaggedRowsCaption(findings);
    QString linked = caption.left(caption.indexOf(QStringLiteral(" \u2014 ")) + 3).toHtmlEscaped();
    QStringList names;
    for (std::size_t i = 0; i < lines.size() && i < kNamedRows; ++i) {
        // %2 appears twice, so the line number fills both the href and the link text.
        names << QStringLiteral("<a href=\"%1%2\">line %2</a>").arg(kLinePrefix).arg(lines[i]);
    }
    if (lines.size() > kNamedRows) names << QStringLiteral("\u2026");
    return linked + names.join(QStringLiteral(", "));
}

int LinkedLine(const QString& link) {
    // 0 means no line: another prefix, text that is not a number, or a number below 1.
    if (!link.startsWith(kLinePrefix)) return 0;
    bool ok = false;
    const int line = link.mid(kLinePrefix.size()).toInt(&ok);
    return ok && line > 0 ? line : 0;
}

QString DataErrorDetail(const QString& fileName, const FileCheck& check, const QString& fallback) {
    const auto error =
        std::find_if(check.findings.begin(), check.findings.end(),
                     [](const Finding& f) { return f.severity == FindingSeverity::Error; });
    const QString why =
        error != check.findings.end() ? QString::fromStdString(error->message) : fallback;
    QString detail = fileName + QStringLiteral(": ") + why + QLatin1Char('.');
    const std::vector<int> lines = flaggedLines(FlaggedFindings(check.findings));
    // The rows to look at follow after a blank line.
    if (!lines.empty()) detail += QStringLiteral("\n\nRows to look at: ") + namedLines(lines);
    return detail;
}

RowMarks::RowMarks(QPlainTextEdit* box) : QObject(box), box_(box) {
    box_->viewport()->installEventFilter(this);
}

void RowMarks::mark(const std::vector<Finding>& findings) {
    flagged_ = FlaggedFindings(findings);
    QList<QTextEdit::ExtraSelection> marks;
    for (const Finding& finding : flagged_) {
        // finding.line counts from 1 and block numbers from 0; a line past the end gives an
        // invalid block, which is skipped.
        const QTextBlock block = box_->document()->findBlockByNumber(finding.line - 1);
        if (!block.isValid()) continue;
        // Every flagged severity other than Error gets the warning colours.
        const bool error = finding.severity == FindingSeverity::Error;
        QTextEdit::ExtraSelection row;
        row.cursor = QTextCursor(block);
        row.format.setBackground(error ? kErrorRow : kWarningRow);
        row.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks << row;
        // What is missing at the end of a row is named one past it: its last byte is marked.
        const int length = block.length() - 1;
        if (length <= 0) continue;
        QTextEdit::ExtraSelection byte;
        byte.cursor = QTextCursor(block);
        byte.cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                                 std::clamp(finding.column - 1, 0, length - 1));
        // Selects that one character, so only it gets the strong colour.
        byte.cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
        byte.format.setBackground(error ? kErrorMark : kWarningMark);
        marks << byte;
    }
    box_->setExtraSelections(marks);
}

void RowMarks::showLine(int line) {
    // The first flagged finding on the line sets the column; an unflagged line puts the caret at
    // its start.
    const auto finding = std::find_if(flagged_.begin(), flagged_.end(),
                                      [line](const Finding& f) { return f.line == line; });
    const QTextBlock block = box_->document()->findBlockByNumber(line - 1);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    if (finding != flagged_.end()) {
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                            std::clamp(finding->column - 1, 0, std::max(0, block.length() - 1)));
    }
    box_->setTextCursor(cursor);
    box_->centerCursor();
    box_->setFocus();
}

QString RowMarks::toolTipOf(int line) const {
    QStringList messages;
    for (const Finding& finding : flagged_) {
        if (finding.line == line) messages << QString::fromStdString(finding.message);
    }
    return messages.join(QLatin1Char('\n'));
}

bool RowMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_->viewport() || event->type() != QEvent::ToolTip) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    // toolTipOf takes a line counted from 1, hence the 1 added to the block number.
    const QString tip = toolTipOf(box_->cursorForPosition(help->pos()).blockNumber() + 1);
    if (tip.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(help->globalPos(), tip, box_->viewport());
    }
    // Consumes the event, so the viewport shows no tooltip of its own.
    return true;
}

}  // namespace kestrova::ui
