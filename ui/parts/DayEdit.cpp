#include "ui/parts/DayEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>

namespace kestrova::ui {

DayEdit::DayEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setKeyboardTracking(false);
}

QSize DayEdit::minimumSizeHint() const {
    QSize size = QDateEdit::minimumSizeHint();
    // The date's widest digits, the frame and the arrow of the calendar.
    const int wanted = fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 ")) +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent) * 2;
    size.setWidth(std::max(size.width(), wanted));
    return size;
}

void DayEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool digit = text.size() == 1 && text[0].isDigit();
    // A digit typed with the cursor inside "2026" would be inserted into it and refused as
    // no date; replacing the part is what the user means.
    if (digit && !typingDigits_ && !lineEdit()->hasSelectedText()) {
        setSelectedSection(currentSection());
    }
    typingDigits_ = digit;
    QDateEdit::keyPressEvent(event);
}

void DayEdit::focusInEvent(QFocusEvent* event) {
    typingDigits_ = false;
    QDateEdit::focusInEvent(event);
}

void DayEdit::mousePressEvent(QMouseEvent* event) {
    typingDigits_ = false;
    QDateEdit::mousePressEvent(event);
}

}  // namespace kestrova::ui

#include "moc_DayEdit.cpp"
