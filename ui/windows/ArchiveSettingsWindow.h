#pragma once

// The settings of where passes are kept and read: the archive (the station's own file, or a
// club the History window reads), the club the station pushes to, and the station's name.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kestrova::ui {

class AppState;

// A modal window over the settings as kept; OK checks them as the command line checks an
// address (a password is refused, never shown or kept), keeps them and makes the run use
// them, Cancel leaves everything as it was.
class ArchiveSettingsWindow : public QDialog {
    Q_OBJECT

public:
    ArchiveSettingsWindow(AppState& state, QWidget* parent);

private:
    void onOkComdClicked();

    AppState& state_;
    QLineEdit* archive_;
    QLineEdit* club_;
    QLineEdit* station_;
    QPushButton* okComd_;
    QPushButton* cancelComd_;
};

// Opens the window above parent and waits for it.
void OpenArchiveSettings(AppState& state, QWidget* parent);

}  // namespace kestrova::ui
