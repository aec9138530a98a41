// The archive in the desktop program: every decoded file kept, one message when the
// archive cannot be used, and the history window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <QWheelEvent>

#include "ui/AppState.h"
#include "ui/HistoryPlotView.h"
#include "ui/TlmCntr.h"
#include "ui/TlmHist.h"
#include "UiDriver.h"

namespace kestrova::ui {
namespace {

using test::Click;
using test::Script;
using test::SeenMessage;

// Archive times below are this value plus whole days of 86400 seconds.
constexpr archive::UnixSeconds kMarch1 = 1772323200;  // 2026-03-01T00:00:00Z

// The passes in the archive at path, oldest first.
std::vector<archive::PassSummary> PassesIn(const QString& path) {
    archive::ArchiveOutcome outcome;
    // Opened read-only so listing cannot change the file. If opening fails, the returned list is
    // empty and the caller's size assertion fails.
    const auto opened =
        archive::Archive::Open(path.toStdString(), outcome, {archive::Access::ReadOnly});
    std::vector<archive::PassSummary> passes;
    if (opened) {
        EXPECT_TRUE(opened->listPasses({}, passes).ok());
    }
    return passes;
}

// Opens file through the main window's Datafile Selection and closes the analysis window.
void OpenThroughTheFileWindow(TlmCntr& window, const QString& file,
                              SeenMessage* message = nullptr) {
    // Steps run strictly in the order the windows appear: the file window, then an optional
    // message box, then the analysis window, which is closed straight away.
    Script script;
    script.when("TlmOpSv", [&](QWidget* fileWindow) {
        test::PickFile(fileWindow, file);
        Click(fileWindow, "OkFile");
    });
    // The message step sits between the other two, because the script matches only its front step
    // against the active modal window.
    if (message != nullptr) script.when("kestrovaMessage", test::ReadMessage(message));
    script.when("TlmDecd", [](QWidget* analysis) { analysis->close(); });
    // The click returns once every scripted window has come and gone; the Script's destructor
    // fails the test if any step never ran.
    Click(&window, "OpenComd");
}

TEST(ArchiveInTheProgram, KeepsEveryDecodedFileOnce) {
    test::TempCurrentFolder folder;
    folder.addFixture("sample12.txt");
    QByteArray bad = test::ReadAll(folder.file("sample12.txt"));
    bad.replace(3 * 31, 2, "D4");  // both frames of the first group now start even
    test::WriteAll(folder.file("bad.txt"), bad);
    AppState state;
    state.setArchivePath(folder.file("archive.sqlite"));
    TlmCntr window(state);

    OpenThroughTheFileWindow(window, "sample12.txt");
    // The same file is decoded twice; the archive must keep it once.
    OpenThroughTheFileWindow(window, "sample12.txt");
    {
        Script script;
        SeenMessage dataError;
        // No analysis step for bad.txt: a file with a data error gets the error message box and no
        // analysis window.
        script
            .when("TlmOpSv",
                  [&](QWidget* fileWindow) {
                      test::PickFile(fileWindow, "bad.txt");
                      Click(fileWindow, "OkFile");
                  })
            .when("kestrovaMessage", test::ReadMessage(&dataError));
        Click(&window, "OpenComd");
        EXPECT_EQ(dataError.text, "Data Error");
    }
    const std::vector<archive::PassSummary> passes = PassesIn(folder.file("archive.sqlite"));
    // Only the first decode of sample12.txt is stored; neither the repeat nor the bad file adds a
    // pass.
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].fileName, "sample12.txt");
    EXPECT_EQ(passes[0].groupCount, 2);
}

TEST(ArchiveInTheProgram, AnUnusableArchiveIsNamedOnceAndFilesStillDecode) {
    test::TempCurrentFolder folder;
    folder.addFixture("sample12.txt");
    // A file at the archive path whose contents are not an archive.
    const QByteArray notes = "my notes, not an archive\n";
    test::WriteAll(folder.file("notes.sqlite"), notes);
    AppState state;
    state.setArchivePath(folder.file("notes.sqlite"));
    TlmCntr window(state);

    SeenMessage message;
    // The first decode must show one message that names the unusable archive.
    OpenThroughTheFileWindow(window, "sample12.txt", &message);
    EXPECT_EQ(message.title, "kestrova");
    EXPECT_TRUE(message.text.contains("is not a kestrova archive")) << message.text.toStdString();
    EXPECT_TRUE(message.text.contains("goes on without the archive"));
    // No second message: the script would stop at one.
    OpenThroughTheFileWindow(window, "sample12.txt");
    // The unusable file is left exactly as it was written.
    EXPECT_EQ(test::ReadAll(folder.file("notes.sqlite")), notes);
}

