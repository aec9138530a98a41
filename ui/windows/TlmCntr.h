#pragma once

// The main window, open for the whole run.

#include <QMainWindow>

class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QMimeData;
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

    // Opens the data file at path from outside the program (the command line, a file
    // manager, a drop on this window) once the event loop runs: decoded with the progress
    // window, then shown in the analysis window, as if picked in the file window.
    void OpenDataFileLater(const QString& path);

    // The local file a drop carries when it carries exactly one, else empty.
    [[nodiscard]] static QString DroppedFile(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void onOpenComdClicked();
    void onEndComdClicked();
    void onHelpComdClicked();
    void onHlpeTriggered();
    void onInfoTriggered();
    void onVerTriggered();
    void onHistTriggered();
    void onArchSettTriggered();
    void onCombo1TextChanged();

    void createWidgets();
    void createMenus();
    void layOutWidgets();
    void connectWidgets();
    // The road of a data file, from the file window or from pickedPath when given.
    void runRoad(const QString& pickedPath);

    AppState& state_;
    QPushButton* openComd_ = nullptr;
    QPushButton* endComd_ = nullptr;
    QPushButton* helpComd_ = nullptr;
    QLabel* image1_ = nullptr;
    QLabel* label1_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QLabel* getFile_ = nullptr;
    QLabel* clubCount_ = nullptr;
    QMenu* h_ = nullptr;
    bool roadRunning_ = false;
};

}  // namespace kestrova::ui
