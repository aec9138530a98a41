#pragma once

// The main window, open for the whole run.

#include <QMainWindow>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace kestrova::ui {

class AppState;

// The root of every other window: opens the file window for a data file, the help
// windows, and holds the file type box whose text every file window lists by.
class TlmCntr : public QMainWindow {
    Q_OBJECT

public:
    explicit TlmCntr(AppState& state, QWidget* parent = nullptr);

private:
    void onOpenComdClicked();
    void onEndComdClicked();
    void onHelpComdClicked();
    void onHlpeTriggered();
    void onInfoTriggered();
    void onVerTriggered();
    void onCombo1TextChanged();

    void createWidgets();
    void createMenus();
    void layOutWidgets();
    void connectWidgets();

    AppState& state_;
    QPushButton* openComd_ = nullptr;
    QPushButton* endComd_ = nullptr;
    QPushButton* helpComd_ = nullptr;
    QLabel* image1_ = nullptr;
    QLabel* label1_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QLabel* getFile_ = nullptr;
    QMenu* h_ = nullptr;
};

}  // namespace kestrova::ui
