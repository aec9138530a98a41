// The archive in the desktop program: every decoded file kept, passes that cannot go in
// waiting beside it with one message, and the history window.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <QWheelEvent>

#include "TestFiles.h"
#include "UiDriver.h"
#include "ui/parts/HistoryPlotView.h"
#include "ui/state/AppState.h"
#include "ui/windows/TlmCntr.h"
#include "ui/windows/TlmHist.h"

namespace kestrova::ui {
namespace {

using test::Click;
using test::Script;
using test::SeenMessage;

constexpr archive::UnixSeconds kMarch1 = 1772323200;  // 2026-03-01T00:00:00Z

// The passes in the archive at path, oldest first.
std::vector<archive::PassSummary> PassesIn(const QString& path) {
    archive::ArchiveOutcome outcome;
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
    Script script;
    script.when("TlmOpSv", [&](QWidget* fileWindow) {
        test::PickFile(fileWindow, file);
        Click(fileWindow, "OkFile");
    });
    if (message != nullptr) script.when("kestrovaMessage", test::ReadMessage(message));
    script.when("TlmDecd", [](QWidget* analysis) { analysis->close(); });
    Click(&window, "OpenComd");
}

TEST(ArchiveInTheProgram, KeepsEveryDecodedFileOnce) {
    test::TempCurrentFolder folder;
    folder.addFixture("sample12.txt");
    test::WriteAll(folder.file("bad.txt"),
                   QByteArray::fromStdString(kestrova::testing::WithBadFrameOrder(
                       test::ReadAll(folder.file("sample12.txt")).toStdString())));
    AppState state;
    state.setArchivePath(folder.file("archive.sqlite"));
    TlmCntr window(state);

    OpenThroughTheFileWindow(window, "sample12.txt");
    OpenThroughTheFileWindow(window, "sample12.txt");
    {
        Script script;
        SeenMessage dataError;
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
    state.archive().flush();
    const std::vector<archive::PassSummary> passes = PassesIn(folder.file("archive.sqlite"));
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].fileName, "sample12.txt");
    EXPECT_EQ(passes[0].groupCount, 2);
}

TEST(ArchiveInTheProgram, AnUnusableArchiveIsNamedOnceAndFilesStillDecode) {
    test::TempCurrentFolder folder;
    folder.addFixture("sample12.txt");
    const QByteArray notes = "my notes, not an archive\n";
    test::WriteAll(folder.file("notes.sqlite"), notes);
    AppState state;
    state.setArchivePath(folder.file("notes.sqlite"));
    TlmCntr window(state);

    // The message waits until the analysis window is closed.
    OpenThroughTheFileWindow(window, "sample12.txt");
    SeenMessage message;
    {
        Script script;
        script.when("kestrovaMessage", test::ReadMessage(&message));
        state.archive().flush();
    }
    EXPECT_EQ(message.title, "kestrova");
    EXPECT_TRUE(message.text.contains("is not a kestrova archive")) << message.text.toStdString();
    EXPECT_TRUE(message.text.contains("wait beside the archive"));
    // No second message: the script would stop at one.
    OpenThroughTheFileWindow(window, "sample12.txt");
    state.archive().flush();
    EXPECT_EQ(test::ReadAll(folder.file("notes.sqlite")), notes);
    EXPECT_EQ(state.archive().waitingPasses().size(), 2u);
}

TEST(ArchiveInTheProgram, APassThatCannotWaitBesideTheArchiveIsSaidToBeLeftOut) {
    test::TempCurrentFolder folder;
    folder.addFixture("sample12.txt");
    // A file where the folder of waiting passes would be.
    test::WriteAll(folder.file("archive.sqlite.waiting"), "not a folder\n");
    AppState state;
    state.setArchivePath(folder.file("archive.sqlite"));
    TlmCntr window(state);

    SeenMessage message;
    OpenThroughTheFileWindow(window, "sample12.txt", &message);
    EXPECT_EQ(message.title, "kestrova");
    EXPECT_TRUE(message.text.startsWith("sample12.txt could not be kept for the archive"))
        << message.text.toStdString();
    EXPECT_TRUE(message.text.contains("It is not in the archive."));
    state.archive().flush();
    EXPECT_TRUE(PassesIn(folder.file("archive.sqlite")).empty());
}

// Holds the write lock of the archive at path, as kestrova-cli archive add does while it
// imports, until released or destroyed.
class LockHolder {
public:
    explicit LockHolder(const QString& path) {
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~LockHolder() { release(); }
    void release() {
        if (db_ == nullptr) return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

TEST(ArchiveInTheProgram, ALockedArchiveKeepsThePassesWaitingUntilItIsFreeEvenAcrossRuns) {
    test::TempCurrentFolder folder;
    folder.addFixture("sample12.txt");
    const QByteArray sample = test::ReadAll(folder.file("sample12.txt"));
    test::WriteAll(folder.file("first-group.txt"), sample.left(6 * 31));
    const QString path = folder.file("archive.sqlite");
    {
        archive::ArchiveOutcome outcome;
        ASSERT_NE(archive::Archive::Open(path.toStdString(), outcome), nullptr) << outcome.message;
    }
    LockHolder lock(path);
    {
        AppState state;
        state.setArchivePath(path);
        TlmCntr window(state);
        OpenThroughTheFileWindow(window, "sample12.txt");
        SeenMessage message;
        {
            Script script;
            script.when("kestrovaMessage", test::ReadMessage(&message));
            state.archive().flush();
        }
        EXPECT_TRUE(message.text.contains("wait beside the archive")) << message.text.toStdString();

        // Told once: the next pass waits without a word.
        OpenThroughTheFileWindow(window, "first-group.txt");
        state.archive().flush();
        TlmHist history(state);
        QTreeWidget* passes = history.passList();
        ASSERT_EQ(passes->topLevelItemCount(), 2);
        EXPECT_EQ(passes->topLevelItem(0)->text(0), "waiting");
        EXPECT_EQ(passes->topLevelItem(0)->text(2), "1");
        EXPECT_EQ(passes->topLevelItem(0)->text(3), "first-group.txt");
        EXPECT_EQ(passes->topLevelItem(1)->text(3), "sample12.txt");
        EXPECT_EQ(test::Child<QLabel>(&history, "Summary")->text(),
                  "0 passes, 0 values; 2 waiting for the archive");
    }
    EXPECT_TRUE(PassesIn(path).empty());

    // The program ended while the lock was held; the next run puts the passes in, once.
    lock.release();
    AppState state;
    state.setArchivePath(path);
    state.archive().retryWaiting();
    state.archive().flush();
    const std::vector<archive::PassSummary> passes = PassesIn(path);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].fileName, "sample12.txt");
    EXPECT_EQ(passes[1].fileName, "first-group.txt");
    EXPECT_TRUE(state.archive().waitingPasses().empty());
}

class HistoryWindow : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.addFixture("sample12.txt");
        state_.setArchivePath(folder_.file("archive.sqlite"));
        // The sample three times, a day apart, told apart by the last byte of the file,
        // which no channel reads.
        const QByteArray sample = test::ReadAll(folder_.file("sample12.txt"));
        archive::ArchiveOutcome outcome;
        auto opened = archive::Archive::Open(folder_.file("archive.sqlite").toStdString(), outcome);
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        std::vector<archive::PassInput> passes;
        for (int day = 0; day < 3; ++day) {
            std::string bytes = sample.toStdString();
            const std::size_t last = bytes.rfind("00");
            bytes[last + 1] = static_cast<char>('0' + day);
            // The third pass ends in a space too many: a row that looks mistyped.
            if (day == 2) bytes.insert(last + 2, " ");
            TelemetryStore store;
            const DecodeResult result = DecodeTelemetryBytes(bytes, store);
            archive::PassInput pass{
                kMarch1 + day * 86400, "pass" + std::to_string(day) + ".txt", result.rawText, {}};
            for (int g = 0; g < store.groupCount(); ++g)
                pass.groups.push_back(archive::RecordOfGroup(store, g));
            passes.push_back(pass);
        }
        std::vector<archive::AddedPass> added;
        ASSERT_TRUE(opened->addPasses(passes, added).ok());
    }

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
        window.menuBar()->findChild<QAction*>("Hist")->trigger();
    }
    EXPECT_EQ(title, "kestrova History");
}

