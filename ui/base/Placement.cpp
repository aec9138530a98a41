/*
 * Computes window sizes and positions on screen. TitleRoomWidth estimates how wide a window must
 * be for its title bar; CentredTopLeft gives the centred corner, and FitOnScreen shrinks a size
 * into the available area, never below a minimum, and clamps the centred corner into it.
 * CentreOnScreen borrows the frame of another shown window, fits the framed size, then resizes the
 * client area and moves the frame. The DPI helpers fall back to 96 dpi without a screen.
 */
#include "ui/base/Placement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kestrova::ui {

int TitleRoomWidth(const QWidget* window, const QString& title) {
    // The window's font in bold stands in for the title bar's font.
    QFont titleFont = window->font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    // Room for a close, a minimise and a maximise button, each about two lines square.
    const int buttons = 3 * 2 * metrics.height();
    // With a line height of 16 this is the title's width plus 96 for buttons plus 64 spare.
    return metrics.horizontalAdvance(title) + buttons + 4 * metrics.height();
}

QPoint CentredTopLeft(const QRect& screen, const QSize& window, double verticalDivisor) {
    const int left = (screen.width() - window.width()) / 2;
    const int top =
        static_cast<int>(std::trunc((screen.height() - window.height()) / verticalDivisor));
    return screen.topLeft() + QPoint(left, top);
}

QRect FitOnScreen(const QRect& screen, const QRect& available, const QSize& wanted,
                  const QSize& minimum, double verticalDivisor) {
    // The minimum wins over the available area, so the size can still exceed it.
    const QSize size = wanted.boundedTo(available.size()).expandedTo(minimum);
    // Centred against the whole screen, then pushed into the available area.
    const QPoint centred = CentredTopLeft(screen, size, verticalDivisor);
    const auto into = [](int start, int areaStart, int areaLength, int length) {
        // Clamps start into the area; a length longer than the area starts at areaStart: 1100 high
        // in 0..1040 gives min -60, then max 0.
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
    // The opener's window is preferred, since its frame matches this one's screen.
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
    // Without a shown window the margins are zero and the frame is not counted.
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
    // Takes the frame back off to get the client size that resize expects.
    window->resize(outer.size().shrunkBy(frame));
    // For a top-level window move places the frame, so the outer corner is used as it is.
    window->move(outer.topLeft());
}

int TwipsToPixels(double twips, double dpi) {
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

}  // namespace kestrova::ui
