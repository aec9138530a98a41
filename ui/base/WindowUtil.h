#pragma once

// Pieces every window of the desktop program shares: the beep-and-message box, the
// centring rule and the fitting to the screen, twips, the fixed-pitch font, named
// controls, Enter on buttons, Escape, the read-only and report text boxes, the busy pointer
// and the program's end.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

class QAbstractButton;
class QLabel;
class QObject;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kestrova::ui {

// The title of every message box and question of the program.
inline const QString kMessageTitle = QStringLiteral("kestrova");

// Beeps, then shows text in a modal box titled "kestrova" with one OK button above parent.
// A non-empty detail becomes the box's detailed text (shown on request).
void ShowMessage(QWidget* parent, const QString& text, const QString& detail = {});

// The narrowest a window titled title may be so that a window manager shows its whole
// title: the title's width in the title font, the frame buttons and some room.
[[nodiscard]] int TitleRoomWidth(const QWidget* window, const QString& title);

// The same box without the beep, for a reminder that is neither a refusal nor an error.
void ShowNotice(QWidget* parent, const QString& text, const QString& detail = {});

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

// Lets Enter press whichever button of window has the focus, as Space does, without
// making any button the window's default: Enter elsewhere does what it did before. Covers
// the buttons window holds when called.
void LetEnterPressFocusedButton(QWidget* window);

// Makes box read-only with a caret that shows where the focus is, so that the keyboard
// user sees it and can select and copy with the keys.
void MakeReadOnlyBox(QPlainTextEdit* box);


// The system's fixed-pitch font at pointSize, used wherever text columns must line up.
[[nodiscard]] QFont FixedPitchFont(double pointSize);

// A label or a button of parent with its caption and object name.
[[nodiscard]] QLabel* NamedLabel(const QString& caption, const QString& name, QWidget* parent);
[[nodiscard]] QPushButton* NamedButton(const QString& caption, const QString& name,
                                       QWidget* parent);

// Makes Escape (without modifiers) in window press button, wherever the focus is.
void PressOnEscape(QWidget* window, QAbstractButton* button);

// Ends the program at once: every modal loop returns and the main loop ends.
void EndProgram();

// Shows the busy pointer over the whole program while it lives, and drops the clicks, key
// presses and wheel turns made meanwhile: they were aimed at what the screen showed
// before, and replayed afterwards they would land on whatever window has come up since.
// The first input after the busy pointer is gone is the first that counts.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    std::unique_ptr<QObject> inputDropper_;
};

}  // namespace kestrova::ui
