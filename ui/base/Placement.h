#pragma once

// Where windows stand and how large they are: the centring rule, the fitting to the
// screen, the room a title needs, and twips against the screen's resolution.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace kestrova::ui {

// The narrowest a window titled title may be so that a window manager shows its whole
// title: the title's width in the title font, the frame buttons and some room.
[[nodiscard]] int TitleRoomWidth(const QWidget* window, const QString& title);

// Top-left corner that centres a window of size window on a screen with geometry screen:
// (screen - window) / divisor on each axis, the vertical divisor given separately. On a
// screen smaller than the window the corner is negative and is used as it is.
[[nodiscard]] QPoint CentredTopLeft(const QRect& screen, const QSize& window,
                                    double verticalDivisor = 2.0);

// Where a window stands on a screen whose whole area is screen and whose area left free by
// panels is available. wanted and minimum are its outer sizes, the frame included. Its size
// is wanted, cut to the available area but never below minimum; its top-left corner is
// CentredTopLeft on the whole screen, moved as little as needed to lie wholly in the
// available area. A window larger than the area even at its minimum gets the area's top-left
// corner, so that its title bar and first controls stay reachable.
[[nodiscard]] QRect FitOnScreen(const QRect& screen, const QRect& available, const QSize& wanted,
                                const QSize& minimum, double verticalDivisor = 2.0);

// Sizes and places window (already at the size it wants) on its screen by FitOnScreen. The
// window can shrink to its layout's minimum, so a window whose text boxes have a small
// minimum height gives up text lines, never buttons, on a small screen. The frame is
// counted as the window's opener shows it (none before any window is shown).
void CentreOnScreen(QWidget* window, double verticalDivisor = 2.0);

// Twips (1440 per inch) to pixels at dpi logical dots per inch, rounded to the nearest pixel.
[[nodiscard]] int TwipsToPixels(double twips, double dpi);

// The screen's logical resolution, horizontal and vertical, for twips conversion.
[[nodiscard]] double ScreenDpiX(const QWidget* widget);
[[nodiscard]] double ScreenDpiY(const QWidget* widget);

}  // namespace kestrova::ui