TEST_F(HistoryWindow, ShowsTheChannelAndThePassesWithTheirPoints) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    auto* channel = test::Child<QComboBox>(&history, "Channel");
    EXPECT_EQ(channel->count(), 23);
    EXPECT_EQ(channel->currentText(), "Battery Voltage [V]");
    EXPECT_EQ(channel->itemText(0), "Spin Period [msec]");
    EXPECT_EQ(channel->itemText(1), "Sun Angle [deg]");

    QTreeWidget* passes = history.passList();
    ASSERT_EQ(passes->topLevelItemCount(), 3);
    EXPECT_EQ(passes->topLevelItem(0)->text(0), "3");
    EXPECT_EQ(passes->topLevelItem(0)->text(1), "2026-03-03 00:00 UTC");
    EXPECT_EQ(passes->topLevelItem(0)->text(2), "2");
    EXPECT_EQ(passes->topLevelItem(0)->text(3), "pass2.txt");
    // Pass 3's last line ends in a space: the file's rows that look mistyped are marked.
    EXPECT_FALSE(passes->topLevelItem(0)->icon(3).isNull());
    EXPECT_EQ(passes->topLevelItem(0)->toolTip(3), "1 row looked mistyped");
    EXPECT_TRUE(passes->topLevelItem(2)->icon(3).isNull());
    EXPECT_EQ(passes->topLevelItem(2)->toolTip(3), "");

    history.chooseChannel(0);
    EXPECT_EQ(history.pointText(1),
              "Pass 1: pass0.txt\n2026-03-01 00:00 UTC, group 2\nSpin Period: 19078.0 msec");
    EXPECT_FALSE(history.plot()->picture().isNull());

    // The mouse over the plot names the point drawn there.
    HistoryPlotView* plot = history.plot();
    QPoint onPoint(-1, -1);
    for (int x = 0; x < plot->width() && onPoint.x() < 0; ++x) {
        for (int y = 0; y < plot->height() && onPoint.x() < 0; y += 2) {
            if (!plot->tipAt({x, y}).isEmpty()) onPoint = {x, y};
        }
    }
    ASSERT_GE(onPoint.x(), 0);
    EXPECT_TRUE(plot->tipAt({2, 2}).isEmpty());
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
    const PlotTime from = plot->shownFrom();
    const PlotTime to = plot->shownTo();
    plot->zoomTo(kMarch1 + 3600, kMarch1 + 86400);
    EXPECT_EQ(plot->shownFrom(), kMarch1 + 3600);
    Click(&history, "ZoomComd");
    EXPECT_EQ(plot->shownFrom(), from);
    EXPECT_EQ(plot->shownTo(), to);

    // A drag across the middle of the plot shows that span alone.
    const int y = plot->height() / 2;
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
        history.passList()->setCurrentItem(history.passList()->topLevelItem(2));
        Click(&history, "OpenComd");
    }
    EXPECT_EQ(dataFile, "pass0.txt");
    EXPECT_EQ(report, QString::fromLatin1(test::SampleReport()).replace("\r\n", "\n"));
    EXPECT_EQ(state_.store.groupCount(), 2);
}

