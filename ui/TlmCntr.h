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

    void createMenus();

    AppState& state_;
    QPushButton* openComd_;
    QPushButton* endComd_;
    QPushButton* helpComd_;
    QComboBox* combo1_;
    QLabel* getFile_;
    QMenu* h_;
};

}  // namespace kestrova::ui
