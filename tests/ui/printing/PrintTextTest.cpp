#include <gtest/gtest.h>

#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>

#include "UiDriver.h"
#include "ui/printing/PrintText.h"

namespace kestrova::ui {
namespace {

const QString kAt = QStringLiteral("2026-03-02 09:05");

struct LayoutCase {
    const char* label;
    QString text;
    QString source;
    int columns;
    int rows;
    std::vector<TextPage> expected;
};

class LayOutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayOutCases, FramesEveryPageAndKeepsLinesInside) {
    const LayoutCase c = GetParam();
    const std::vector<TextPage> pages = LayOutTextPages(c.text, c.source, kAt, c.columns, c.rows);
    ASSERT_EQ(pages.size(), c.expected.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i].header, c.expected[i].header);
        EXPECT_EQ(pages[i].lines, c.expected[i].lines);
        EXPECT_EQ(pages[i].footer, c.expected[i].footer);
    }
}

// Rows of 30 characters: "/d/f.txt" and the date fill a header row exactly.
const QString kHeader = QStringLiteral("/d/f.txt      2026-03-02 09:05");

INSTANTIATE_TEST_SUITE_P(
    PrintText, LayOutCases,
    ::testing::Values(
        LayoutCase{"OnePage",
                   "  a   1.5\r\n  bb 12.5\r\n",
                   "/d/f.txt",
                   30,
                   10,
                   {{kHeader, {"  a   1.5", "  bb 12.5"}, "         page 1 of 1"}}},
        LayoutCase{"PagesOfThreeLines",
                   "1\n2\n3\n4\n5\n6\n7\r\n\r\n",
                   "/d/f.txt",
                   30,
                   7,
                   {{kHeader, {"1", "2", "3"}, "         page 1 of 3"},
                    {kHeader, {"4", "5", "6"}, "         page 2 of 3"},
                    {kHeader, {"7"}, "         page 3 of 3"}}},
        LayoutCase{"BlankLinesInsideAreKept",
                   "a\r\n\r\nb\r\n",
                   "/d/f.txt",
                   30,
                   10,
                   {{kHeader, {"a", "", "b"}, "         page 1 of 1"}}},
        LayoutCase{
            "LongLineGoesOnInTheNextRow",
            "123456789 123456789 123456789 123456789\r\n",
            "/d/f.txt",
            30,
            10,
            {{kHeader, {"123456789 123456789 123456789 ", "123456789"}, "         page 1 of 1"}}},
        LayoutCase{"LongSourceKeepsItsEnd",
                   "a\r\n",
                   "/home/user/passes/ks41-0312.txt",
                   30,
                   10,
                   {{"...-0312.txt  2026-03-02 09:05", {"a"}, "         page 1 of 1"}}},
        LayoutCase{
            "EmptyTextStillPrintsAPage",
            "\r\n",
            "kestrova PSK Telemetry Analysis",
            40,
            10,
            {{"... Telemetry Analysis  2026-03-02 09:05", {}, "              page 1 of 1"}}}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

int PdfPages(const QByteArray& pdf) {
    return static_cast<int>(QString::fromLatin1(pdf).count(QRegularExpression("/Type /Page[^s]")));
}

TEST(PrintText, PrintsThePagesTheLayoutMakes) {
    test::TempCurrentFolder folder;
    struct Case {
        int lines;
        int fewestPages;
        int mostPages;
    };
    // An A4 page holds 40 to 100 lines of 9.75 point text, however the font is made.
    const Case cases[] = {{1, 1, 1}, {40, 1, 1}, {400, 4, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.file("text.pdf"));
        QString text;
        for (int i = 1; i <= c.lines; ++i) text += QStringLiteral("line %1\r\n").arg(i);

        const TextGrid grid = TextGridOf(printer);
        // A report line of 79 characters fits across the page in the report font.
        EXPECT_GE(grid.columns, 80);
        const auto laidOut = LayOutTextPages(text, "f.txt", kAt, grid.columns, grid.rows);
        QString error;
        ASSERT_TRUE(PrintText(printer, text, "f.txt", &error)) << error.toStdString();
        const int pages = PdfPages(test::ReadAll(folder.file("text.pdf")));
        EXPECT_EQ(pages, static_cast<int>(laidOut.size()));
        EXPECT_GE(pages, c.fewestPages);
        EXPECT_LE(pages, c.mostPages);
    }
}

}  // namespace
}  // namespace kestrova::ui