// Fills an archive with three passes directly through Archive::Open and addPasses, so the history
// tests start with known data without going through the file window.
class HistoryWindow : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.addFixture("sample12.txt");
        state_.setArchivePath(folder_.file("archive.sqlite"));
        // The sample three times, a day apart, told apart by a comment line each.
        const QByteArray sample = test::ReadAll(folder_.file("sample12.txt"));
        archive::ArchiveOutcome outcome;
        // Opened with the default access, which allows writing, unlike PassesIn.
        auto opened = archive::Archive::Open(folder_.file("archive.sqlite").toStdString(), outcome);
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        std::vector<archive::PassInput> passes;
        for (int day = 0; day < 3; ++day) {
            TelemetryStore store;
            const DecodeResult result = DecodeTelemetryBytes(sample.toStdString(), store);
            // Each pass is a day later than the previous one and gets its own file name. Appending
            // day spaces to the raw text makes the three raw texts differ, and day 2's two
            // trailing spaces give the row later shown as mistyped.
            archive::PassInput pass{kMarch1 + day * 86400,
                                    "pass" + std::to_string(day) + ".txt",
                                    result.rawText + std::string(day, ' '),
                                    {}};
            // One archive record for each decoded group of the pass.
            for (int g = 0; g < store.groupCount(); ++g)
                pass.groups.push_back(archive::RecordOfGroup(store, g));
            passes.push_back(pass);
        }
        std::vector<archive::AddedPass> added;
        ASSERT_TRUE(opened->addPasses(passes, added).ok());
    }

    // Members are built in declaration order, so the temporary folder is already current before
    // state_ is constructed and destroyed after it.
    test::TempCurrentFolder folder_;
    AppState state_;
};

TEST_F(HistoryWindow, OpensFromTheMainWindowsMenu) {
    TlmCntr window(state_);
    QString title;
    {
        Script script;
        script.when("TlmHist", [&](QWidget* history) {
            title = history->windowTitle();
            Click(history, "CloseComd");
        });
        // The Hist action is found under the menu bar and triggered as a menu click would.
        window.menuBar()->findChild<QAction*>("Hist")->trigger();
    }
    EXPECT_EQ(title, "kestrova History");
}

TEST_F(HistoryWindow, ShowsTheChannelAndThePassesWithTheirPoints) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    auto* channel = test::Child<QComboBox>(&history, "Channel");
    // 23 channels are listed; Battery Voltage is the one chosen at start.
    EXPECT_EQ(channel->count(), 23);
    EXPECT_EQ(channel->currentText(), "Battery Voltage [V]");
    EXPECT_EQ(channel->itemText(0), "Spin Period [msec]");
    EXPECT_EQ(channel->itemText(1), "Sun Angle [deg]");

    QTreeWidget* passes = history.passList();
    // The list is newest first: row 0 is the third pass ("3", pass2.txt) with 2 groups, and row 2
    // is the oldest.
    ASSERT_EQ(passes->topLevelItemCount(), 3);
    EXPECT_EQ(passes->topLevelItem(0)->text(0), "3");
    EXPECT_EQ(passes->topLevelItem(0)->text(1), "2026-03-03 00:00 UTC");
    EXPECT_EQ(passes->topLevelItem(0)->text(2), "2");
    EXPECT_EQ(passes->topLevelItem(0)->text(3), "pass2.txt");
    // Pass 3's last line is two spaces: the file's rows that look mistyped are marked.
    EXPECT_FALSE(passes->topLevelItem(0)->icon(3).isNull());
    EXPECT_EQ(passes->topLevelItem(0)->toolTip(3), "1 row looked mistyped");
    EXPECT_TRUE(passes->topLevelItem(2)->icon(3).isNull());
    EXPECT_EQ(passes->topLevelItem(2)->toolTip(3), "");

    // Choosing index 0 switches to Spin Period; point 1 belongs to the oldest pass's group 2.
    history.chooseChannel(0);
    EXPECT_EQ(history.pointText(1),
              "Pass 1: pass0.txt\n2026-03-01 00:00 UTC, group 2\nSpin Period: 19078.0 msec");
    EXPECT_FALSE(history.plot()->picture().isNull());

    // The mouse over the plot names the point drawn there.
    HistoryPlotView* plot = history.plot();
    QPoint onPoint(-1, -1);
    // Scans columns left to right and rows in steps of two, stopping at the first position where
    // pointAt finds a point.
    for (int x = 0; x < plot->width() && onPoint.x() < 0; ++x) {
        for (int y = 0; y < plot->height() && onPoint.x() < 0; y += 2) {
            if (plot->pointAt({x, y}) >= 0) onPoint = {x, y};
        }
    }
    ASSERT_GE(onPoint.x(), 0);
    // The top-left corner holds no point.
    EXPECT_EQ(plot->pointAt({2, 2}), -1);
    QTest::mouseMove(plot, onPoint);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().startsWith("Pass ")) << QToolTip::text().toStdString();

    // A range without passes shows none.
    history.chooseRange(TlmHist::Last30Days);
    EXPECT_EQ(passes->topLevelItemCount(), 0);
}

