#pragma once

// The analysis window: the data file's raw rows beside its analysed report.

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace kestrova::ui {

class AppState;
class PathLabel;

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

    const QString& report() const { return report_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onSaveComdClicked();
    void onPrntComdClicked();
    void onGraphComdClicked();
    void onNoFileClicked();
    void onCommand2Clicked();

    // Beeps and says "Press Start button." when there is no report; true when there is one.
    bool haveReport();

    AppState& state_;
    QString report_;

    PathLabel* tlmFile_;
    QPlainTextEdit* text2_;
    QPlainTextEdit* text1_;
    QPushButton* saveComd_;
    QPushButton* prntComd_;
    QPushButton* graphComd_;
    QPushButton* noFile_;
    QPushButton* command2_;
};

}  // namespace kestrova::ui
