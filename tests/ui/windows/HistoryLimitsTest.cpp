// Limits in the history window: each panel's limits and the values out of them, the
// summary's count of those on screen, the list of the times a channel went out, each a
// click away from its pass, and the Limits dialog.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "ArchiveWindowTest.h"
#include "DecodedPass.h"
#include "TestFiles.h"
#include "TestTimes.h"
#include "UiDriver.h"
#include "graphs/LimitDrawing.h"
#include "ui/parts/HistoryPlotView.h"
#include "ui/state/AppState.h"
#include "ui/windows/TlmHist.h"

namespace kestrova::ui {
namespace {

using test::Click;
using test::Script;
using test::SeenMessage;

using testing::kDay;
using testing::kMarch1;

// The battery voltage of the sample is 15.8 V in group 1 and 15.7 V in group 2: with these
// limits the pass of 1 March is red, then yellow; from 2 March only group 1 is out, yellow.
const char* const kLimits =
    "[[BatAVol]]\nyellow_high = 15.7\nred_high = 15.8\n"
    "[[BatAVol]]\nsince = 2026-03-02\nyellow_high = 15.75\nred_high = 16\n";

QString ListCell(const QTreeView* list, int row, int column) {
    return list->model()->index(row, column).data().toString();
}

// How many pixels of the picture have exactly the colour.
int PixelsOf(const QImage& picture, Rgb colour) {
    const QRgb wanted = qRgb(colour.red, colour.green, colour.blue);
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) count += picture.pixel(x, y) == wanted ? 1 : 0;
    }
    return count;
}

class HistoryLimits : public ArchiveWindowTest {
protected:
    void SetUp() override {
        ArchiveWindowTest::SetUp();
        state_.setArchivePath(archive_);
        // The sample three times, a day apart.
        const std::string sample = test::ReadAll(folder_.file("sample12.txt")).toStdString();
        archive::ArchiveOutcome outcome;
        auto opened = archive::Archive::Open(archive_.toStdString(), outcome);
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        std::vector<archive::PassInput> passes;
        for (int day = 0; day < 3; ++day) {
            std::string bytes = sample;
            const std::size_t last = bytes.rfind("00");
            bytes[last + 1] = static_cast<char>('0' + day);
            passes.push_back(kestrova::testing::DecodedPass(
                kMarch1 + day * kDay, "pass" + std::to_string(day) + ".txt", bytes));
        }
        std::vector<archive::AddedPass> added;
        ASSERT_TRUE(opened->addPasses(passes, added).ok());
        test::WriteAll(limitsFile(), kLimits);
        ASSERT_TRUE(state_.loadLimits(limitsFile().toStdString()).isEmpty());
    }

    QString limitsFile() const { return folder_.file("limits.toml"); }
    QString summary(TlmHist& history) const {
        return test::Child<QLabel>(&history, "Summary")->text();
    }

    AppState state_;
};

