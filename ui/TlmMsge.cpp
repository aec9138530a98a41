/*
 * Builds the overwrite question from YesNoQuestion with the default QuestionLook.
 */
#include "ui/TlmMsge.h"

namespace kestrova::ui {

TlmMsge::TlmMsge(QWidget* parent)
    : YesNoQuestion(QStringLiteral("TlmMsge"), QStringLiteral("Over write ?"), QuestionLook{},
                    parent) {}

}  // namespace kestrova::ui
