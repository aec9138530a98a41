#include "ui/parts/ReportBox.h"

#include "ui/base/Controls.h"
#include "ui/parts/ShownText.h"

namespace kestrova::ui {

ReportBox::ReportBox(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("Text1"));
    MakeReadOnlyBox(this);
    setFont(FixedPitchFont(kReportPointSize));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Blue on a white page, the same under a dark desktop theme.
    QPalette blue = palette();
    blue.setColor(QPalette::Text, Qt::blue);
    blue.setColor(QPalette::Base, Qt::white);
    setPalette(blue);
}

void ReportBox::showText(const QString& text) {
    setPlainText(ShownText(text));
}

}  // namespace kestrova::ui
