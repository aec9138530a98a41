#pragma once

// The progress window shown while a data file is decoded.

#include <QWidget>
#include <cstdint>

class QLabel;

namespace kestrova::ui {

// Caption "Indicator": a sentence, the percentage and a bar that grows group by group.
// It has no button of its own and cannot be closed by the user; its owner closes it.
class Tlmindi : public QWidget {
    Q_OBJECT

public:
    explicit Tlmindi(QWidget* parent = nullptr);

    // Shows the state after group g (0-based) of a file of groupTotal groups. With a
    // groupTotal of 0 nothing can be computed and the window keeps what it shows.
    void ShowProgress(int g, std::int16_t groupTotal);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* label1_;
    QLabel* label2_;
    QLabel* label3_;
    QLabel* label4_;
    double dpiX_;
};

}  // namespace kestrova::ui
