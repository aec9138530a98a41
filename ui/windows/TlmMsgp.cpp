#include "ui/windows/TlmMsgp.h"

namespace kestrova::ui {

namespace {
// Larger than the other questions; neither answer is the default button, so that Enter
// opens a graph only from a focused Yes; two thirds of the free height down.
constexpr QuestionLook kLineGraphLook{11.25, false, false, 1.5};
}  // namespace

TlmMsgp::TlmMsgp(QString& answer, QWidget* parent)
    : YesNoQuestion(QStringLiteral("TlmMsgp"), QStringLiteral("Line Graph ?"), kLineGraphLook,
                    parent) {
    connect(this, &QDialog::accepted, this, [&answer] { answer = kAnswerYes; });
}

}  // namespace kestrova::ui
