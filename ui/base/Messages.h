#pragma once

// The program's message boxes: the beep-and-message box and the notice, titled "kestrova".

#include <QString>

class QWidget;

namespace kestrova::ui {

// The title of every message box and question of the program.
inline const QString kMessageTitle = QStringLiteral("kestrova");

// Beeps, then shows text in a modal box titled "kestrova" with one OK button above parent.
// A non-empty detail becomes the box's detailed text (shown on request).
void ShowMessage(QWidget* parent, const QString& text, const QString& detail = {});

// The same box without the beep, for a reminder that is neither a refusal nor an error.
void ShowNotice(QWidget* parent, const QString& text, const QString& detail = {});

}  // namespace kestrova::ui
