#pragma once

// Controls built alike in every window: named labels and buttons, read-only text boxes,
// the fixed-pitch font, a main window's menu bar.

#include <QFont>
#include <QString>

class QLabel;
class QMainWindow;
class QMenuBar;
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

// The menu bar of window, made without loading Qt's image format plugins, which then load
// when a picture of theirs is first read. A menu bar reads the icon of its overflow button,
// a PNG built into Qt, as it is made, and Qt loads every image format plugin before it
// tries its own formats: a tenth of the instructions of the program's start.
QMenuBar* MenuBarOf(QMainWindow* window);

}  // namespace kestrova::ui
