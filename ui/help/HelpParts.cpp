/*
 * Creates the small widgets the help windows share: plain-text labels with object names, sunken
 * horizontal rules, and a default OK button centred in a row of its own at the end of a box
 * layout.
 */
#include "ui/help/HelpParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kestrova::ui {

QLabel* HelpLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* HelpRule(QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    return rule;
}

QPushButton* AddHelpOkButton(QDialog* window, QBoxLayout* layout) {
    auto* ok = new QPushButton(QStringLiteral("OK"), window);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    ok->setMinimumSize(96, 32);
    // Stretches on both sides centre the button, and the row goes after whatever the layout
    // already holds.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addStretch();
    layout->addLayout(row);
    return ok;
}

}  // namespace kestrova::ui
