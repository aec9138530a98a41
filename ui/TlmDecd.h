#pragma once

// The analysis window: the data file's raw rows beside its analysed report.

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kestrova::ui {

class AppState;
class PathLabel;
class ReportBox;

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

private:
    void createWidgets();
    void layOutWidgets();
    void connectWidgets();

    void onSaveComdClicked();
    void onPrntComdClicked();
    void onGraphComdClicked();
    void onNoFileClicked();
    void onCommand2Clicked();

    // Beeps and says "Press Start button." when there is no report; true when there is one.
    bool haveReport();

    AppState& state_;
    QString report_;

    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    PathLabel* tlmFile_ = nullptr;
    QPlainTextEdit* text2_ = nullptr;
    ReportBox* text1_ = nullptr;
    QPushButton* saveComd_ = nullptr;
    QPushButton* prntComd_ = nullptr;
    QPushButton* graphComd_ = nullptr;
    QPushButton* noFile_ = nullptr;
    QPushButton* command2_ = nullptr;
};

}  // namespace kestrova::ui
