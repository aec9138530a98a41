#pragma once

// The question asked before an existing file is replaced.

#include "ui/parts/YesNoQuestion.h"

namespace kestrova::ui {

// "Over write ?" with Yes and No. exec() returns Accepted for Yes; No, Escape and the
// close box return Rejected.
class TlmMsge : public YesNoQuestion {
public:
    explicit TlmMsge(QWidget* parent = nullptr);
};

}  // namespace kestrova::ui