TEST_F(HistoryLimits, ShowTheLimitsAndTheValuesOutOfThemAndCountThoseOnScreen) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    EXPECT_EQ(summary(history), "3 passes, 6 values; 4 values out of limits (1 red, 3 yellow)");
    const QImage& picture = history.plot()->picture();
    EXPECT_GT(PixelsOf(picture, plot::kLimitRed), 0);
    EXPECT_GT(PixelsOf(picture, plot::kLimitYellow), 0);

    // The tooltip of a value out of limits says how far, by the limits of its time.
    EXPECT_EQ(history.pointsText(kMarch1, kMarch1, kMarch1).toStdString(),
              "Pass 1: pass0.txt\n2026-03-01 00:00 UTC, group 1\n"
              "Battery Voltage: 15.8 V (red high, limit 15.8)");
    const UnixSeconds march3 = kMarch1 + 2 * kDay;
    EXPECT_EQ(history.pointsText(march3, march3, march3).toStdString(),
              "Pass 3: pass2.txt\n2026-03-03 00:00 UTC, group 1\n"
              "Battery Voltage: 15.8 V (yellow high, limit 15.75)");

    // Went out on 1 March, and again on 3 March after group 2 of 2 March was within.
    QTreeView* list = history.limitList();
    auto* tabs = test::Child<QTabWidget>(&history, "Lists");
    EXPECT_EQ(tabs->tabText(1), "Out of limits (2)");
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(ListCell(list, 0, 0), "2026-03-03 00:00 UTC");
    EXPECT_EQ(ListCell(list, 0, 1), "3");
    EXPECT_EQ(ListCell(list, 0, 2), "1");
    EXPECT_EQ(ListCell(list, 0, 3), "Battery Voltage 15.8 V above yellow 15.75 V");
    EXPECT_EQ(ListCell(list, 1, 0), "2026-03-01 00:00 UTC");
    EXPECT_EQ(ListCell(list, 1, 3), "Battery Voltage 15.8 V at red high 15.8 V");

    // A click on a point brings the pass list to the front with the pass selected.
    tabs->setCurrentIndex(1);
    emit history.plot()->pointClicked(kMarch1, kMarch1 + kDay - 1, kMarch1);
    EXPECT_EQ(tabs->currentWidget(), history.passList());
    EXPECT_EQ(history.passList()->currentIndex().data().toString(), "1");

    // Zoomed to the last day, the summary and the list hold what is on screen.
    history.plot()->zoomTo(kMarch1 + 2 * kDay - 3600, kMarch1 + 2 * kDay + 3600);
    EXPECT_EQ(summary(history), "1 pass, 2 values; 1 value out of limits (0 red, 1 yellow)");
    EXPECT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(tabs->tabText(1), "Out of limits (1)");

    // A channel without limits says nothing of them.
    history.chooseChannel(kSunSlot);
    EXPECT_EQ(summary(history).indexOf("limits"), -1) << summary(history).toStdString();
    EXPECT_FALSE(tabs->isTabEnabled(1));
}

// A mark is drawn where its value is, whatever span is on screen and however few of the
// values around it the plot drew.
TEST_F(HistoryLimits, MarksStayOnTheirValuesAfterAZoom) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    const UnixSeconds march3 = kMarch1 + 2 * kDay;
    HistoryPlotView* plot = history.plot();
    plot->zoomTo(march3 - 3600, march3 + 3600);
    ASSERT_EQ(plot->shownFrom(), march3 - 3600);
    const HistoryFrame& frame = plot->frame();
    ASSERT_EQ(frame.panels.size(), 1u);
    const QImage& picture = plot->picture();
    const auto colourAt = [&](double value) {
        const QColor colour =
            picture.pixelColor(qRound(frame.xOf(march3)), qRound(frame.panels[0].yOf(value)));
        return Rgb{static_cast<std::uint8_t>(colour.red()),
                   static_cast<std::uint8_t>(colour.green()),
                   static_cast<std::uint8_t>(colour.blue())};
    };
    // Group 1's 15.8 V is out, yellow; group 2's 15.7 V is within and has no dot. The red mark
    // of 1 March is out of the span.
    EXPECT_EQ(colourAt(15.8), plot::kLimitYellow);
    EXPECT_FALSE(colourAt(15.7) == plot::kLimitYellow);
    EXPECT_EQ(summary(history), "1 pass, 2 values; 1 value out of limits (0 red, 1 yellow)");
}

TEST_F(HistoryLimits, AClickOnATimeOutOfLimitsOpensItsPassJudgedByTheLimitsOfItsTime) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    test::Child<QTabWidget>(&history, "Lists")->setCurrentIndex(1);
    QTreeView* list = history.limitList();
    ASSERT_EQ(list->model()->rowCount(), 2);
    QString dataFile, warnings;
    {
        Script script;
        script.when("TlmDecd", [&](QWidget* analysis) {
            dataFile = test::Child<QLabel>(analysis, "TlmFile")->text();
            warnings = test::Child<QLabel>(analysis, "LimitWarnings")->text();
            analysis->close();
        });
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 3)).center());
        EXPECT_TRUE(script.pending().isEmpty());
    }
    EXPECT_EQ(dataFile, "pass0.txt");
    // Judged by the limits of 1 March, not by those in force now.
    EXPECT_TRUE(warnings.contains(
        "2 values out of limits \u2014 Battery Voltage 15.8 V at red high 15.8 V"))
        << warnings.toStdString();
}

