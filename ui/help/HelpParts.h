#pragma once

// Building blocks of the three help windows.

#include <QString>

class QBoxLayout;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace kestrova::ui {

// A label showing text as it is, spaces kept, named name.
QLabel* HelpLabel(const QString& name, const QString& text, QWidget* parent);

// A horizontal rule.
QFrame* HelpRule(QWidget* parent);

// The "OK" button (Command1) of a help window, its default button, placed centred at the
// bottom of layout.
QPushButton* AddHelpOkButton(QDialog* window, QBoxLayout* layout);

}  // namespace kestrova::ui
