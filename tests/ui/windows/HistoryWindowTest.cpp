// The archive in the desktop program: every decoded file kept, passes that cannot go in
// waiting beside it with one message, and the history window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <QWheelEvent>

#include "ArchiveWindowTest.h"
#include "ChildProcess.h"
#include "DecodedPass.h"
#include "SqliteFile.h"
#include "TestFiles.h"
#include "TestTimes.h"
#include "UiDriver.h"
#include "archive/ArchiveChannels.h"
#include "ui/parts/DayEdit.h"
#include "ui/parts/HistoryPlotView.h"
#include "ui/state/AppState.h"

namespace kestrova::ui {
namespace {

using test::Click;
using test::Script;
using test::SeenMessage;

using testing::kMarch1;

// The text of a cell of the pass list.
QString Cell(const QTreeView* list, int row, int column, int role = Qt::DisplayRole) {
    return list->model()->index(row, column).data(role).toString();
}

int Rows(const QTreeView* list) {
    return list->model()->rowCount();
}

void Select(QTreeView* list, int row) {
    list->setCurrentIndex(list->model()->index(row, 0));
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
    // The archive's write lock held, as kestrova-cli archive add holds it while it imports.
    testing::SqliteFile lock(path.toStdString());
    lock.run("BEGIN IMMEDIATE");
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
        QTreeView* passes = history.passList();
        ASSERT_EQ(Rows(passes), 2);
        EXPECT_EQ(Cell(passes, 0, 0), "waiting");
        EXPECT_EQ(Cell(passes, 0, 2), "1");
        EXPECT_EQ(Cell(passes, 0, 3), "first-group.txt");
        EXPECT_EQ(Cell(passes, 1, 3), "sample12.txt");
        EXPECT_EQ(test::Child<QLabel>(&history, "Summary")->text(),
                  "0 passes, 0 values; 2 waiting for the archive");
    }
    EXPECT_TRUE(PassesIn(path).empty());

    // The program ended while the lock was held; the next run puts the passes in, once.
    lock.run("COMMIT");
    lock.close();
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

class HistoryWindow : public ArchiveWindowTest {
protected:
    // The sample three times, a day apart, told apart by the last byte of the file, which
    // no channel reads. The third pass ends in a space too many: a row that looks mistyped.
    // On the second day the sun sensor saw no sun in the second group.
    void SetUp() override {
        ArchiveWindowTest::SetUp();
        state_.setArchivePath(archive_);
        const std::string sample = test::ReadAll(folder_.file("sample12.txt")).toStdString();
        std::vector<archive::PassInput> passes;
        for (int day = 0; day < 3; ++day) {
            std::string bytes = sample;
            const std::size_t last = bytes.rfind("00");
            bytes[last + 1] = static_cast<char>('0' + day);
            if (day == 2) bytes.insert(last + 2, " ");
            // The sun sensor's byte: line 11, fifth byte.
            if (day == 1) bytes.replace(10 * 31 + 4 * 3, 2, "00");
            passes.push_back(kestrova::testing::DecodedPass(
                kMarch1 + day * 86400, "pass" + std::to_string(day) + ".txt", bytes));
        }
        add(passes);
    }

    void add(const std::vector<archive::PassInput>& passes) const {
        archive::ArchiveOutcome outcome;
        auto opened = archive::Archive::Open(archive_.toStdString(), outcome);
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        std::vector<archive::AddedPass> added;
        ASSERT_TRUE(opened->addPasses(passes, added).ok());
    }

    AppState state_;
};

TEST_F(HistoryWindow, OpensFromTheMainWindowsMenuOnceBesideIt) {
    TlmCntr window(state_);
    window.show();
    QAction* menuItem = window.menuBar()->findChild<QAction*>("Hist");
    menuItem->trigger();
    menuItem->trigger();
    const QList<TlmHist*> open = window.findChildren<TlmHist*>();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.front()->windowTitle(), "kestrova History");
    EXPECT_TRUE(open.front()->isVisible());
    EXPECT_FALSE(open.front()->isModal());
    Click(open.front(), "CloseComd");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<TlmHist*>().isEmpty());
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

