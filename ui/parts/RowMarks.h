#pragma once

// The marks of the rows that look mistyped: a background behind each flagged row of the
// raw-data box, its message as the row's tooltip, and the short line that names them.

#include <QObject>
#include <QString>
#include <vector>

#include "decoder/DataFileCheck.h"

class QPlainTextEdit;

namespace kestrova::ui {

// The findings a row is marked for: errors and warnings. Notes mark nothing.
[[nodiscard]] std::vector<Finding> FlaggedFindings(const std::vector<Finding>& findings);

// The line shown near the file name: "2 rows look mistyped — line 7, line 31", the first
// three lines named and "…" after them; empty when no row is flagged.
[[nodiscard]] QString FlaggedRowsCaption(const std::vector<Finding>& findings);

// The same line with each "line N" a link of its own ("#line-7"), for a label that shows
// the row a click names.
[[nodiscard]] QString FlaggedRowsLinks(const std::vector<Finding>& findings);
// The line a link of FlaggedRowsLinks names, or 0 for any other text.
[[nodiscard]] int LinkedLine(const QString& link);

// The detail of a "Data Error" message: the file's name, the check's first error and the
// first rows to look at ("Rows to look at: line 3, line 4"). fallback (the decoder's own
// detail) stands in when the check has no error to name.
[[nodiscard]] QString DataErrorDetail(const QString& fileName, const FileCheck& check,
                                      const QString& fallback);

// Marks the flagged rows of box, whose block n shows line n + 1 of the file, with a light
// band and the byte each finding names with a strong mark, and shows their messages as
// tooltips. Calling it again replaces the marks.
class RowMarks : public QObject {
public:
    explicit RowMarks(QPlainTextEdit* box);

    void mark(const std::vector<Finding>& findings);

    // Scrolls box so that line (from 1) is in view, with the cursor on the byte its first
    // finding names.
    void showLine(int line);

    // The tooltip of line (from 1): its findings' messages, one a line; empty for none.
    [[nodiscard]] QString toolTipOf(int line) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* box_;
    std::vector<Finding> flagged_;
};

}  // namespace kestrova::ui
