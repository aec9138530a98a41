#include "ui/windows/TlmMsge.h"

namespace kestrova::ui {

namespace {
// OK followed by Enter must not overwrite a file unasked: the question starts on No.
constexpr QuestionLook kOverwriteLook{0.0, true, true, 2.0};
}  // namespace

TlmMsge::TlmMsge(QWidget* parent)
    : YesNoQuestion(QStringLiteral("TlmMsge"), QStringLiteral("Over write ?"), kOverwriteLook,
                    parent) {}

}  // namespace kestrova::ui