    QTreeView* passes = history.passList();
    ASSERT_EQ(Rows(passes), 3);
    EXPECT_EQ(Cell(passes, 0, 0), "3");
    EXPECT_EQ(Cell(passes, 0, 1), "2026-03-03 00:00 UTC");
    EXPECT_EQ(Cell(passes, 0, 2), "2");
    EXPECT_EQ(Cell(passes, 0, 3), "pass2.txt");
    // Pass 3's last line ends in a space: the file's rows that look mistyped are marked.
    EXPECT_FALSE(passes->model()->index(0, 3).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(Cell(passes, 0, 3, Qt::ToolTipRole), "1 row looked mistyped");
    EXPECT_TRUE(passes->model()->index(2, 3).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(Cell(passes, 2, 3, Qt::ToolTipRole), "");

    history.chooseChannel(0);
    EXPECT_EQ(history.pointsText(kMarch1, kMarch1, kMarch1).toStdString(),
              "Pass 1: pass0.txt\n2026-03-01 00:00 UTC, group 1\nSpin Period: 25274.0 msec");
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
    EXPECT_EQ(Rows(passes), 0);
    EXPECT_TRUE(history.plot()->emptyText().startsWith("No passes in this range."));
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
        Select(history.passList(), 2);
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
        Select(history.passList(), 2);
        Click(&history, "OpenComd");
    }
    EXPECT_EQ(progress.percents, QStringList({"50 %", "100 %"}));
    EXPECT_EQ(progress.busy, QList<bool>({true, true}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A PNG is drawn anew at the size chosen, twice the plot's at first, not grabbed from the
// screen.
TEST_F(HistoryWindow, SavesThePlotAsPngOfTheSizeChosen) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    const QSize shown = history.plot()->size();
    const auto saveAs = [&](const QString& name, std::optional<QSize> size) {
        Script script;
        script
            .when("TlmOpSv",
                  [&](QWidget* fileWindow) {
                      test::TypeName(fileWindow, name);
                      Click(fileWindow, "OkFile");
                  })
            .when("PictureSize", [&](QWidget* question) {
                auto* width = test::Child<QSpinBox>(question, "Width");
                auto* height = test::Child<QSpinBox>(question, "Height");
                EXPECT_EQ(QSize(width->value(), height->value()), shown * 2);
                if (size) {
                    width->setValue(size->width());
                    height->setValue(size->height());
                }
                Click(question, "Command1");
            });
        Click(&history, "SaveComd");
    };
    saveAs("voltage", std::nullopt);
    const QByteArray saved = test::ReadAll(folder_.file("voltage.png"));
    EXPECT_TRUE(saved.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(QImage::fromData(saved).size(), shown * 2);
    saveAs("poster", QSize(3000, 1200));
    EXPECT_EQ(QImage(folder_.file("poster.png")).size(), QSize(3000, 1200));
}

// An SVG keeps the plot as lines and text.
TEST_F(HistoryWindow, SavesThePlotAsSvgOfLinesAndText) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    {
        Script script;
        script.when("TlmOpSv", [&](QWidget* fileWindow) {
            test::TypeName(fileWindow, "voltage.svg");
            Click(fileWindow, "OkFile");
        });
        Click(&history, "SaveComd");
    }
    const QByteArray svg = test::ReadAll(folder_.file("voltage.svg"));
    EXPECT_TRUE(svg.startsWith("<?xml")) << svg.left(100).toStdString();
    EXPECT_TRUE(svg.contains("<polyline") || svg.contains("<path"));
    EXPECT_TRUE(svg.contains(">KS-41 — Battery Voltage [V] — 2026-03-01 to 2026-03-03<"));
    EXPECT_FALSE(svg.contains("<image"));
}

// Print draws the plot anew on a landscape page, vector, and leaves the printer as it was.
TEST_F(HistoryWindow, PrintsTheDrawingOnALandscapePageAsLines) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    QPrinter& printer = state_.printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder_.file("history.pdf"));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPageLayout::Orientation offered = QPageLayout::Portrait;
    {
        Script script;
        script.when("printDialog", [&](QWidget* window) {
            offered = printer.pageLayout().orientation();
            static_cast<QPrintDialog*>(window)->accept();
        });
        Click(&history, "PrntComd");
    }
    EXPECT_EQ(offered, QPageLayout::Landscape);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    const QByteArray pdf = test::ReadAll(folder_.file("history.pdf"));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // The page is wider than high, and holds no picture: the plot is lines and text.
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
            .match(QString::fromLatin1(pdf));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble());
    EXPECT_FALSE(pdf.contains("/Subtype /Image"));
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), 1);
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
        script.when("TlmOpSv", saveAs("plot"))
            .when("TlmMsge", [](QWidget* window) { Click(window, "Command1"); })
            .when("PictureSize", [](QWidget* window) { Click(window, "Command1"); });
        Click(&history, "SaveComd");
    }
    EXPECT_TRUE(test::ReadAll(folder_.file("plot.png")).startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_FALSE(QFile::exists(folder_.file("plot.png.png")));
}

TEST_F(HistoryWindow, RemovesAPassAfterAsking) {
    TlmHist history(state_);
    QTreeView* list = history.passList();
    const auto removeNewest = [&](bool yes) {
        QString question;
        Script script;
        script.when("TlmMsgr", [&](QWidget* window) {
            question = test::Child<QLabel>(window, "Label1")->text();
            EXPECT_EQ(window->windowTitle(), "kestrova");
            Click(window, yes ? "Command1" : "Command2");
        });
        Select(list, 0);
        Click(&history, "RemoveComd");
        return question;
    };
    EXPECT_EQ(removeNewest(false), "Remove pass 3 (pass2.txt, 2026-03-03 00:00 UTC) ?");
    EXPECT_EQ(PassesIn(archive_).size(), 3u);
    EXPECT_EQ(removeNewest(true), "Remove pass 3 (pass2.txt, 2026-03-03 00:00 UTC) ?");
    ASSERT_EQ(Rows(list), 2);
    EXPECT_EQ(Cell(list, 0, 0), "2");
    const std::vector<archive::PassSummary> passes = PassesIn(archive_);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[1].fileName, "pass1.txt");
}

TEST_F(HistoryWindow, FromAndToNameTheDaysOnScreenAndTheListAndCountsFollowAZoom) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    auto* from = test::Child<DayEdit>(&history, "From");
    auto* to = test::Child<DayEdit>(&history, "To");
    auto* summary = test::Child<QLabel>(&history, "Summary");
    // All: the days of the first and the last pass.
    EXPECT_EQ(from->date(), QDate(2026, 3, 1));
    EXPECT_EQ(to->date(), QDate(2026, 3, 3));
    EXPECT_EQ(summary->text(), "3 passes, 6 values");

    // A zoom onto the second day shows its pass alone, in the boxes, the list and the count.
    history.plot()->zoomTo(kMarch1 + 86400, kMarch1 + 86400 + 3600);
    EXPECT_EQ(from->date(), QDate(2026, 3, 2));
    EXPECT_EQ(to->date(), QDate(2026, 3, 2));
    ASSERT_EQ(Rows(history.passList()), 1);
    EXPECT_EQ(Cell(history.passList(), 0, 3), "pass1.txt");
    EXPECT_EQ(summary->text(), "1 pass, 2 values");
    Click(&history, "ZoomComd");
    EXPECT_EQ(Rows(history.passList()), 3);

    // The last year: from a year ago to today.
    history.chooseRange(TlmHist::LastYear);
    const QDate today = QDateTime::currentDateTimeUtc().date();
    EXPECT_EQ(to->date(), today);
    EXPECT_EQ(from->date(), today.addDays(-365));
    EXPECT_FALSE(from->isEnabled());
}

