#pragma once

// The keys every window answers alike: Enter presses the focused button, Escape a
// chosen one.

class QAbstractButton;
class QWidget;

namespace kestrova::ui {

// Lets Enter press whichever button of window has the focus, as Space does, without
// making any button the window's default: Enter elsewhere does what it did before. Covers
// the buttons window holds when called.
void LetEnterPressFocusedButton(QWidget* window);

// Makes Escape (without modifiers) in window press button, wherever the focus is.
void PressOnEscape(QWidget* window, QAbstractButton* button);

}  // namespace kestrova::ui
