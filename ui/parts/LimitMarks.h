#pragma once

// The marks of the values out of limits in the report box: a red or yellow band behind
// each line that shows one, and what it is out of as the line's tooltip.

#include <QObject>
#include <QString>
#include <vector>

#include "limits/Limits.h"

class QPlainTextEdit;

namespace kestrova::ui {

// Marks the lines of box, which shows report (lines ended by CR LF, one block a line),
// that hold the violations' values. Calling it again replaces the marks. The text of the
// box is never changed.
class LimitMarks : public QObject {
public:
    explicit LimitMarks(QPlainTextEdit* box);

    void mark(const std::string& report, const std::vector<limits::Violation>& violations);

    // Scrolls box so that the first marked line is in view, with the cursor on it.
    void showFirst();

    // The tooltip of block (from 0): its violations in words, one a line; empty for none.
    [[nodiscard]] QString toolTipOf(int block) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Mark {
        int block;
        limits::Violation violation;
    };

    QPlainTextEdit* box_;
    std::vector<Mark> marks_;
};

}  // namespace kestrova::ui
