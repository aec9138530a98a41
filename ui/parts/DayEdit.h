#pragma once

// A date box (yyyy-MM-dd) that takes typing as people expect: the first digit typed into a
// part of the date replaces that part wherever the cursor stands in it, and the date is
// taken when typing ends (Enter, Tab, leaving the box), not at every keystroke.

#include <QDateEdit>

namespace kestrova::ui {

class DayEdit : public QDateEdit {
    Q_OBJECT

public:
    explicit DayEdit(QWidget* parent = nullptr);

    // Room for the whole date beside the arrow, in whatever font.
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Digits typed one after another go on filling the part they started.
    bool typingDigits_ = false;
};

}  // namespace kestrova::ui
