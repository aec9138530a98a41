#pragma once

// The Limits dialog: the limits file as text, to be edited and saved. A text that the
// limits file's checks refuse is not saved: the message names its line, the cursor goes
// there, and the text stays in the dialog to be mended.

#include <QDialog>

class QPlainTextEdit;

namespace kestrova::ui {

class AppState;

// Shows the text of the limits file at state's limitsPath(), or the commented example
// when there is none yet. Save checks and writes it (its folder made when missing); the
// run then judges by the limits saved (AppState::limitsChanged).
class LimitsDialog : public QDialog {
    Q_OBJECT

public:
    LimitsDialog(AppState& state, const QString& text, QWidget* parent = nullptr);

private:
    void onSaveComdClicked();

    AppState& state_;
    QPlainTextEdit* text_;
};

// Opens the Limits dialog above opener; a limits file that cannot be read, or no place for
// one, is said instead.
void EditLimits(AppState& state, QWidget* opener);

}  // namespace kestrova::ui