// A pass from the archive takes the data file's road: the decode shows its progress window
// under the busy pointer, as for a picked file.
TEST_F(HistoryWindow, OpensAPassWithTheProgressWindowOfTheDataFileRoad) {
    TlmHist history(state_);
    test::ProgressWatch progress;
    {
        Script script;
        script.when("TlmDecd", [](QWidget* analysis) { analysis->close(); });
        history.passList()->setCurrentItem(history.passList()->topLevelItem(2));
        Click(&history, "OpenComd");
    }
    EXPECT_EQ(progress.percents, QStringList({"50 %", "100 %"}));
    EXPECT_EQ(progress.busy, QList<bool>({true, true}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(HistoryWindow, SavesThePlotAsPngThroughTheFileWindow) {
    TlmHist history(state_);
    history.show();
    {
        Script script;
        script.when("TlmOpSv", [&](QWidget* fileWindow) {
            test::TypeName(fileWindow, "voltage");
            Click(fileWindow, "OkFile");
        });
        Click(&history, "SaveComd");
    }
    const QByteArray saved = test::ReadAll(folder_.file("voltage.png"));
    EXPECT_TRUE(saved.startsWith("\x89PNG\r\n\x1a\n"));
}

TEST_F(HistoryWindow, AsksBeforeReplacingTheFileTheNameBecomes) {
    TlmHist history(state_);
    history.show();
    const QByteArray precious = "PRECIOUS\n";
    test::WriteAll(folder_.file("plot.png"), precious);
    const auto saveAs = [](const QString& name) {
        return [name](QWidget* fileWindow) {
            test::TypeName(fileWindow, name);
            Click(fileWindow, "OkFile");
        };
    };
    QString question;
    {
        // No keeps the file and the file window; Cancel then saves nothing.
        Script script;
        script.when("TlmOpSv", saveAs("plot"))
            .when("TlmMsge",
                  [&](QWidget* window) {
                      question = test::Child<QLabel>(window, "Label1")->text();
                      Click(window, "Command2");
                  })
            .when("TlmOpSv", [](QWidget* fileWindow) { Click(fileWindow, "NoFile"); });
        Click(&history, "SaveComd");
    }
    EXPECT_EQ(question, "Over write ?");
    EXPECT_EQ(test::ReadAll(folder_.file("plot.png")), precious);
    {
        Script script;
        script.when("TlmOpSv", saveAs("plot")).when("TlmMsge", [](QWidget* window) {
            Click(window, "Command1");
        });
        Click(&history, "SaveComd");
    }
    EXPECT_TRUE(test::ReadAll(folder_.file("plot.png")).startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_FALSE(QFile::exists(folder_.file("plot.png.png")));
}

TEST_F(HistoryWindow, RemovesAPassAfterAsking) {
    TlmHist history(state_);
    QTreeWidget* list = history.passList();
    const auto removeNewest = [&](bool yes) {
        QString question;
        Script script;
        script.when("TlmMsgr", [&](QWidget* window) {
            question = test::Child<QLabel>(window, "Label1")->text();
            EXPECT_EQ(window->windowTitle(), "kestrova");
            Click(window, yes ? "Command1" : "Command2");
        });
        list->setCurrentItem(list->topLevelItem(0));
        Click(&history, "RemoveComd");
        return question;
    };
    EXPECT_EQ(removeNewest(false), "Remove pass 3 ?");
    EXPECT_EQ(PassesIn(folder_.file("archive.sqlite")).size(), 3u);
    EXPECT_EQ(removeNewest(true), "Remove pass 3 ?");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "2");
    const std::vector<archive::PassSummary> passes = PassesIn(folder_.file("archive.sqlite"));
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[1].fileName, "pass1.txt");
}

}  // namespace
}  // namespace kestrova::ui