TEST_F(HistoryWindow, ZoomsAndShowsTheWholeRangeAgain) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    HistoryPlotView* plot = history.plot();
    // The range shown at start, which the whole-range controls must restore.
    const PlotTime from = plot->shownFrom();
    const PlotTime to = plot->shownTo();
    plot->zoomTo(kMarch1 + 3600, kMarch1 + 86400);
    EXPECT_EQ(plot->shownFrom(), kMarch1 + 3600);
    // ZoomComd returns the plot from the zoomed span to the starting range.
    Click(&history, "ZoomComd");
    EXPECT_EQ(plot->shownFrom(), from);
    EXPECT_EQ(plot->shownTo(), to);

    // A drag across the middle of the plot shows that span alone.
    const int y = plot->height() / 2;
    // A left-button drag from a third to half of the width, along the middle row.
    QTest::mousePress(plot, Qt::LeftButton, {}, {plot->width() / 3, y});
    QTest::mouseMove(plot, {plot->width() / 2, y});
    QTest::mouseRelease(plot, Qt::LeftButton, {}, {plot->width() / 2, y});
    EXPECT_GT(plot->shownFrom(), from);
    EXPECT_LT(plot->shownTo(), to);
    const PlotTime dragged = plot->shownTo() - plot->shownFrom();

    // The wheel zooms in further, a double click shows the whole span again.
    QWheelEvent wheel({double(plot->width() / 2), double(y)},
                      plot->mapToGlobal(QPointF(plot->width() / 2, y)), {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &wheel);
    EXPECT_LT(plot->shownTo() - plot->shownFrom(), dragged);
    // A double click restores the full starting range.
    QTest::mouseDClick(plot, Qt::LeftButton, {}, {plot->width() / 2, y});
    EXPECT_EQ(plot->shownFrom(), from);
    EXPECT_EQ(plot->shownTo(), to);
}

TEST_F(HistoryWindow, OpensAPassInTheAnalysisWindow) {
    TlmHist history(state_);
    QString dataFile, report;
    {
        Script script;
        script.when("TlmDecd", [&](QWidget* analysis) {
            dataFile = test::Child<QLabel>(analysis, "TlmFile")->text();
            report = test::Child<QPlainTextEdit>(analysis, "Text1")->toPlainText();
            analysis->close();
        });
        // Row 2 is the oldest pass, pass0.txt.
        history.passList()->setCurrentItem(history.passList()->topLevelItem(2));
        Click(&history, "OpenComd");
    }
    EXPECT_EQ(dataFile, "pass0.txt");
    // The fixture report uses CRLF line ends; the text edit shows them as \n.
    EXPECT_EQ(report, QString::fromLatin1(test::SampleReport()).replace("\r\n", "\n"));
    // Opening a pass loads its two groups into the shared state's store.
    EXPECT_EQ(state_.store.groupCount(), 2);
}

TEST_F(HistoryWindow, SavesThePlotAsPngThroughTheFileWindow) {
    TlmHist history(state_);
    history.show();
    {
        Script script;
        script.when("TlmOpSv", [&](QWidget* fileWindow) {
            // The name is typed without an extension; the file is saved as voltage.png.
            test::TypeName(fileWindow, "voltage");
            Click(fileWindow, "OkFile");
        });
        Click(&history, "SaveComd");
    }
    const QByteArray saved = test::ReadAll(folder_.file("voltage.png"));
    // Checks the standard PNG file signature.
    EXPECT_TRUE(saved.startsWith("\x89PNG\r\n\x1a\n"));
}

}  // namespace
}  // namespace kestrova::ui
