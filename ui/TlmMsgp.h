#pragma once

// The question that offers the line graph after a channel pick in the bar graph window.

#include <QDialog>
#include <QString>

class QPushButton;

namespace kestrova::ui {

// The answer word Yes leaves in the bar graph window's Tag.
inline const QString kAnswerYes = QStringLiteral("PoYes");

// "Line Graph ?" with Yes and No, standing centred across and below the screen's middle.
// Yes puts "PoYes" into the answer word it was given; No, Escape and the close box leave
// the word as it was, which the bar graph window empties before asking.
class TlmMsgp : public QDialog {
    Q_OBJECT

public:
    TlmMsgp(QString& answer, QWidget* parent = nullptr);

private:
    void onCommand1Clicked();
    void onCommand2Clicked();

    QString& answer_;
    QPushButton* command1_;
    QPushButton* command2_;
};

}  // namespace kestrova::ui
