// The date box takes a date typed anywhere into it.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "ui/parts/DayEdit.h"

namespace kestrova::ui {
namespace {

TEST(DayEdit, ADateTypedWithTheCursorInsideAPartReplacesThatPart) {
    const struct {
        const char* name;
        int cursor;  // in "2026-12-13"
        const char* typed;
        QDate date;
    } cases[] = {
        {"the year, cursor in its middle", 2, "2025", QDate(2025, 12, 13)},
        {"the year, cursor at its end", 4, "2024", QDate(2024, 12, 13)},
        {"the month, cursor after its first digit", 6, "07", QDate(2026, 7, 13)},
        {"the day, cursor at the end", 10, "01", QDate(2026, 12, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DayEdit edit;
        edit.setDate(QDate(2026, 12, 13));
        edit.show();
        edit.setFocus();
        QLineEdit* line = edit.findChild<QLineEdit*>();
        line->deselect();
        line->setCursorPosition(c.cursor);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(edit.date(), c.date) << edit.text().toStdString();
    }
}

TEST(DayEdit, TellsTheDateOnceTypingEnds) {
    DayEdit edit;
    edit.setDate(QDate(2026, 12, 13));
    edit.show();
    edit.setFocus();
    QSignalSpy changed(&edit, &QDateEdit::dateChanged);
    edit.findChild<QLineEdit*>()->setCursorPosition(0);
    QTest::keyClicks(&edit, QStringLiteral("2025"));
    EXPECT_EQ(changed.count(), 0);
    QTest::keyClick(&edit, Qt::Key_Return);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().front().toDate(), QDate(2025, 12, 13));
}

}  // namespace
}  // namespace kestrova::ui
