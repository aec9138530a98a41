#pragma once

// The blue text box of the analysis and bar graph windows that shows a report or a bar
// graph text.

#include <QPlainTextEdit>
#include <QString>

namespace kestrova::ui {

// The size of the fixed-pitch font of reports and bar graph texts, on screen and on paper.
inline constexpr double kReportPointSize = 9.75;

// Named "Text1": read-only with a visible caret, in the fixed-pitch report font, blue on
// white, lines not wrapped, both scroll bars always shown.
class ReportBox : public QPlainTextEdit {
public:
    explicit ReportBox(QWidget* parent);

    // Shows a text whose lines end in CR LF.
    void showText(const QString& text);
};

}  // namespace kestrova::ui
