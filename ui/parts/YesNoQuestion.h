#pragma once

// The one form of the program's yes/no questions ("Over write ?", "Line Graph ?").

#include <QDialog>
#include <QString>

class QPushButton;

namespace kestrova::ui {

// How a question looks and where it stands.
struct QuestionLook {
    double pointSize = 0.0;        // of the question and both buttons, bold; 0: the question
                                   // bold in the usual size, the buttons as usual
    bool autoDefault = true;       // false: neither answer is ever the default button, so
                                   // Enter presses only the button that has the focus
    bool startOnNo = false;        // the focus starts on No instead of Yes
    double verticalDivisor = 2.0;  // the centring rule's vertical divisor
};

// A fixed-size window titled "kestrova" with the question (Label1) above Yes (Command1)
// and No (Command2). exec() returns Accepted for Yes; No, Escape and the close box return
// Rejected.
class YesNoQuestion : public QDialog {
public:
    YesNoQuestion(const QString& objectName, const QString& question, const QuestionLook& look,
                  QWidget* parent);

private:
    QPushButton* command1_;
    QPushButton* command2_;
};

}  // namespace kestrova::ui
