/*
 * Marks the report box's lines that show out-of-limit values. mark maps each violation to its
 * report line through ReportLinesOf, keeps the pairs in marks_, and lays a full-width red or
 * yellow band behind each such line as an extra selection. showFirst and toolTipOf both read
 * marks_, so they have nothing to show before mark runs, and each call to mark replaces what they
 * see. Tooltips come through the event filter on the box's viewport, which asks toolTipOf for the
 * line under the mouse.
 */
#include "ui/parts/LimitMarks.h"

#include <QColor>
#include <QEvent>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>

#include "limits/ReportMarks.h"

namespace kestrova::ui {

namespace {

// The report box is white in every theme; the bands leave its blue text readable.
const QColor kYellowBand(255, 200, 0, 150);
const QColor kRedBand(235, 50, 50, 110);

}  // namespace

// Parented to box, so it is deleted with it; the filter sits on the viewport because that is the
// widget under the mouse that receives the tooltip events.
LimitMarks::LimitMarks(QPlainTextEdit* box) : QObject(box), box_(box) {
    box_->viewport()->installEventFilter(this);
}

void LimitMarks::mark(const std::string& report, const std::vector<limits::Violation>& violations) {
    marks_.clear();
    // lines is read position by position alongside violations; entries below 0 are violations with
    // no line in the report, and they get no mark.
    const std::vector<int> lines = limits::ReportLinesOf(report, violations);
    for (std::size_t i = 0; i < violations.size(); ++i) {
        if (lines[i] >= 0) marks_.push_back({lines[i], violations[i]});
    }
    QList<QTextEdit::ExtraSelection> bands;
    for (const Mark& mark : marks_) {
        // A block number past the document's end gives an invalid block, which is skipped.
        const QTextBlock block = box_->document()->findBlockByNumber(mark.block);
        if (!block.isValid()) continue;
        QTextEdit::ExtraSelection band;
        band.cursor = QTextCursor(block);
        band.format.setBackground(
            mark.violation.check.level == limits::LimitLevel::Red ? kRedBand : kYellowBand);
        // The cursor selects nothing, so this property is what stretches the band across the whole
        // line.
        band.format.setProperty(QTextFormat::FullWidthSelection, true);
        bands << band;
    }
    // Replaces every extra selection, so the bands of an earlier call disappear.
    box_->setExtraSelections(bands);
}

void LimitMarks::showFirst() {
    if (marks_.empty()) return;
    const QTextBlock block = box_->document()->findBlockByNumber(marks_.front().block);
    if (!block.isValid()) return;
    box_->setTextCursor(QTextCursor(block));
    // centerCursor scrolls the line to the middle of the view, and setFocus makes the caret show
    // there.
    box_->centerCursor();
    box_->setFocus();
}

QString LimitMarks::toolTipOf(int block) const {
    QStringList words;
    // Several violations on one block each give a line of the tooltip, in the order of marks_.
    for (const Mark& mark : marks_) {
        if (mark.block == block) {
            words << QString::fromStdString(limits::ViolationWords(mark.violation));
        }
    }
    return words.join(QLatin1Char('\n'));
}

bool LimitMarks::eventFilter(QObject* watched, QEvent* event) {
    // Other events go on to the viewport as usual; tooltip events are consumed below, so the
    // default tooltip never shows.
    if (watched != box_->viewport() || event->type() != QEvent::ToolTip) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    // blockNumber counts from 0, as Mark::block does.
    const QString tip = toolTipOf(box_->cursorForPosition(help->pos()).blockNumber());
    if (tip.isEmpty()) {
        // Hides any earlier tooltip, so that none lingers over an unmarked line.
        QToolTip::hideText();
    } else {
        QToolTip::showText(help->globalPos(), tip, box_->viewport());
    }
    return true;
}

}  // namespace kestrova::ui
