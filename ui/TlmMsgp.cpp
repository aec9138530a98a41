#include "TlmMsgp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "WindowUtil.h"

namespace kestrova::ui {

namespace {
constexpr double kPointSize = 11.25;
// The question stands lower than the other windows: two thirds of the free height down.
constexpr double kVerticalDivisor = 1.5;
}  // namespace

TlmMsgp::TlmMsgp(QString& answer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      answer_(answer),
      command1_(new QPushButton(QStringLiteral("Yes"), this)),
      command2_(new QPushButton(QStringLiteral("No"), this)) {
    setObjectName(QStringLiteral("TlmMsgp"));
    setWindowTitle(kMessageTitle);

    auto* label1 = new QLabel(QStringLiteral("Line Graph ?"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignCenter);
    command1_->setObjectName(QStringLiteral("Command1"));
    command2_->setObjectName(QStringLiteral("Command2"));

    QFont bold = font();
    bold.setPointSizeF(kPointSize);
    bold.setBold(true);
    label1->setFont(bold);
    for (QPushButton* button : {command1_, command2_}) {
        button->setFont(bold);
        // Neither answer is the default: Enter presses only the button that has the focus.
        button->setAutoDefault(false);
        button->setMinimumWidth(88);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command1_);
    buttons->addSpacing(16);
    buttons->addWidget(command2_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 14, 24, 14);
    layout->setSpacing(12);
    layout->addWidget(label1);
    layout->addLayout(buttons);

    connect(command1_, &QPushButton::clicked, this, &TlmMsgp::onCommand1Clicked);
    connect(command2_, &QPushButton::clicked, this, &TlmMsgp::onCommand2Clicked);

    LetEnterPressFocusedButton(this);
    setFixedSize(sizeHint().expandedTo(QSize(TitleRoomWidth(this, kMessageTitle), 0)));
    CentreOnScreen(this, kVerticalDivisor);
}

void TlmMsgp::onCommand1Clicked() {
    answer_ = kAnswerYes;
    accept();
}

void TlmMsgp::onCommand2Clicked() {
    reject();
}

}  // namespace kestrova::ui