TEST_F(HistoryWindow, SaysWhatIsLeftOutAndWhy) {
    TlmHist history(state_);
    history.chooseChannel(kSunSlot);
    EXPECT_EQ(test::Child<QLabel>(&history, "Summary")->text(),
              "3 passes, 5 values; 1 Sun Angle value left out: the sun sensor saw no sun");
    history.chooseAgainst(kSunSlot, kBatteryVoltageSlot);
    EXPECT_EQ(test::Child<QLabel>(&history, "Summary")->text(),
              "3 passes, 5 pairs; 1 group left out: the sun sensor saw no sun");
}

TEST_F(HistoryWindow, SaysThatAPassReplacedAnEarlierVersionOfItsFile) {
    // A file of one group, then grown to two: the first decode stays as a revision.
    std::string bytes = test::ReadAll(folder_.file("sample12.txt")).toStdString();
    bytes.replace(bytes.find("8D 8D"), 5, "8D 8E");
    const std::string path = folder_.file("grown.txt").toStdString();
    const archive::UnixSeconds day5 = kMarch1 + 5 * 86400;
    add({kestrova::testing::DecodedPass(day5, "grown.txt", bytes.substr(0, 6 * 31), path)});
    add({kestrova::testing::DecodedPass(day5, "grown.txt", bytes, path)});

    TlmHist history(state_);
    ASSERT_EQ(Rows(history.passList()), 4);
    const int grown = 0;  // the newest, first
    ASSERT_EQ(Cell(history.passList(), grown, 3), "grown.txt");
    EXPECT_EQ(Cell(history.passList(), grown, 2), "2");
    for (int column = 0; column < 4; ++column) {
        EXPECT_TRUE(Cell(history.passList(), grown, column, Qt::ToolTipRole)
                        .contains("replaced an earlier version of its file, pass 4, which is "
                                  "kept: kestrova-cli archive restore 4 brings it back"))
            << column;
    }
    EXPECT_EQ(Cell(history.passList(), 1, 3, Qt::ToolTipRole), "1 row looked mistyped");
    EXPECT_EQ(Cell(history.passList(), 2, 0, Qt::ToolTipRole), "");
}

TEST_F(HistoryWindow, ShowsTheRestOfADamagedArchiveAndNamesThePassItLeftOut) {
    testing::SqliteFile(archive_.toStdString())
        .run("UPDATE channel_values SET vals = x'00ffffffff' WHERE pass_id = 2");

    TlmHist history(state_);
    EXPECT_TRUE(history.plot()->hasValues());
    const QString summary = test::Child<QLabel>(&history, "Summary")->text();
    EXPECT_TRUE(summary.startsWith("3 passes, 4 values; damaged, left out: pass 2 ("))
        << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(", pass1.txt)")) << summary.toStdString();
}

TEST_F(HistoryWindow, PlotsSeveralChannelsAndNamesEachInTheTooltip) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    history.chooseChannels({kBatteryVoltageSlot, kSpinSlot});
    EXPECT_EQ(test::Child<QComboBox>(&history, "Channel2")->currentText(), "Spin Period [msec]");
    EXPECT_EQ(test::Child<QLabel>(&history, "Summary")->text(), "3 passes, 12 values");
    const QString text = history.pointsText(kMarch1, kMarch1, kMarch1);
    EXPECT_TRUE(text.startsWith("Pass 1: pass0.txt\n2026-03-01 00:00 UTC, group 1\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nBattery Voltage: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\nSpin Period: 25274.0 msec")) << text.toStdString();

    // Against a channel, the first channel alone is plotted, a point a group.
    history.chooseAgainst(kBatteryVoltageSlot, kSpinSlot);
    EXPECT_EQ(test::Child<QLabel>(&history, "Summary")->text(), "3 passes, 6 pairs");
    EXPECT_FALSE(test::Child<QComboBox>(&history, "Channel2")->isEnabled());
    EXPECT_TRUE(test::Child<QPushButton>(&history, "ZoomComd")->isEnabled());
}

TEST_F(HistoryWindow, RemembersTheChoicesForTheNextOpening) {
    {
        TlmHist history(state_);
        history.chooseChannels({kSpinSlot, kBatteryVoltageSlot});
        history.chooseRange(TlmHist::LastYear);
        test::Child<QCheckBox>(&history, "PanelPerChannel")->click();
    }
    TlmHist again(state_);
    EXPECT_EQ(test::Child<QComboBox>(&again, "Channel")->currentText(), "Spin Period [msec]");
    EXPECT_EQ(test::Child<QComboBox>(&again, "Channel2")->currentText(), "Battery Voltage [V]");
    EXPECT_EQ(test::Child<QComboBox>(&again, "Range")->currentIndex(), TlmHist::LastYear);
    // A panel per channel, as chosen last time: the two currents, of one unit, get two.
    EXPECT_TRUE(test::Child<QCheckBox>(&again, "PanelPerChannel")->isChecked());
    again.resize(900, 600);
    again.show();
    again.chooseRange(TlmHist::All);
    constexpr int kSolarCurrent = 2;
    constexpr int kBatteryCurrent = 3;
    again.chooseChannels({kSolarCurrent, kBatteryCurrent});
    EXPECT_EQ(again.plot()->frame().panels.size(), 2u);
}

