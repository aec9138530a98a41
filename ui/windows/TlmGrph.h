#pragma once

// The bar graph window: the text bar graphs of the decoded file, and the way to its line
// graphs.

#include <QDialog>
#include <QString>
#include <array>

#include "graphs/BarGraph.h"

class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace kestrova::ui {

class AppState;
class PathLabel;
class ReportBox;

// Shows the bar graph of one channel or of all channels, saves and prints it, and opens
// the line graph window for the channel picked last, whose title it keeps in the run's
// Title so that it outlives the window. Cancel (also Escape) clears Title; the close box
// keeps it. Both end exec() with Rejected.
class TlmGrph : public QDialog {
    Q_OBJECT

public:
    TlmGrph(AppState& state, QWidget* parent = nullptr);

    // The caption of the TlmFile label: the path of the data file.
    void setDataFile(const QString& path);

private:
    void createWidgets();
    void createMenus();
    void layOutWidgets();
    void connectWidgets();
    // The buttons of the right-hand column, top to bottom.
    std::array<QPushButton*, 7> buttons() const;

    void onChannelItemTriggered(const BarChannel& channel);
    void onAllComdClicked();
    void onSeleComdClicked();
    void onSaveComdClicked();
    void onPrntComdClicked();
    void onOresenComdClicked();
    void onNoFileClicked();
    void onEndComdClicked();

    void showText(const QString& text);
    // Beeps and says "Press Select button." when no graph is shown; true when one is.
    bool haveGraph();

    AppState& state_;
    // The answer word of the line graph question: "PoYes" after Yes.
    QString tag_;
    // The graph shown, with the CR LF line ends it is saved and printed with.
    QString text_;

    QMenuBar* menuBar_ = nullptr;
    QMenu* s_ = nullptr;
    QLabel* label1_ = nullptr;
    PathLabel* tlmFile_ = nullptr;
    ReportBox* text1_ = nullptr;
    QPushButton* allComd_ = nullptr;
    QPushButton* seleComd_ = nullptr;
    QPushButton* saveComd_ = nullptr;
    QPushButton* prntComd_ = nullptr;
    QPushButton* oresenComd_ = nullptr;
    QPushButton* noFile_ = nullptr;
    QPushButton* endComd_ = nullptr;
};

// Shows the bar graph window modally above opener for the data file at dataFilePath.
void OpenBarGraph(AppState& state, QWidget* opener, const QString& dataFilePath);

}  // namespace kestrova::ui
