#pragma once

// TlmHlpe: the help menu's help window on typing a data file.

#include <QDialog>

namespace kestrova::ui {

// "kestrova Help": how a data file is typed, shown with a sample of two groups.
class TlmHlpe : public QDialog {
    Q_OBJECT

public:
    explicit TlmHlpe(QWidget* parent = nullptr);

private:
    void onCommand1Clicked();
};

}  // namespace kestrova::ui
