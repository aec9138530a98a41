#pragma once

// The question asked before an existing file is replaced.

#include <QDialog>

class QPushButton;

namespace kestrova::ui {

// "Over write ?" with Yes and No. exec() returns Accepted for Yes; No, Escape and the
// close box return Rejected.
class TlmMsge : public QDialog {
    Q_OBJECT

public:
    explicit TlmMsge(QWidget* parent = nullptr);

private:
    void onCommand1Clicked();
    void onCommand2Clicked();

    QPushButton* command1_;
    QPushButton* command2_;
};

}  // namespace kestrova::ui
