#include "ui/base/Keys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace kestrova::ui {

namespace {
// Clicks the watched button when Enter or Return is pressed on it.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!enter || !plain || button == nullptr || !button->isEnabled()) return false;
        button->click();
        return true;
    }
};
}  // namespace

void LetEnterPressFocusedButton(QWidget* window) {
    auto* filter = new EnterPressesButton(window);
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        button->installEventFilter(filter);
    }
}

namespace {
// Watches the keys that reach a window, from any of its controls, before the window's
// own handling (a dialog's Escape would reject it).
class EscapePresses : public QObject {
public:
    EscapePresses(QWidget* window, QAbstractButton* button) : QObject(window), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                button_->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton* button_;
};
}  // namespace

void PressOnEscape(QWidget* window, QAbstractButton* button) {
    window->installEventFilter(new EscapePresses(window, button));
}

}  // namespace kestrova::ui
