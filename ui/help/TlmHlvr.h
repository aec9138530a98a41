#pragma once

// TlmHlvr: the help menu's window of the program's version history.

#include <QDialog>

namespace kestrova::ui {

// "kestrova Version Info.": the program's versions, oldest first.
class TlmHlvr : public QDialog {
    Q_OBJECT

public:
    explicit TlmHlvr(QWidget* parent = nullptr);

private:
    void onCommand1Clicked();
};

}  // namespace kestrova::ui
