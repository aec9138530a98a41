/*
 * Shared window helpers: message boxes, centring, twips, fonts, named controls, Escape handling,
 * ending the program and the busy pointer. ShowMessage only adds a beep before ShowNotice's modal
 * box. CentreOnScreen takes the window's screen, or the primary one, and places the window at
 * CentredTopLeft's corner. TwipsToPixels is fed by ScreenDpiX or ScreenDpiY, which fall back to 96
 * dpi when no screen is known. BusyPointer installs an application-wide filter that drops input,
 * and shows the wait cursor until it is destroyed.
 */
#include "ui/WindowUtil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace kestrova::ui {

void ShowNotice(QWidget* parent, const QString& text, const QString& detail) {
    // Stack box: exec() blocks in its own modal loop until OK or close, then the box is destroyed.
    QMessageBox box(QMessageBox::NoIcon, kMessageTitle, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("kestrovaMessage"));
    // An empty detail adds no details section to the box.
    if (!detail.isEmpty()) box.setDetailedText(detail);
    box.exec();
}

void ShowMessage(QWidget* parent, const QString& text, const QString& detail) {
    QApplication::beep();
    ShowNotice(parent, text, detail);
}

QPoint CentredTopLeft(const QRect& screen, const QSize& window, double verticalDivisor) {
    // Integer halving truncates toward zero: a 1920x1080 screen and an 800x600 window give left
    // 560, and with divisor 2 top is trunc(480/2) = 240; with divisor 3 top is 160.
    const int left = (screen.width() - window.width()) / 2;
    const int top =
        static_cast<int>(std::trunc((screen.height() - window.height()) / verticalDivisor));
    // Offsetting by the screen's corner keeps the window on screens whose origin is not 0,0.
    return screen.topLeft() + QPoint(left, top);
}

void CentreOnScreen(QWidget* window, double verticalDivisor) {
    const QScreen* screen = window->screen();
    // With no screen at all the window stays where it is.
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // The current size is used, so the window must be at its final size before this call.
    window->move(CentredTopLeft(screen->geometry(), window->size(), verticalDivisor));
}

int TwipsToPixels(double twips, double dpi) {
    // 1440 twips per inch: 2880 twips at 96 dpi give 192 pixels; lround rounds halves away from
    // zero.
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

namespace {
const QScreen* ScreenOf(const QWidget* widget) {
    // A null widget, or one with no screen yet, falls back to the primary screen, which can itself
    // be null.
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

QFont FixedPitchFont(double pointSize) {
    // The style hint and the fixed-pitch flag steer font matching toward a monospace face if the
    // system's fixed font is not one.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    return font;
}

QLabel* NamedLabel(const QString& caption, const QString& name, QWidget* parent) {
    // The parent takes ownership; with a null parent the caller owns the label.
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
    // The filter is a child of window and is deleted with it; button is not owned.
    EscapePresses(QWidget* window, QAbstractButton* button) : QObject(window), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Only a bare Escape counts; Shift+Escape and the like take their normal path.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                // Returning true after the click keeps the dialog from also rejecting on Escape.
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
    // Filters installed later run first, so after two calls Escape clicks only the button of the
    // last call.
    window->installEventFilter(new EscapePresses(window, button));
}

void EndProgram() {
    // Tells every running event loop to return; control leaves them only once this function has
    // returned.
    QCoreApplication::exit(0);
}

namespace {
// Swallows user input on its way to any window of the program.
class InputDropper : public QObject {
protected:
    // Installed on the application, this filter sees every event for every object; returning true
    // discards it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            // Shortcut events are dropped too, so no menu or button shortcut fires while busy.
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
                // Paint, timer and other non-input events pass, so windows keep redrawing.
                return QObject::eventFilter(watched, event);
        }
    }
};
}  // namespace

BusyPointer::BusyPointer() : inputDropper_(std::make_unique<InputDropper>()) {
    // The filter is owned by the unique_ptr, not parented, and needs a live application object.
    QCoreApplication::instance()->installEventFilter(inputDropper_.get());
    // Override cursors stack, so nested busy pointers each restore only their own.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer() {
    // Input that arrived while busy still waits in the queue; deliver it now, into the
    // filter, so that none of it reaches a window later.
    QCoreApplication::processEvents();
    // Removed only after processEvents, so the flushed input still meets the filter.
    QCoreApplication::instance()->removeEventFilter(inputDropper_.get());
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace kestrova::ui
