/*
 * A read-only, fixed-pitch box named Text1, with blue text, no wrapping and both scroll bars
 * always shown; showText passes the text through ShownText before showing it.
 */
#include "ui/ReportBox.h"

#include "ui/ShownText.h"
#include "ui/WindowUtil.h"

namespace kestrova::ui {

ReportBox::ReportBox(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("Text1"));
    setReadOnly(true);
    setFont(FixedPitchFont(kReportPointSize));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette blue = palette();
    blue.setColor(QPalette::Text, Qt::blue);
    setPalette(blue);
}

void ReportBox::showText(const QString& text) {
    setPlainText(ShownText(text));
}

}  // namespace kestrova::ui
