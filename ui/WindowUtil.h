#pragma once

// Pieces every window of the desktop program shares: the beep-and-message box, the
// centring rule, twips, the fixed-pitch font, named controls, Escape, the busy pointer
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
class QPushButton;
class QWidget;

namespace kestrova::ui {

// The title of every message box and question of the program.
inline const QString kMessageTitle = QStringLiteral("kestrova");

// Beeps, then shows text in a modal box titled "kestrova" with one OK button above parent.
// A non-empty detail becomes the box's detailed text (shown on request).
void ShowMessage(QWidget* parent, const QString& text, const QString& detail = {});

// The same box without the beep, for a reminder that is neither a refusal nor an error.
void ShowNotice(QWidget* parent, const QString& text, const QString& detail = {});

// Top-left corner that centres a window of size window on a screen with geometry screen:
// (screen - window) / divisor on each axis, the vertical divisor given separately. On a
// screen smaller than the window the corner is negative and is used as it is.
[[nodiscard]] QPoint CentredTopLeft(const QRect& screen, const QSize& window,
                                    double verticalDivisor = 2.0);

// Moves window (already at its final size) to the centre of its screen by CentredTopLeft.
void CentreOnScreen(QWidget* window, double verticalDivisor = 2.0);

// Twips (1440 per inch) to pixels at dpi logical dots per inch, rounded to the nearest pixel.
[[nodiscard]] int TwipsToPixels(double twips, double dpi);

// The screen's logical resolution, horizontal and vertical, for twips conversion.
[[nodiscard]] double ScreenDpiX(const QWidget* widget);
[[nodiscard]] double ScreenDpiY(const QWidget* widget);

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
