#pragma once

// The question that offers the line graph after a channel pick in the bar graph window.

#include <QString>

#include "ui/parts/YesNoQuestion.h"

namespace kestrova::ui {

// The answer word Yes leaves in the bar graph window's Tag.
inline const QString kAnswerYes = QStringLiteral("PoYes");

// "Line Graph ?" with Yes and No, standing centred across and below the screen's middle.
// Yes puts "PoYes" into the answer word it was given; No, Escape and the close box leave
// the word as it was, which the bar graph window empties before asking.
class TlmMsgp : public YesNoQuestion {
public:
    TlmMsgp(QString& answer, QWidget* parent = nullptr);
};

}  // namespace kestrova::ui
