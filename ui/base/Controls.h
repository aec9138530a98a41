#pragma once

// Controls built alike in every window: named labels and buttons, read-only text boxes,
// the fixed-pitch font.

#include <QFont>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kestrova::ui {

// Makes box read-only with a caret that shows where the focus is, so that the keyboard
// user sees it and can select and copy with the keys.
void MakeReadOnlyBox(QPlainTextEdit* box);

// The system's fixed-pitch font at pointSize, used wherever text columns must line up.
[[nodiscard]] QFont FixedPitchFont(double pointSize);

// A label or a button of parent with its caption and object name.
[[nodiscard]] QLabel* NamedLabel(const QString& caption, const QString& name, QWidget* parent);
[[nodiscard]] QPushButton* NamedButton(const QString& caption, const QString& name,
                                       QWidget* parent);

}  // namespace kestrova::ui
