#include "ui/base/WindowUtil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kestrova::ui {

int TitleRoomWidth(const QWidget* window, const QString& title) {
    QFont titleFont = window->font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    // Room for a close, a minimise and a maximise button, each about two lines square.
    const int buttons = 3 * 2 * metrics.height();
    return metrics.horizontalAdvance(title) + buttons + 4 * metrics.height();
}

void ShowNotice(QWidget* parent, const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::NoIcon, kMessageTitle, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("kestrovaMessage"));
    if (!detail.isEmpty()) box.setDetailedText(detail);
    // A message box sizes itself to its text when shown; a spanning spacer keeps it at
    // least as wide as its title needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(TitleRoomWidth(&box, kMessageTitle), 0, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

void ShowMessage(QWidget* parent, const QString& text, const QString& detail) {
    QApplication::beep();
    ShowNotice(parent, text, detail);
}

QPoint CentredTopLeft(const QRect& screen, const QSize& window, double verticalDivisor) {
    const int left = (screen.width() - window.width()) / 2;
    const int top =
        static_cast<int>(std::trunc((screen.height() - window.height()) / verticalDivisor));
    return screen.topLeft() + QPoint(left, top);
}

QRect FitOnScreen(const QRect& screen, const QRect& available, const QSize& wanted,
                  const QSize& minimum, double verticalDivisor) {
    const QSize size = wanted.boundedTo(available.size()).expandedTo(minimum);
    const QPoint centred = CentredTopLeft(screen, size, verticalDivisor);
    const auto into = [](int start, int areaStart, int areaLength, int length) {
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    return {QPoint(into(centred.x(), available.x(), available.width(), size.width()),
                   into(centred.y(), available.y(), available.height(), size.height())),
            size};
}

namespace {
// The frame a window manager puts around a window, as the opener's frame shows it, or
// any other shown window's; none before the first window is shown.
QMargins FrameMargins(const QWidget* window) {
    const QWidget* shown =
        window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    if (shown == nullptr || !shown->isVisible()) {
        shown = nullptr;
        for (const QWidget* top : QApplication::topLevelWidgets()) {
            if (top != window && top->isVisible() && top->isWindow()) {
                shown = top;
                break;
            }
        }
    }
    if (shown == nullptr) return {};
    const QRect frame = shown->frameGeometry();
    const QRect inner = shown->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}
}  // namespace

void CentreOnScreen(QWidget* window, double verticalDivisor) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // The layout sets the window's minimum size; text boxes may have been allowed to
    // shrink since it last did.
    if (window->layout() != nullptr) window->layout()->activate();
    const QMargins frame = FrameMargins(window);
    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QRect outer =
        FitOnScreen(screen->geometry(), screen->availableGeometry(), window->size().grownBy(frame),
                    minimum.boundedTo(window->size()).grownBy(frame), verticalDivisor);
    window->resize(outer.size().shrunkBy(frame));
    window->move(outer.topLeft());
}

int TwipsToPixels(double twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

namespace {
const QScreen* ScreenOf(const QWidget* widget) {
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}
}  // namespace

double ScreenDpiX(const QWidget* widget) {
    const QScreen* screen = ScreenOf(widget);
    return screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
}

double ScreenDpiY(const QWidget* widget) {
    const QScreen* screen = ScreenOf(widget);
    return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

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

void MakeReadOnlyBox(QPlainTextEdit* box) {
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QFont FixedPitchFont(double pointSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    return font;
}

QLabel* NamedLabel(const QString& caption, const QString& name, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* NamedButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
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

void EndProgram() {
    QCoreApplication::exit(0);
}

namespace {
// Swallows user input on its way to any window of the program.
class InputDropper : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }
};
}  // namespace

BusyPointer::BusyPointer() : inputDropper_(std::make_unique<InputDropper>()) {
    QCoreApplication::instance()->installEventFilter(inputDropper_.get());
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer() {
    // Input that arrived while busy still waits in the queue; deliver it now, into the
    // filter, so that none of it reaches a window later.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(inputDropper_.get());
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace kestrova::ui