TEST_F(HistoryLimits, TheLimitsDialogRefusesABadEditAndTheWindowShowsAGoodOneAtOnce) {
    TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    const QString bad = "[BatAVol]\nred_low = 16\nyellow_low = 15\n";
    const QString good = "[BatAVol]\nred_high = 15.7\n";
    QString shown, textAfterRefusal, fileAfterRefusal;
    int lineAfterRefusal = -1;
    SeenMessage refusal;
    {
        Script script;
        script
            .when("LimitsDialog",
                  [&](QWidget* dialog) {
                      auto* text = test::Child<QPlainTextEdit>(dialog, "LimitsText");
                      shown = text->toPlainText();
                      text->setPlainText(bad);
                      Click(dialog, "SaveComd");
                  })
            .when("kestrovaMessage", test::ReadMessage(&refusal))
            .when("LimitsDialog", [&](QWidget* dialog) {
                auto* text = test::Child<QPlainTextEdit>(dialog, "LimitsText");
                textAfterRefusal = text->toPlainText();
                lineAfterRefusal = text->textCursor().blockNumber() + 1;
                fileAfterRefusal = QString::fromUtf8(test::ReadAll(limitsFile()));
                text->setPlainText(good);
                Click(dialog, "SaveComd");
            });
        Click(&history, "LimitsComd");
        EXPECT_TRUE(script.pending().isEmpty()) << script.pending().join(' ').toStdString();
    }
    EXPECT_EQ(shown, kLimits);
    EXPECT_EQ(refusal.title, "kestrova");
    EXPECT_EQ(refusal.text, limitsFile() +
                                ":3: error: red_low 16 is above yellow_low 15: red must lie "
                                "outside yellow");
    EXPECT_EQ(textAfterRefusal, bad);
    EXPECT_EQ(lineAfterRefusal, 3);
    EXPECT_EQ(fileAfterRefusal, kLimits);

    EXPECT_EQ(test::ReadAll(limitsFile()), good.toUtf8());
    EXPECT_EQ(summary(history), "3 passes, 6 values; 6 values out of limits (6 red, 0 yellow)");
    EXPECT_EQ(history.limitList()->model()->rowCount(), 1);
}

TEST_F(HistoryLimits, TheLimitsDialogStartsFromTheExampleAndCancelWritesNothing) {
    // The limits file's usual place, in a config folder of the test's own.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QByteArray variable = qgetenv("KESTROVA_LIMITS");
    qunsetenv("KESTROVA_LIMITS");
    qputenv("XDG_CONFIG_HOME", folder_.path().toUtf8());
    const QString trouble = state_.loadLimits(std::nullopt);
    qputenv("XDG_CONFIG_HOME", configHome);
    if (!variable.isEmpty()) qputenv("KESTROVA_LIMITS", variable);
    ASSERT_TRUE(trouble.isEmpty()) << trouble.toStdString();
    const QString path = folder_.file("kestrova/limits.toml");
    ASSERT_EQ(state_.limitsPath(), path.toStdString());
    TlmHist history(state_);
    QString shown;
    {
        Script script;
        script.when("LimitsDialog", [&](QWidget* dialog) {
            shown = test::Child<QPlainTextEdit>(dialog, "LimitsText")->toPlainText();
            Click(dialog, "CancelComd");
        });
        Click(&history, "LimitsComd");
    }
    EXPECT_TRUE(shown.startsWith("#")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("[battery_voltage_V]")) << shown.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace kestrova::ui
