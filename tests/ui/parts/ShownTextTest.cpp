#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <algorithm>

#include "ui/parts/ShownText.h"

namespace kestrova::ui {
namespace {

TEST(ShownText, TurnsCrLfIntoLf) {
    EXPECT_EQ(ShownText(QStringLiteral("A\r\nB\r\n")), QStringLiteral("A\nB\n"));
}

TEST(ShownRawText, CutsOnlyLinesLongerThanABoxCanShow) {
    const QString row = QStringLiteral("9C 03 63 08 01 5B 00 01 00 00");
    const QString longest(kLongestShownLine, QLatin1Char('0'));
    const QString megabyte(1000 * 1000, QLatin1Char('0'));
    const struct {
        const char* name;
        QString raw;
        QString shown;
    } cases[] = {
        {"data rows", row + "\r\n" + row + "\r\n", row + "\n" + row + "\n"},
        {"a line at the limit", longest + "\r\n", longest + "\n"},
        {"one over the limit", longest + "1\r\n" + row + "\r\n",
         longest + QStringLiteral(" \u2026 [1 more characters]\n") + row + "\n"},
        {"a megabyte on one line", row + megabyte + "\r\n",
         row + QString(kLongestShownLine - row.size(), QLatin1Char('0')) +
             QStringLiteral(" \u2026 [%1 more characters]\n")
                 .arg(1000 * 1000 + row.size() - kLongestShownLine)},
        {"empty lines", QStringLiteral("\r\n\r\n"), QStringLiteral("\n\n")},
        {"nothing", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownRawText(c.raw), c.shown);
    }
}

TEST(ShownRawText, ShowsAtMostTheFirstLinesAndCountsTheRest) {
    const QString line = QStringLiteral("00\r\n");
    const struct {
        const char* name;
        qsizetype lines;
        QString lastShown;
    } cases[] = {
        {"at the limit", kMostShownLines, QStringLiteral("00")},
        {"one over", kMostShownLines + 1, QStringLiteral("\u2026 [1 more lines]")},
        {"a megabyte of lines", 300000, QStringLiteral("\u2026 [290000 more lines]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList shown = ShownRawText(line.repeated(c.lines)).split(QLatin1Char('\n'));
        ASSERT_EQ(shown.size(), std::min(c.lines, kMostShownLines + 1) + 1);
        EXPECT_EQ(shown[shown.size() - 2], c.lastShown);
        EXPECT_EQ(shown.back(), QString());
    }
}

}  // namespace
}  // namespace kestrova::ui
