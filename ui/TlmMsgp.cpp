#include "ui/TlmMsgp.h"

namespace kestrova::ui {

namespace {
// Larger than the other questions; neither answer is the default, so that Enter does not
// open a graph by accident; two thirds of the free height down.
constexpr QuestionLook kLook{11.25, false, 1.5};
}  // namespace

TlmMsgp::TlmMsgp(QString& answer, QWidget* parent)
    : YesNoQuestion(QStringLiteral("TlmMsgp"), QStringLiteral("Line Graph ?"), kLook, parent) {
    connect(this, &QDialog::accepted, this, [&answer] { answer = kAnswerYes; });
}

}  // namespace kestrova::ui
