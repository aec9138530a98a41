/*
 * Builds the yes/no dialog: a bold, centred question above Yes and No buttons that accept and
 * reject it. QuestionLook sets the font size, the default-button rule and where focus starts. The
 * window's size is fixed, then it is centred on screen. The buttons are created as children in the
 * initializer list, so the dialog owns them.
 */
#include "ui/parts/YesNoQuestion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/base/Keys.h"
#include "ui/base/Messages.h"
#include "ui/base/Placement.h"

namespace kestrova::ui {

YesNoQuestion::YesNoQuestion(const QString& objectName, const QString& question,
                             const QuestionLook& look, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      command1_(new QPushButton(QStringLiteral("Yes"), this)),
      command2_(new QPushButton(QStringLiteral("No"), this)) {
    setObjectName(objectName);
    setWindowTitle(kMessageTitle);

    auto* label1 = new QLabel(question, this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignCenter);
    command1_->setObjectName(QStringLiteral("Command1"));
    command2_->setObjectName(QStringLiteral("Command2"));
    QFont bold = font();
    // A pointSize of 0 or less keeps the dialog's own size. The question is bold in either case.
    if (look.pointSize > 0) bold.setPointSizeF(look.pointSize);
    bold.setBold(true);
    label1->setFont(bold);
    for (QPushButton* button : {command1_, command2_}) {
        if (look.pointSize > 0) button->setFont(bold);
        button->setAutoDefault(look.autoDefault);
        // The minimum width keeps short answers such as Yes and No on buttons of equal width.
        button->setMinimumWidth(88);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command1_);
    buttons->addSpacing(16);
    buttons->addWidget(command2_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(14);
    layout->addWidget(label1);
    layout->addLayout(buttons);

    // Because the buttons end the dialog this way, exec() returns Accepted for Yes and Rejected
    // for No.
    connect(command1_, &QPushButton::clicked, this, &QDialog::accept);
    connect(command2_, &QPushButton::clicked, this, &QDialog::reject);

    // With autoDefault off, no button takes Enter on its own, so Enter is handed to whichever
    // button has the focus.
    if (!look.autoDefault) LetEnterPressFocusedButton(this);
    // Focus set before the dialog is shown still decides where it starts.
    if (look.startOnNo) command2_->setFocus();
    // Wide enough for a window manager to show the whole title.
    setFixedSize(sizeHint().expandedTo(QSize(TitleRoomWidth(this, kMessageTitle), 0)));
    // Centring comes last, once the size is final.
    CentreOnScreen(this, look.verticalDivisor);
}

}  // namespace kestrova::ui
