/*
 * Drives the bar graph window TlmGrph over an AppState whose store holds one or two decoded groups
 * of the sample file, through scripted steps that act on each window as it appears. The tests
 * cover picking a channel from the Select menu or the ALL item, the "Line Graph ?" question
 * TlmMsgp and the line graph it may open, and Save and Print before any channel is chosen. They
 * also cover leaving by Escape or the close box, and the menu captions. state.Title carries the
 * picked channel from one opening of the window to the next, and it is what Line uses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include "UiDriver.h"
#include "decoder/TlmDcdB.h"
#include "graphs/BarGraph.h"
#include "ui/state/AppState.h"
#include "ui/windows/TlmGrph.h"
#include "ui/windows/TlmMsgp.h"

namespace kestrova::ui {
namespace {

using test::Click;
using test::Script;
using test::Trigger;

// One channel's bars over two groups: the title with its scale unit, a blank line, then one row
// per group.
constexpr char kBatteryVoltageBars[] =
    "Battery Voltage (# 1V)\n"
    "\n"
    " ( Data 1 )    15.8[V] : ################\n"
    " ( Data 2 )    15.7[V] : ################\n";

// The bar graph window over a decoded file of the sample's first groups.
class BarGraphWindow : public ::testing::Test {
protected:
    // The fixture holds six lines per group, so load(2) decodes the first twelve lines. The final
    // newline is added back because split and join leave none at the end.
    void load(int groups) {
        const QByteArray sample = test::ReadAll(QStringLiteral(KESTROVA_FIXTURES "/sample12.txt"));
        const QByteArray lines = sample.split('\n').mid(0, 6 * groups).join('\n') + '\n';
        const DecodeResult result =
            DecodeTelemetryBytes(std::string_view(lines.data(), lines.size()), state.store);
        // A non-empty report shows that the decode stored the groups the window draws from.
        ASSERT_FALSE(result.report.empty());
    }

    // Shows the window until it closes; unless the script closes it, a last step closes it
    // with the close box.
    void run(Script& script, bool scriptCloses = false) {
        // exec runs the window modally, so the script's steps act inside this call and run returns
        // only once the window has closed.
        TlmGrph window(state, nullptr);
        window.setDataFile(folder.file("sample12.txt"));
        // This step is added last, after the caller's steps.
        if (!scriptCloses) script.when("TlmGrph", [](QWidget* shown) { shown->close(); });
        window.exec();
    }

    test::TempCurrentFolder folder;
    AppState state;
};

// Reads the text box the bars are drawn in, by its object name.
QString ShownBars(QWidget* window) {
    return test::Child<QPlainTextEdit>(window, "Text1")->toPlainText();
}

// Builds a step that clicks the named button of the question window, e.g. "Command2" for No.
Script::Action Answer(const QString& button) {
    return [button](QWidget* question) { Click(question, button); };
}

Script::Action Close() {
    return [](QWidget* window) { window->close(); };
}

// With only one group no question is asked, so the script has no TlmMsgp step. Line is refused
// with a message asking for a file of more than one group.
TEST_F(BarGraphWindow, OneGroupFileShowsTheBarsWithoutQuestionAndRefusesLine) {
    load(1);
    QString shown;
    test::SeenMessage message;
    {
        Script script;
        script
            .when("TlmGrph",
                  [&](QWidget* window) {
                      Trigger(window, "BatAVol");
                      shown = ShownBars(window);
                      Click(window, "OresenComd");
                  })
            .when("kestrovaMessage", test::ReadMessage(&message));
        run(script);
    }
    // Only the Data 1 row appears, since one group is stored.
    EXPECT_EQ(shown, "Battery Voltage (# 1V)\n\n ( Data 1 )    15.8[V] : ################\n");
    // Picking the item sets state.Title to the channel's name even though Line is refused.
    EXPECT_EQ(state.Title, "Battery Voltage");
    EXPECT_EQ(message.title, "kestrova");
    EXPECT_EQ(message.text, "Select the datafile over two data.");
}

// One answer to the question: the button clicked, and whether a line graph window should appear
// afterwards.
struct QuestionCase {
    const char* label;
    const char* button;
    bool lineGraphOpens;
};

class LineGraphQuestion : public BarGraphWindow,
                          public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(LineGraphQuestion, FollowsAPickFromTheSelectButton) {
    const QuestionCase c = GetParam();
    load(2);
    bool popupShown = false;
    QString shown;
    QString question;
    QString questionTitle;
    QString lineTitle;
    {
        Script script;
        script
            .when("TlmGrph",
                  [&](QWidget* window) {
                      // Select pops up the menu named "S". It is checked for visibility, hidden by
                      // hand, and the item is then triggered directly.
                      Click(window, "SeleComd");
                      auto* menu = test::Child<QMenu>(window, "S");
                      popupShown = menu->isVisible();
                      menu->hide();
                      Trigger(menu, "BatAVol");
                  })
            .when("TlmMsgp", [&](QWidget* window) {
                // The question is a child of the bar graph window, so the bars are already drawn
                // when it appears.
                shown = ShownBars(window->parentWidget());
                questionTitle = window->windowTitle();
                question = test::Child<QLabel>(window, "Label1")->text();
                Click(window, c.button);
            });
        // Only with Yes does a line graph window appear for this step to close.
        if (c.lineGraphOpens) {
            script.when("TlmOres", [&](QWidget* window) {
                lineTitle = window->windowTitle();
                window->close();
            });
        }
        // Afterwards Line opens the channel's line graph without asking.
        script.when("TlmGrph", [](QWidget* window) { Click(window, "OresenComd"); })
            .when("TlmOres", Close());
        run(script);
    }
    EXPECT_TRUE(popupShown);
    EXPECT_EQ(shown, kBatteryVoltageBars);
    EXPECT_EQ(questionTitle, "kestrova");
    EXPECT_EQ(question, "Line Graph ?");
    // No leaves lineTitle empty because no line graph window appeared at that point.
    EXPECT_EQ(lineTitle, c.lineGraphOpens ? "kestrova Linegraph" : "");
    EXPECT_EQ(state.Title, "Battery Voltage");
}

// Yes and No run as two named instances of the same test.
INSTANTIATE_TEST_SUITE_P(BarGraphWindow, LineGraphQuestion,
                         ::testing::Values(QuestionCase{"Yes", "Command1", true},
                                           QuestionCase{"No", "Command2", false}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

// After ALL, no single channel is picked, so Line asks for one even though state.Title was set
// beforehand. Picking Spin from the menu and answering No then leaves Line to open the line graph
// for Spin Period.
TEST_F(BarGraphWindow, AfterAllLineAsksForAChannelUntilOneIsPicked) {
    load(2);
    state.Title = "Solar Current";
    QString shown;
    test::SeenMessage message;
    bool lineOpened = false;
    {
        Script script;
        script
            .when("TlmGrph",
                  [&](QWidget* window) {
                      Trigger(window, "A");
                      shown = ShownBars(window);
                      Click(window, "OresenComd");
                  })
            .when("kestrovaMessage", test::ReadMessage(&message))
            .when("TlmGrph", [](QWidget* window) { Trigger(window, "Spin"); })
            .when("TlmMsgp", Answer("Command2"))
            .when("TlmGrph", [](QWidget* window) { Trigger(window, "Oresen"); })
            .when("TlmOres", [&](QWidget* window) {
                lineOpened = true;
                window->close();
            });
        run(script);
    }
    // The ALL view lists every channel with no blank line after each title, with Solar Current
    // first and Sun Angle last.
    EXPECT_TRUE(
        shown.startsWith("Solar Current (# 50mA)\n"
                         " ( Data 1 )  1235.3[mA] : #########################\n"))
        << shown.toStdString();
    EXPECT_TRUE(
        shown.endsWith("Sun Angle (# 5deg)\n"
                       " ( Data 1 )    19.5 [d] : ####\n"
                       " ( Data 2 )    86.5 [d] : #################\n"))
        << shown.toStdString();
    // Line answers with this message rather than opening a graph.
    EXPECT_EQ(message.text, "Press Select button.");
    EXPECT_TRUE(lineOpened);
    // The last pick, Spin Period, replaces the preset "Solar Current".
    EXPECT_EQ(state.Title, "Spin Period");
}

TEST_F(BarGraphWindow, SaveAndPrintRightAfterOpeningAskForAChannel) {
    load(2);
    // The same check runs for both buttons, each in a freshly opened window with no channel picked
    // yet.
    for (const char* button : {"SaveComd", "PrntComd"}) {
        SCOPED_TRACE(button);
        test::SeenMessage message;
        {
            Script script;
            script.when("TlmGrph", [button](QWidget* window) { Click(window, button); })
                .when("kestrovaMessage", test::ReadMessage(&message));
            run(script);
        }
        EXPECT_EQ(message.title, "kestrova");
        EXPECT_EQ(message.text, "Press Select button.");
    }
}

// Save writes the shown bars as text under the typed name; "bars" is written with no extension
// added.
TEST_F(BarGraphWindow, SaveWritesTheShownGraphUnderTheTypedName) {
    load(2);
    QString fileWindowTitle;
    {
        Script script;
        script.when("TlmGrph", [](QWidget* window) { Trigger(window, "BatAVol"); })
            .when("TlmMsgp", Answer("Command2"))
            .when("TlmGrph", [](QWidget* window) { Click(window, "SaveComd"); })
            .when("TlmOpSv", [&](QWidget* fileWindow) {
                fileWindowTitle = fileWindow->windowTitle();
                test::TypeName(fileWindow, "bars");
                Click(fileWindow, "OkFile");
            });
        run(script);
    }
    EXPECT_EQ(fileWindowTitle, "kestrova Save with filename");
    // The bars' LF line ends become CRLF in the file, and WriteTextFile adds one more CRLF at the
    // end.
    EXPECT_EQ(test::ReadAll(folder.file("bars")),
              QByteArray(kBatteryVoltageBars).replace("\n", "\r\n") + "\r\n");
}

struct LeaveCase {
    const char* label;
    bool byEscape;
    const char* titleAfter;
};

class LeaveAndReopen : public BarGraphWindow, public ::testing::WithParamInterface<LeaveCase> {};

// Escape cancels and clears state.Title, while the close box keeps the picked channel. On
// reopening, the text box is empty either way, and Line asks for a channel only after Escape.
TEST_P(LeaveAndReopen, CancelForgetsTheChannelAndTheCloseBoxKeepsIt) {
    const LeaveCase c = GetParam();
    load(2);
    bool closed = false;
    {
        Script script;
        script.when("TlmGrph", [](QWidget* window) { Trigger(window, "SunAngle"); })
            .when("TlmMsgp", Answer("Command2"))
            .when("TlmGrph", [&](QWidget* window) {
                if (c.byEscape) {
                    QTest::keyClick(window, Qt::Key_Escape);
                } else {
                    window->close();
                }
                // Records whether the window actually hid, so a key or close that failed to close
                // it shows up here.
                closed = !window->isVisible();
            });
        // The script closes the window itself, so run adds no closing step.
        run(script, true);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(state.Title, c.titleAfter);

    // Reopened, the window shows no graph; Line still knows the kept channel.
    QString shown = "not read";
    test::SeenMessage message;
    bool lineOpened = false;
    {
        Script script;
        script.when("TlmGrph", [&](QWidget* window) {
            shown = ShownBars(window);
            Click(window, "OresenComd");
        });
        if (c.byEscape) {
            script.when("kestrovaMessage", test::ReadMessage(&message));
        } else {
            script.when("TlmOres", [&](QWidget* window) {
                lineOpened = true;
                window->close();
            });
        }
        run(script);
    }
    // A reopened window draws nothing until a channel is picked again.
    EXPECT_EQ(shown, "");
    EXPECT_EQ(message.text, c.byEscape ? "Press Select button." : "");
    EXPECT_EQ(lineOpened, !c.byEscape);
}

INSTANTIATE_TEST_SUITE_P(BarGraphWindow, LeaveAndReopen,
                         ::testing::Values(LeaveCase{"Escape", true, ""},
                                           LeaveCase{"CloseBox", false, "Sun Angle"}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

// A channel item that names no channel would do nothing, or crash, only when clicked.
TEST_F(BarGraphWindow, EverySelectItemNamesAChannel) {
    // The window is built without exec, so its menus are read without running it.
    TlmGrph window(state, nullptr);
    const QStringList items = test::MenuItemNames(&window, QStringLiteral("Select(&S)"));
    for (const QString& item : items) {
        SCOPED_TRACE(item.toStdString());
        EXPECT_NE(FindBarChannel(item.toStdString()), nullptr);
    }
    // Twenty-one items: two currents, six voltages, two powers, nine temperatures, Spin Period and
    // Sun Angle, as in the captions below.
    EXPECT_EQ(items.size(), 21);
}

TEST_F(BarGraphWindow, MenusCarryTheirCaptions) {
    TlmGrph window(state, nullptr);
    EXPECT_EQ(window.windowTitle(), "kestrova Bargraph");
    // Each caption is the path of menu titles joined by ">", with submenus listed right after
    // their parent and the "&" accelerator markers left in.
    EXPECT_EQ(test::MenuCaptions(test::Child<QMenuBar>(&window, "")->actions()),
              QStringList({"   ALL(&A)",
                           "Select(&S)",
                           "Select(&S)>Current",
                           "Select(&S)>Current>Solar Current",
                           "Select(&S)>Current>Battery Current",
                           "Select(&S)>Voltage",
                           "Select(&S)>Voltage>Battery Voltage",
                           "Select(&S)>Voltage>Battery Middle Voltage",
                           "Select(&S)>Voltage>Bus Voltage",
                           "Select(&S)>Voltage>+5V Stabilizer Voltage",
                           "Select(&S)>Voltage>-5V Stabilizer Voltage",
                           "Select(&S)>Voltage>+10V Stabilizer Votage",
                           "Select(&S)>Power",
                           "Select(&S)>Power>Analog  Tx Power",
                           "Select(&S)>Power>Degital Tx Power",
                           "Select(&S)>Temperature",
                           "Select(&S)>Temperature>Battery Cell Temp.",
                           "Select(&S)>Temperature>Structure Temp. 1",
                           "Select(&S)>Temperature>Structure Temp. 2",
                           "Select(&S)>Temperature>Structure Temp. 3",
                           "Select(&S)>Temperature>Structure Temp. 4",
                           "Select(&S)>Temperature>Solar Panel Temp. 1",
                           "Select(&S)>Temperature>Solar Panel Temp. 2",
                           "Select(&S)>Temperature>Solar Panel Temp. 3",
                           "Select(&S)>Temperature>Digital Tx Temp.",
                           "Select(&S)>Spin Period",
                           "Select(&S)>Sun Angle",
                           "Line(&L)"}));
}

TEST(LineGraphQuestionWindow, StandsCentredAcrossAndTwoThirdsDown) {
    QString answer;
    // The constructor places the window, so its position is checked without showing it.
    TlmMsgp question(answer);
    const QRect screen = question.screen()->geometry();
    // Centred across, with the free height split two thirds above and one third below. Integer
    // division drops any fraction of a pixel.
    EXPECT_EQ(question.pos(),
              screen.topLeft() + QPoint((screen.width() - question.width()) / 2,
                                        (screen.height() - question.height()) * 2 / 3));
}

}  // namespace
}  // namespace kestrova::ui
