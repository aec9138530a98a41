// The analysis window's marks of values out of limits: bands beside the report, the line
// that sums them up, and a report, saved file and printout that stay as they were.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QToolTip>

#include "UiDriver.h"
#include "ui/parts/ShownText.h"
#include "ui/state/AppState.h"
#include "ui/windows/DataFileRoad.h"
#include "ui/windows/TlmCntr.h"

namespace kestrova::ui {
namespace {

using test::Click;
using test::Script;

// What the analysis window showed of the limits.
struct SeenMarks {
    QString caption;  // empty when the line is hidden
    QString report;
    // Block number of each extra selection of the report, in the order extraSelections returns
    // them.
    QList<int> blocks;
    // Background colour of each band, index for index with blocks.
    QList<QColor> bands;
    QString markedTip;
    QString unmarkedTip;
    // Stays -1 unless the caption's link was followed.
    int blockAfterClick = -1;
};

// Sends a tooltip help event just inside the start of the given block and returns the tooltip
// text, or an empty string when no tooltip became visible.
QString TipAt(QPlainTextEdit* box, int block) {
    const QPoint at =
        box->cursorRect(QTextCursor(box->document()->findBlockByNumber(block))).center() +
        QPoint(4, 0);
    // The event carries the point both in viewport coordinates and mapped to the screen, as the
    // tooltip is placed by the global one.
    QHelpEvent help(QEvent::ToolTip, at, box->viewport()->mapToGlobal(at));
    QApplication::sendEvent(box->viewport(), &help);
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    // Hiding it leaves no tooltip behind for the next call to read by mistake.
    QToolTip::hideText();
    return tip;
}

// Returns an action that reads the analysis window into seen: the caption only while its label is
// visible, the report text, every band, tooltips on block 17 and on markedBlock, and the cursor's
// block after the caption link is followed.
Script::Action LookAtMarks(SeenMarks* seen, int markedBlock) {
    return [seen, markedBlock](QWidget* analysis) {
        auto* label = test::Child<QLabel>(analysis, "LimitWarnings");
        seen->caption = label->isVisible() ? label->text() : QString();
        auto* report = test::Child<QPlainTextEdit>(analysis, "Text1");
        seen->report = report->toPlainText();
        for (const QTextEdit::ExtraSelection& band : report->extraSelections()) {
            seen->blocks << band.cursor.blockNumber();
            seen->bands << band.format.background().color();
        }
        // An unmarked line first: a tooltip shown stays visible a while once hidden.
        seen->unmarkedTip = TipAt(report, 17);
        seen->markedTip = TipAt(report, markedBlock);
        // Emitting the signal stands for a click on the caption's link, whose target is "#first".
        emit label->linkActivated(QStringLiteral("#first"));
        seen->blockAfterClick = report->textCursor().blockNumber();
    };
}

// Decodes the same file twice, without limits and with them, and keeps what the window showed, the
// saved file and the printout from each pass so the two can be compared.
TEST(LimitMarks, MarkTheValuesOutOfLimitsBesideAReportThatSavesAndPrintsAsBefore) {
    test::TempCurrentFolder folder;
    folder.addFixture("sample12.txt");
    // Battery voltage turns yellow above 15.7 and red at 15.8; structure temperature 2 turns
    // yellow below 27.5.
    test::WriteAll(folder.file("limits.toml"),
                   "[BatAVol]\nyellow_high = 15.7\nred_high = 15.8\n"
                   "[KouTemp2]\nyellow_low = 27.5\n");
    // The expected saved file is the sample report followed by CRLF.
    const QByteArray savedBefore = test::SampleReport() + "\r\n";

    // The same file decoded, saved and printed without limits and with them.
    QByteArray saved[2];
    QByteArray printed[2];
    SeenMarks seen[2];
    for (int withLimits = 0; withLimits < 2; ++withLimits) {
        SCOPED_TRACE(withLimits);
        AppState state;
        // none.toml is never written, so the pass without limits also gets a complaint from
        // loadLimits.
        const std::string limits = withLimits ? folder.file("limits.toml").toStdString()
                                              : folder.file("none.toml").toStdString();
        const QString trouble = state.loadLimits(limits);
        EXPECT_EQ(trouble.isEmpty(), withLimits == 1) << trouble.toStdString();
        const QString pdf = folder.file(QStringLiteral("report%1.pdf").arg(withLimits));
        // Printing goes to a PDF in the temporary folder, one per pass, so accepting the print
        // dialog leaves a file to read back.
        state.printer().setOutputFormat(QPrinter::PdfFormat);
        state.printer().setOutputFileName(pdf);
        const QString rep = QStringLiteral("report%1.rep").arg(withLimits);
        TlmCntr window(state);
        window.show();
        {
            Script script;
            // The steps are listed in the order the windows are expected to come up: pick the
            // sample, look and save, name the report, print, accept the dialog, close.
            script
                .when("TlmOpSv",
                      [](QWidget* fileWindow) {
                          test::PickFile(fileWindow, "sample12.txt");
                          Click(fileWindow, "OkFile");
                      })
                .when("TlmDecd",
                      [&](QWidget* analysis) {
                          // Block 18 holds the first battery voltage, the value at red.
                          LookAtMarks(&seen[withLimits], 18)(analysis);
                          Click(analysis, "SaveComd");
                      })
                .when("TlmOpSv",
                      [&](QWidget* fileWindow) {
                          test::TypeName(fileWindow, rep);
                          Click(fileWindow, "OkFile");
                      })
                .when("TlmDecd", [](QWidget* analysis) { Click(analysis, "PrntComd"); })
                .when("printDialog",
                      [](QWidget* dialog) { static_cast<QPrintDialog*>(dialog)->accept(); })
                .when("TlmDecd", [](QWidget* analysis) { analysis->close(); });
            Click(&window, "OpenComd");
            // A step still pending means its window never came up.
            EXPECT_TRUE(script.pending().isEmpty()) << script.pending().join(' ').toStdString();
        }
        saved[withLimits] = test::ReadAll(folder.file(rep));
        printed[withLimits] = test::ReadAll(pdf);
    }

    // Without limits there is no caption, no band and no tooltip.
    EXPECT_EQ(seen[0].caption, "");
    EXPECT_EQ(seen[0].blocks, QList<int>());
    EXPECT_EQ(seen[0].markedTip, "");

    EXPECT_EQ(seen[1].caption,
              "<a href=\"#first\">3 values out of limits \u2014 Battery Voltage 15.8 V at red "
              "high 15.8 V</a>");
    // Group 1's battery voltage, group 2's battery voltage and structure temperature 2.
    EXPECT_EQ(seen[1].blocks, QList<int>({18, 56, 66}));
    ASSERT_EQ(seen[1].bands.size(), 3);
    // The first band is red and the other two yellow, and both yellow bands share one colour.
    EXPECT_GT(seen[1].bands[0].red(), 200);
    EXPECT_LT(seen[1].bands[0].green(), 100) << "red";
    EXPECT_GT(seen[1].bands[1].green(), 150) << "yellow";
    EXPECT_EQ(seen[1].bands[1], seen[1].bands[2]);
    EXPECT_EQ(seen[1].markedTip, "Battery Voltage 15.8 V at red high 15.8 V");
    EXPECT_EQ(seen[1].unmarkedTip, "");
    // Following the link puts the cursor on the first marked block.
    EXPECT_EQ(seen[1].blockAfterClick, 18);

    // The report, the saved file and the printout are those of today.
    EXPECT_EQ(seen[1].report, seen[0].report);
    EXPECT_EQ(seen[1].report, ShownText(QString::fromLatin1(test::SampleReport())));
    EXPECT_EQ(saved[0], savedBefore);
    EXPECT_EQ(saved[1], savedBefore);
    // Print sends the very text Save writes; the printout carries its time, so only its
    // coming out is compared.
    EXPECT_TRUE(printed[0].startsWith("%PDF"));
    EXPECT_TRUE(printed[1].startsWith("%PDF"));
}

// A limits file whose red bound lies inside its yellow bound is refused whole, and a pass then
// opened shows no marks.
TEST(LimitMarks, ABadLimitsFileIsToldOnceAndThePassShowsWithoutMarks) {
    test::TempCurrentFolder folder;
    test::WriteAll(folder.file("bad.toml"), "[BatAVol]\nred_low = 16\nyellow_low = 15\n");
    AppState state;
    const QString trouble = state.loadLimits(folder.file("bad.toml").toStdString());
    EXPECT_EQ(trouble, "The limits file cannot be used; no value is marked as out of limits.\n\n" +
                           folder.file("bad.toml") +
                           ":3: error: red_low 16 is above yellow_low 15: red must lie outside "
                           "yellow");
    // Nothing of the refused file is kept, not even the red_low read before the error.
    EXPECT_TRUE(state.limits().empty());

    SeenMarks seen;
    const QByteArray sample = test::ReadAll(QStringLiteral(KESTROVA_FIXTURES "/sample12.txt"));
    {
        Script script;
        script.when("TlmDecd", [&](QWidget* analysis) {
            LookAtMarks(&seen, 18)(analysis);
            analysis->close();
        });
        // The pass is opened as from the history, with no main window, and the script reads and
        // closes the analysis window that opens.
        OpenPassFromHistory(state, nullptr, QStringLiteral("sample12.txt"), sample.toStdString());
    }
    EXPECT_EQ(seen.caption, "");
    EXPECT_EQ(seen.blocks, QList<int>());
    EXPECT_EQ(seen.report, ShownText(QString::fromLatin1(test::SampleReport())));
}

TEST(LimitMarks, APassFromTheArchiveIsJudgedByTheLimitsOfItsTime) {
    test::TempCurrentFolder folder;
    // Two entries for battery voltage: the first sets red at 15.8, the second, from its since date
    // on, sets no limits.
    test::WriteAll(folder.file("limits.toml"),
                   "[[BatAVol]]\nred_high = 15.8\n[[BatAVol]]\nsince = 2024-03-01\n");
    AppState state;
    ASSERT_TRUE(state.loadLimits(folder.file("limits.toml").toStdString()).isEmpty());
    const std::string sample =
        test::ReadAll(QStringLiteral(KESTROVA_FIXTURES "/sample12.txt")).toStdString();
    const struct {
        UnixSeconds time;
        QList<int> blocks;
    } cases[] = {
        {*ParseIsoTime("2024-02-29T23:59:59Z"), {18}},
        {*ParseIsoTime("2024-03-01T00:00:00Z"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        SeenMarks seen;
        Script script;
        script.when("TlmDecd", [&](QWidget* analysis) {
            LookAtMarks(&seen, 18)(analysis);
            analysis->close();
        });
        // The pass time chooses which entry of the limits judges the values.
        OpenPassFromHistory(state, nullptr, QStringLiteral("sample12.txt"), sample, c.time);
        EXPECT_EQ(seen.blocks, c.blocks);
    }
}

}  // namespace
}  // namespace kestrova::ui
