#include "TlmMsge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "WindowUtil.h"

namespace kestrova::ui {

TlmMsge::TlmMsge(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      command1_(new QPushButton(QStringLiteral("Yes"), this)),
      command2_(new QPushButton(QStringLiteral("No"), this)) {
    setObjectName(QStringLiteral("TlmMsge"));
    setWindowTitle(kMessageTitle);

    auto* label1 = new QLabel(QStringLiteral("Over write ?"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignCenter);
    QFont bold = label1->font();
    bold.setBold(true);
    label1->setFont(bold);
    command1_->setObjectName(QStringLiteral("Command1"));
    command2_->setObjectName(QStringLiteral("Command2"));
    command1_->setMinimumWidth(88);
    command2_->setMinimumWidth(88);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command1_);
    buttons->addSpacing(16);
    buttons->addWidget(command2_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(14);
    layout->addWidget(label1);
    layout->addLayout(buttons);

    connect(command1_, &QPushButton::clicked, this, &TlmMsge::onCommand1Clicked);
    connect(command2_, &QPushButton::clicked, this, &TlmMsge::onCommand2Clicked);

    // OK followed by Enter must not overwrite a file unasked: the question starts on No.
    command2_->setFocus();
    setFixedSize(sizeHint().expandedTo(QSize(TitleRoomWidth(this, kMessageTitle), 0)));
    CentreOnScreen(this);
}

void TlmMsge::onCommand1Clicked() {
    accept();
}

void TlmMsge::onCommand2Clicked() {
    reject();
}

}  // namespace kestrova::ui
