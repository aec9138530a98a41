#pragma once

// TlmHlfo: the help menu's "about kestrova" window.

#include <QDialog>

namespace kestrova::ui {

// "about kestrova": what the program is and where to find out more.
class TlmHlfo : public QDialog {
    Q_OBJECT

public:
    explicit TlmHlfo(QWidget* parent = nullptr);

private:
    void onCommand1Clicked();
};

}  // namespace kestrova::ui
