#pragma once

// The analysis window: the data file's raw rows beside its analysed report.

#include <QDialog>
#include <QString>
#include <vector>

#include "decoder/DataFileCheck.h"
#include "limits/Limits.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kestrova::ui {

class AppState;
class LimitMarks;
class PathLabel;
class ReportBox;
class RowMarks;

// Shows the path of the decoded data file, its raw rows (Text2) and its report (Text1),
// and saves, prints or graphs the report. Its Cancel clears the store's grids and ends
// exec() with BackToFileWindow; the close box ends it with Rejected.
class TlmDecd : public QDialog {
    Q_OBJECT

public:
    // exec() result of Cancel: the user wants to choose another data file.
    static constexpr int BackToFileWindow = 2;

    TlmDecd(AppState& state, QWidget* parent = nullptr);

    // The caption of the TlmFile label.
    void setDataFile(const QString& path);

    // The raw rows and the report, each line ended by CR LF.
    void setTexts(const QString& rawText, const QString& report);

    // Marks the raw rows that the check flagged and names them in a line under the path;
    // a click on that line moves the raw-data box to the first of them. None: no line.
    void setFindings(const std::vector<Finding>& findings);

    // Marks the report lines of the values out of limits and sums them up in a line above
    // the report; a click on that line moves the report to the first of them. None: no
    // line. The report's text, and with it Save and Print, stays as it is.
    void setViolations(const std::vector<limits::Violation>& violations);

private:
    void createWidgets();
    void layOutWidgets();
    void connectWidgets();

    void onSaveComdClicked();
    void onPrntComdClicked();
    void onGraphComdClicked();
    void onNoFileClicked();
    void onCommand2Clicked();
    void onRowWarningsActivated(const QString& link);
    void onLimitWarningsActivated();

    // Beeps and says "Press Start button." when there is no report; true when there is one.
    bool haveReport();

    AppState& state_;
    QString report_;

    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    PathLabel* tlmFile_ = nullptr;
    QLabel* rowWarnings_ = nullptr;
    RowMarks* rowMarks_ = nullptr;
    QPlainTextEdit* text2_ = nullptr;
    QLabel* limitWarnings_ = nullptr;
    LimitMarks* limitMarks_ = nullptr;
    ReportBox* text1_ = nullptr;
    QPushButton* saveComd_ = nullptr;
    QPushButton* prntComd_ = nullptr;
    QPushButton* graphComd_ = nullptr;
    QPushButton* noFile_ = nullptr;
    QPushButton* command2_ = nullptr;
};

}  // namespace kestrova::ui