TEST_F(HistoryWindow, SavesWhatIsOnScreenAsCsvByTheNamesExtension) {
    TlmHist history(state_);
    history.show();
    history.chooseChannels({kBatteryVoltageSlot, kSpinSlot});
    history.plot()->zoomTo(kMarch1 + 86400, kMarch1 + 86400 + 3600);
    {
        Script script;
        script.when("TlmOpSv", [&](QWidget* fileWindow) {
            test::TypeName(fileWindow, "values.csv");
            Click(fileWindow, "OkFile");
        });
        Click(&history, "SaveComd");
    }
    const QList<QByteArray> rows = test::ReadAll(folder_.file("values.csv")).split('\n');
    ASSERT_EQ(rows.size(), 4);  // the header, the second day's two groups, the last line end
    EXPECT_EQ(rows[0], "time,pass,file,group,battery_voltage_V,spin_period_msec\r");
    EXPECT_TRUE(rows[1].startsWith("2026-03-02T00:00:00Z,2,pass1.txt,1,")) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].endsWith(",19078\r")) << rows[2].toStdString();
}

// The window and kestrova-cli history read one history: what Save writes for the span on
// screen is what the command line writes for that span, against time and against a channel.
TEST_F(HistoryWindow, SavesTheSameCsvAsTheCommandLineForTheSpanOnScreen) {
    TlmHist history(state_);
    history.show();
    const auto key = [](int channel) {
        return QString::fromStdString(
            archive::ArchiveChannels()[static_cast<std::size_t>(channel)].key);
    };
    const struct {
        const char* name;
        std::vector<int> channels;
        int against;
        QStringList args;
    } cases[] = {
        {"against time",
         {kSunSlot, kBatteryVoltageSlot},
         -1,
         {key(kSunSlot), key(kBatteryVoltageSlot)}},
        {"against a channel",
         {kSunSlot},
         kBatteryVoltageSlot,
         {key(kSunSlot), "--against", key(kBatteryVoltageSlot)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.against < 0) {
            history.chooseChannels(c.channels);
        } else {
            history.chooseAgainst(c.channels.front(), c.against);
        }
        // From the middle of the first day to the end of the second.
        history.plot()->zoomTo(kMarch1 - 43200, kMarch1 + 2 * 86400 - 1);
        QFile::remove(folder_.file("window.csv"));
        {
            Script script;
            script.when("TlmOpSv", [&](QWidget* fileWindow) {
                test::TypeName(fileWindow, "window.csv");
                Click(fileWindow, "OkFile");
            });
            Click(&history, "SaveComd");
        }
        const auto iso = [](PlotTime time) { return QString::fromStdString(FormatIsoTime(time)); };
        QProcess cli;
        cli.start(KESTROVA_CLI, QStringList{"history", "--archive", archive_}
                                    << c.args
                                    << QStringList{"--from", iso(history.plot()->shownFrom()),
                                                   "--to", iso(history.plot()->shownTo()), "-"});
        ASSERT_TRUE(cli.waitForFinished(20000));
        const QByteArray expected = cli.readAllStandardOutput();
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        EXPECT_EQ(test::ReadAll(folder_.file("window.csv")), expected);
        EXPECT_GT(expected.count('\n'), 2);
    }
}

TEST_F(HistoryWindow, ACsvThatCannotBeWrittenIsToldAndKeepsWhatWasThere) {
    TlmHist history(state_);
    history.show();
    // A folder of that name, with a file in it, stands where the table would go.
    ASSERT_TRUE(QDir(folder_.path()).mkdir("values.csv"));
    test::WriteAll(folder_.file("values.csv/kept"), "kept");
    SeenMessage failure;
    {
        Script script;
        script
            .when("TlmOpSv",
                  [&](QWidget* fileWindow) {
                      test::TypeName(fileWindow, "values.csv");
                      Click(fileWindow, "OkFile");
                  })
            .when("TlmMsge", [](QWidget* question) { Click(question, "Command1"); })
            .when("kestrovaMessage", test::ReadMessage(&failure));
        Click(&history, "SaveComd");
    }
    EXPECT_EQ(failure.title, "kestrova");
    EXPECT_TRUE(
        failure.text.startsWith("The file " + folder_.file("values.csv") + " could not be saved: "))
        << failure.text.toStdString();
    EXPECT_EQ(test::ReadAll(folder_.file("values.csv/kept")), "kept");
}

// Typing one end of the range past the other moves the other to that day and no further:
// the range is what was typed, and its passes show.
TEST_F(HistoryWindow, ADayTypedPastTheOtherEndMovesItAndNeverWidensTheRange) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    history.chooseRange(TlmHist::FromTo);
    auto* from = test::Child<DayEdit>(&history, "From");
    auto* to = test::Child<DayEdit>(&history, "To");
    auto* summary = test::Child<QLabel>(&history, "Summary");
    const auto type = [](DayEdit* box, const QString& digits) {
        box->setFocus();
        box->findChild<QLineEdit*>()->deselect();
        box->findChild<QLineEdit*>()->setCursorPosition(0);
        QTest::keyClicks(box, digits);
        QTest::keyClick(box, Qt::Key_Tab);
    };
    type(from, "20260201");
    type(to, "20260215");
    ASSERT_EQ(Rows(history.passList()), 0);
    const struct {
        const char* name;
        DayEdit* box;
        const char* typed;
        QDate from, to;
        const char* summary;
    } cases[] = {
        {"From after To", from, "20260302", {2026, 3, 2}, {2026, 3, 2}, "1 pass, 2 values"},
        {"To after From", to, "20260303", {2026, 3, 2}, {2026, 3, 3}, "2 passes, 4 values"},
        {"To before From", to, "20260301", {2026, 3, 1}, {2026, 3, 1}, "1 pass, 2 values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        type(c.box, c.typed);
        EXPECT_EQ(from->date(), c.from);
        EXPECT_EQ(to->date(), c.to);
        EXPECT_EQ(summary->text(), c.summary);
        EXPECT_FALSE(history.plot()->emptyText().startsWith("No passes"));
    }
}

// The span on screen is the user's: changing the channels, switching to a channel and back
// to time, removing a pass and a pass decoded meanwhile leave it where it is.
TEST_F(HistoryWindow, TheSpanOnScreenStaysAcrossChannelsAgainstRemovalsAndNewPasses) {
    TlmCntr window(state_);
    window.show();
    window.menuBar()->findChild<QAction*>("Hist")->trigger();
    auto* history = window.findChild<TlmHist*>();
    ASSERT_NE(history, nullptr);
    // Not modal: the main window goes on taking files.
    EXPECT_TRUE(history->isVisible());
    EXPECT_FALSE(history->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    HistoryPlotView* plot = history->plot();
    const PlotTime from = kMarch1 + 86400 - 3600;
    const PlotTime to = kMarch1 + 2 * 86400;
    plot->zoomTo(from, to);
    const auto stays = [&](const char* after) {
        EXPECT_EQ(plot->shownFrom(), from) << after;
        EXPECT_EQ(plot->shownTo(), to) << after;
    };
    history->chooseChannels({kSpinSlot, kBatteryVoltageSlot});
    stays("another channel");
    history->chooseAgainst(kSpinSlot, kBatteryVoltageSlot);
    history->chooseChannels({kSpinSlot});
    stays("against a channel and back to time");

    // The newest pass goes; the list keeps the row, now the pass before.
    ASSERT_EQ(Rows(history->passList()), 2);
    Select(history->passList(), 0);
    {
        Script script;
        script.when("TlmMsgr", [](QWidget* question) { Click(question, "Command1"); });
        Click(history, "RemoveComd");
    }
    stays("a removal");
    ASSERT_EQ(Rows(history->passList()), 1);
    EXPECT_EQ(history->passList()->currentIndex().row(), 0);

    // A file decoded meanwhile comes into the list at once, the span staying.
    QByteArray other = test::ReadAll(folder_.file("sample12.txt"));
    other[other.lastIndexOf("00") + 1] = '7';
    test::WriteAll(folder_.file("other.txt"), other);
    OpenThroughTheFileWindow(window, "other.txt");
    state_.archive().flush();
    QCoreApplication::processEvents();
    stays("a new pass");
    Click(history, "ZoomComd");
    EXPECT_EQ(Rows(history->passList()), 3);
    EXPECT_EQ(Cell(history->passList(), 0, 3), "other.txt");
}

// Panning with the keys, the middle button and Shift, stepping back with Backspace, and
// Escape ending a drag without closing the window.
TEST_F(HistoryWindow, PansStepsBackAndCancelsADragWithEscape) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    HistoryPlotView* plot = history.plot();
    plot->zoomTo(kMarch1 + 86400, kMarch1 + 86400 + 7200);
    const PlotTime zoomedFrom = plot->shownFrom();
    const PlotTime span = plot->shownTo() - plot->shownFrom();
    plot->setFocus();
    QTest::keyClick(plot, Qt::Key_Right);
    EXPECT_EQ(plot->shownFrom(), zoomedFrom + span / 10);
    EXPECT_EQ(plot->shownTo() - plot->shownFrom(), span);
    QTest::keyClick(plot, Qt::Key_Left);
    QTest::keyClick(plot, Qt::Key_Left);
    EXPECT_EQ(plot->shownFrom(), zoomedFrom - span / 10);

    const int y = plot->height() / 2;
    const int x = plot->width() / 2;
    for (const auto& [button, modifiers] :
         {std::pair{Qt::MiddleButton, Qt::KeyboardModifiers()},
          std::pair{Qt::LeftButton, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        const PlotTime before = plot->shownFrom();
        // The plot drawn follows the mouse leftwards: later times come in.
        QTest::mousePress(plot, button, modifiers, {x, y});
        QTest::mouseMove(plot, {x - 100, y});
        QTest::mouseRelease(plot, button, modifiers, {x - 100, y});
        EXPECT_GT(plot->shownFrom(), before);
        EXPECT_EQ(plot->shownTo() - plot->shownFrom(), span);
    }
    const PlotTime panned = plot->shownFrom();
    // Back: before each pan, then before the key presses, then the whole range.
    QTest::keyClick(plot, Qt::Key_Backspace);
    EXPECT_LT(plot->shownFrom(), panned);
    for (int step = 0; step < 4; ++step) QTest::keyClick(plot, Qt::Key_Backspace);
    EXPECT_EQ(plot->shownFrom(), zoomedFrom);
    QTest::keyClick(plot, Qt::Key_Backspace);
    EXPECT_EQ(plot->shownFrom(), kMarch1);
    EXPECT_EQ(plot->shownTo(), kMarch1 + 2 * 86400);

    // Escape during a drag-zoom ends the drag; the window stays open on the same span.
    const PlotTime wholeFrom = plot->shownFrom();
    QTest::mousePress(plot, Qt::LeftButton, {}, {plot->width() / 3, y});
    QTest::mouseMove(plot, {plot->width() / 2, y});
    QTest::keyClick(plot, Qt::Key_Escape);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, {plot->width() / 2, y});
    EXPECT_TRUE(history.isVisible());
    EXPECT_EQ(plot->shownFrom(), wholeFrom);
}

// Pans and zooms draw what the values read whole thin to, however the steps before left
// what the window holds between drawings.
TEST_F(HistoryWindow, PansAndZoomsDrawWhatTheValuesReadWholeThinTo) {
    // Two hundred passes more, some eleven hours apart, the sun seen at other angles.
    const std::string sample = test::ReadAll(folder_.file("sample12.txt")).toStdString();
    std::vector<archive::PassInput> passes;
    for (int i = 0; i < 200; ++i) {
        std::string bytes = sample;
        char sun[3];
        std::snprintf(sun, sizeof sun, "%02X", (i * 37) % 256);
        bytes.replace(10 * 31 + 4 * 3, 2, sun);
        bytes.replace(bytes.rfind("00"), 2, sun);
        passes.push_back(kestrova::testing::DecodedPass(
            kMarch1 + 3 * 86400 + 40000 * i + i * i, "more" + std::to_string(i) + ".txt", bytes));
    }
    add(passes);
    const std::vector<int> channels = {kBatteryVoltageSlot, kSunSlot};
    history::HistoryModel whole([this](archive::Access access, archive::ArchiveOutcome& outcome) {
        return archive::Archive::OpenForReading(archive_.toStdString(), outcome, {access});
    });
    ASSERT_TRUE(whole.load({}).ok());
    ASSERT_TRUE(whole.read({channels, std::nullopt}).ok());

    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    history.chooseChannels(channels);
    HistoryPlotView* plot = history.plot();
    plot->setFocus();
    const int y = plot->height() / 2;
    const auto wheel = [&](int notches) {
        QWheelEvent event(QPointF(plot->width() / 3.0, y), plot->mapToGlobal(QPointF(0, y)), {},
                          {0, 120 * notches}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &event);
    };
    const auto drag = [&](int pixels) {
        const int x = plot->width() / 2;
        QTest::mousePress(plot, Qt::MiddleButton, {}, {x, y});
        QTest::mouseMove(plot, {x - pixels, y});
        QTest::mouseRelease(plot, Qt::MiddleButton, {}, {x - pixels, y});
    };
    const struct {
        const char* name;
        std::function<void()> step;
    } steps[] = {
        {"everything", [] {}},
        {"a notch in", [&] { wheel(1); }},
        {"three notches more", [&] { wheel(3); }},
        {"a tenth later", [&] { QTest::keyClick(plot, Qt::Key_Right); }},
        {"dragged a few pixels", [&] { drag(7); }},
        {"dragged back further", [&] { drag(-260); }},
        {"eight notches in", [&] { wheel(8); }},
        {"a tenth earlier", [&] { QTest::keyClick(plot, Qt::Key_Left); }},
        {"two notches out", [&] { wheel(-2); }},
        {"back", [&] { QTest::keyClick(plot, Qt::Key_Backspace); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.step();
        const HistoryFrame& frame = plot->frame();
        const int columns = std::max(1, static_cast<int>(frame.right - frame.left));
        ASSERT_EQ(frame.columns.size(), channels.size());
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const std::vector<PlotColumn> expected =
                ThinToColumns(whole.series(channels[c]).points, frame.from, frame.to, columns);
            const std::vector<PlotColumn>& drawn = frame.columns[c];
            ASSERT_EQ(drawn.size(), expected.size());
            for (std::size_t x = 0; x < drawn.size(); ++x) {
                EXPECT_EQ(
                    std::tie(drawn[x].x, drawn[x].first, drawn[x].last, drawn[x].low, drawn[x].high,
                             drawn[x].sum, drawn[x].count),
                    std::tie(expected[x].x, expected[x].first, expected[x].last, expected[x].low,
                             expected[x].high, expected[x].sum, expected[x].count));
            }
        }
    }
}

TEST_F(HistoryWindow, OffersNoChannelTwice) {
    TlmHist history(state_);
    history.chooseChannels({kBatteryVoltageSlot, kSpinSlot});
    auto* second = test::Child<QComboBox>(&history, "Channel2");
    auto* third = test::Child<QComboBox>(&history, "Channel3");
    const auto offered = [](QComboBox* box, int channel) {
        const auto* items = qobject_cast<QStandardItemModel*>(box->model());
        return items->item(box->findData(channel))->isEnabled();
    };
    EXPECT_FALSE(offered(second, kBatteryVoltageSlot));
    EXPECT_TRUE(offered(second, kSpinSlot));
    EXPECT_FALSE(offered(third, kBatteryVoltageSlot));
    EXPECT_FALSE(offered(third, kSpinSlot));
    EXPECT_TRUE(offered(third, kSunSlot));
}

// A channel keeps its colour whichever box it is chosen in; a panel each on request; a
// click on a legend entry hides its series and another shows it again.
TEST_F(HistoryWindow, KeepsEachChannelsColourPanelsAsChosenAndHidesByTheLegend) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    HistoryPlotView* plot = history.plot();
    history.chooseChannels({kBatteryVoltageSlot, kSpinSlot});
    const std::size_t voltage = plot->series()[0].colour.value_or(99);
    const std::size_t spin = plot->series()[1].colour.value_or(99);
    EXPECT_NE(voltage, spin);
    history.chooseChannels({kSpinSlot, kSunSlot, kBatteryVoltageSlot});
    EXPECT_EQ(plot->series()[0].colour, spin);
    EXPECT_EQ(plot->series()[2].colour, voltage);
    EXPECT_NE(plot->series()[1].colour, spin);
    EXPECT_NE(plot->series()[1].colour, voltage);

    // Spin period, sun angle and battery voltage: three units. The two currents share one.
    constexpr int kSolarCurrent = 2;
    constexpr int kBatteryCurrent = 3;
    EXPECT_EQ(plot->frame().panels.size(), 3u);
    history.chooseChannels({kBatteryCurrent, kSolarCurrent});
    ASSERT_EQ(plot->series()[0].unit, plot->series()[1].unit);
    EXPECT_EQ(plot->frame().panels.size(), 1u);
    test::Child<QCheckBox>(&history, "PanelPerChannel")->click();
    EXPECT_EQ(plot->frame().panels.size(), 2u);

    const auto clickLegend = [&](std::size_t series) {
        const std::vector<HistoryFrame::LegendBox> legend = plot->frame().legend;
        const auto box = std::find_if(legend.begin(), legend.end(),
                                      [&](const auto& entry) { return entry.series == series; });
        ASSERT_NE(box, legend.end());
        const double scale = plot->devicePixelRatioF();
        QTest::mouseClick(plot, Qt::LeftButton, {},
                          QPoint(int((box->left + box->right) / 2 / scale),
                                 int((box->top + box->bottom) / 2 / scale)));
    };
    clickLegend(0);
    EXPECT_TRUE(plot->series()[0].hidden);
    EXPECT_TRUE(plot->frame().columns[0].empty());
    // Hidden, it stays hidden when the channels change.
    history.chooseChannels({kBatteryCurrent, kSolarCurrent, kSpinSlot});
    EXPECT_TRUE(plot->series()[0].hidden);
    clickLegend(0);
    EXPECT_FALSE(plot->series()[0].hidden);
    EXPECT_FALSE(plot->frame().columns[0].empty());
}

// Against a channel the plot zooms and pans over both channels' values as it does over time.
TEST_F(HistoryWindow, ZoomsAndPansAgainstAChannelAsOverTime) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    history.chooseAgainst(kBatteryVoltageSlot, kSpinSlot);
    HistoryPlotView* plot = history.plot();
    const PairsWindow whole = plot->pairsWindow();
    const auto width = [](const PairsWindow& w) { return w.xHigh - w.xLow; };
    const auto height = [](const PairsWindow& w) { return w.yHigh - w.yLow; };

    // A drag across a rectangle shows its values alone.
    const QPoint middle(plot->width() / 2, plot->height() / 2);
    QTest::mousePress(plot, Qt::LeftButton, {}, middle - QPoint(100, 60));
    QTest::mouseMove(plot, middle);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, middle);
    const PairsWindow dragged = plot->pairsWindow();
    EXPECT_LT(width(dragged), width(whole) / 2);
    EXPECT_LT(height(dragged), height(whole) / 2);

    // The wheel zooms in further; the keys pan a tenth, Up to higher values.
    QWheelEvent wheel(middle, plot->mapToGlobal(QPointF(middle)), {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &wheel);
    const PairsWindow wheeled = plot->pairsWindow();
    EXPECT_NEAR(width(wheeled), width(dragged) * 0.8, width(dragged) * 1e-9);
    plot->setFocus();
    QTest::keyClick(plot, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(plot->pairsWindow().xLow, wheeled.xLow + width(wheeled) / 10);
    QTest::keyClick(plot, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(plot->pairsWindow().yLow, wheeled.yLow + height(wheeled) / 10);

    // A drag with the middle button moves the values with the mouse: rightwards, lower x.
    const PairsWindow beforePan = plot->pairsWindow();
    QTest::mousePress(plot, Qt::MiddleButton, {}, middle);
    QTest::mouseMove(plot, middle + QPoint(50, 0));
    QTest::mouseRelease(plot, Qt::MiddleButton, {}, middle + QPoint(50, 0));
    EXPECT_LT(plot->pairsWindow().xLow, beforePan.xLow);
    EXPECT_DOUBLE_EQ(plot->pairsWindow().yLow, beforePan.yLow);

    // Escape ends a drag-zoom and keeps the values shown; the window stays open.
    const PairsWindow panned = plot->pairsWindow();
    QTest::mousePress(plot, Qt::LeftButton, {}, middle - QPoint(100, 60));
    QTest::mouseMove(plot, middle);
    QTest::keyClick(plot, Qt::Key_Escape);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(history.isVisible());
    EXPECT_TRUE(plot->pairsWindow() == panned);

    // Backspace steps back: before the pan, the two keys, the wheel, the drag.
    QTest::keyClick(plot, Qt::Key_Backspace);
    EXPECT_TRUE(plot->pairsWindow() == beforePan);
    for (int step = 0; step < 3; ++step) QTest::keyClick(plot, Qt::Key_Backspace);
    EXPECT_TRUE(plot->pairsWindow() == dragged);
    QTest::keyClick(plot, Qt::Key_Backspace);
    EXPECT_TRUE(plot->pairsWindow() == whole);

    // Whole Range and a double click show every pair again; so does another channel.
    plot->zoomPairsTo(dragged);
    Click(&history, "ZoomComd");
    EXPECT_TRUE(plot->pairsWindow() == whole);
    plot->zoomPairsTo(dragged);
    QTest::mouseDClick(plot, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(plot->pairsWindow() == whole);
    plot->zoomPairsTo(dragged);
    history.chooseAgainst(kBatteryVoltageSlot, kSunSlot);
    const PairsWindow sunWhole = plot->pairsWindow();
    EXPECT_FALSE(plot->back());
    plot->zoomOut();
    EXPECT_TRUE(plot->pairsWindow() == sunWhole);
    EXPECT_EQ(test::Child<QLabel>(&history, "Summary")->text(),
              "3 passes, 5 pairs; 1 group left out: the sun sensor saw no sun");
}

// The mouse over the plot shows a crosshair reading every panel at its time; a click on a
// point selects its pass in the list.
TEST_F(HistoryWindow, ReadsEveryPanelAtTheMousesTimeAndSelectsTheClickedPointsPass) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    history.chooseChannels({kBatteryVoltageSlot, kSpinSlot});
    HistoryPlotView* plot = history.plot();
    ASSERT_EQ(plot->frame().panels.size(), 2u);
    const double scale = plot->devicePixelRatioF();
    // The second day's pass, in the middle of the three.
    const QPoint onPass(qRound(plot->frame().xOf(kMarch1 + 86400) / scale),
                        int(plot->frame().panels[0].bottom / scale) - 5);
    QTest::mouseMove(plot, {onPass.x(), 2});
    EXPECT_TRUE(plot->crosshair().time.isEmpty());
    QTest::mouseMove(plot, onPass);
    const HistoryPlotView::Crosshair crosshair = plot->crosshair();
    // The mouse's time, to the few minutes a pixel spans.
    EXPECT_TRUE(crosshair.time.startsWith("2026-03-01 23:5") ||
                crosshair.time.startsWith("2026-03-02 00:0"))
        << crosshair.time.toStdString();
    ASSERT_EQ(crosshair.readings.size(), 2u);
    EXPECT_EQ(crosshair.readings[0].panel, 0u);
    EXPECT_EQ(crosshair.readings[0].text.toStdString(), "Battery Voltage: 15.8 V (15.7 to 15.8)");
    EXPECT_EQ(crosshair.readings[1].panel, 1u);
    EXPECT_EQ(crosshair.readings[1].text.toStdString(),
              "Spin Period: 22176.0 msec (19078.0 to 25274.0)");
    // Between the passes no panel has a value to read.
    QTest::mouseMove(plot, {int(plot->frame().xOf(kMarch1 + 43200) / scale), onPass.y()});
    EXPECT_FALSE(plot->crosshair().time.isEmpty());
    EXPECT_TRUE(plot->crosshair().readings.empty());

    QTreeView* passes = history.passList();
    passes->setCurrentIndex({});
    QTest::mouseClick(plot, Qt::LeftButton, {}, onPass);
    ASSERT_TRUE(passes->currentIndex().isValid());
    EXPECT_EQ(Cell(passes, passes->currentIndex().row(), 3), "pass1.txt");
    EXPECT_TRUE(test::Child<QPushButton>(&history, "OpenComd")->isEnabled());
    // The click selected a pass; it zoomed nothing.
    EXPECT_EQ(plot->shownFrom(), kMarch1);
    QTest::mouseClick(plot, Qt::LeftButton, {},
                      {int(plot->frame().xOf(kMarch1 + 2 * 86400) / scale) - 1, onPass.y()});
    EXPECT_EQ(Cell(passes, passes->currentIndex().row(), 3), "pass2.txt");
}

// An archive kept by the kestrova before (two passes), in a folder of its own.
class HistoryWindowOnAnOlderArchive : public ::testing::Test {
protected:
    void SetUp() override {
        testing::SqliteFile(path_.toStdString())
            .run(test::ReadAll(QStringLiteral(KESTROVA_FIXTURES "/archive-schema4.sql"))
                     .toStdString());
    }

    test::TempCurrentFolder folder_;
    const QString path_ = folder_.file("old.sqlite");
};

// It is read once it has been brought up to date, as the first decoded file would bring
// it; the window does not ask the user to do it.
TEST_F(HistoryWindowOnAnOlderArchive, BringsItUpToDateAndShowsItsPasses) {
    AppState state;
    state.setArchivePath(path_);
    // No message: the window does not stop to tell of the upgrade.
    TlmHist history(state);
    ASSERT_EQ(Rows(history.passList()), 2);
    EXPECT_EQ(Cell(history.passList(), 0, 3), "b, quoted.txt");
    EXPECT_TRUE(history.plot()->hasValues());
}

// Read-only as an ordinary user may find it: a folder and a file of someone else's, or a
// medium that cannot be written. As root every file may be written: a child that drops to
// an ordinary user opens the window.
TEST_F(HistoryWindowOnAnOlderArchive, ReadsOneItMayNotWriteAsACopyAndSaysSoOnce) {
    const QByteArray before = test::ReadAll(path_);
    ASSERT_TRUE(QFile::setPermissions(path_, QFile::ReadOwner | QFile::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(
        folder_.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const std::string result = kestrova::testing::RunInChild(
        [&]() -> std::string {
            AppState state;
            state.setArchivePath(path_);
            SeenMessage message;
            std::unique_ptr<TlmHist> history;
            {
                Script script;
                script.when("kestrovaMessage", test::ReadMessage(&message));
                history = std::make_unique<TlmHist>(state);
            }
            if (Rows(history->passList()) != 2 || !history->plot()->hasValues())
                return "passes not shown";
            if (!message.text.contains("read as an up-to-date copy"))
                return "told: " + message.text.toStdString();
            // Once: a second window of the run reads the copy without a word.
            TlmHist again(state);
            return Rows(again.passList()) == 2 ? "" : "not shown again";
        },
        {-1, true});
    ASSERT_TRUE(QFile::setPermissions(folder_.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(result, "");
    EXPECT_EQ(test::ReadAll(path_), before);
}

// Opened before there is an archive, the window reads it anew at the first decode while it
// is drawn; the events waiting meanwhile must not redraw it from inside its own drawing.
TEST_F(ArchiveWindowTest, AHistoryWindowOpenBeforeTheArchiveShowsTheFirstDecodedPass) {
    AppState state;
    state.setArchivePath(archive_);
    TlmCntr window(state);
    window.show();
    window.menuBar()->findChild<QAction*>("Hist")->trigger();
    TlmHist* history = window.findChild<TlmHist*>();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(history));
    EXPECT_EQ(Rows(history->passList()), 0);

    OpenThroughTheFileWindow(window, "sample12.txt");
    // The pass may wait beside the archive for a moment before it is written.
    QTRY_VERIFY(history->plot()->hasValues());
    EXPECT_EQ(Rows(history->passList()), 1);
    history->repaint();
}

TEST(EmptyHistoryWindow, SaysHowPassesGetInAndOffersNothingThatNeedsThem) {
    test::TempCurrentFolder folder;
    AppState state;
    state.setArchivePath(folder.file("none.sqlite"));
    TlmHist history(state);
    EXPECT_FALSE(history.plot()->hasValues());
    EXPECT_TRUE(history.plot()->emptyText().contains("kestrova-cli archive add"));
    for (const char* action : {"SaveComd", "PrntComd", "ZoomComd", "OpenComd", "RemoveComd"}) {
        EXPECT_FALSE(test::Child<QPushButton>(&history, action)->isEnabled()) << action;
    }
    EXPECT_EQ(test::Child<QLabel>(&history, "Summary")->text(), "0 passes, 0 values");
}

}  // namespace
}  // namespace kestrova::ui
