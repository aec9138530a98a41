/*
 * Tests the line graph window TlmOres over the sample's decoded store, with the fixture opening on
 * "Battery Voltage". Some tests build the window and read the pixmap of its "Picture" label;
 * others run a Script through run(), which shows the window modally and adds a closing step after
 * the test's own. The cases cover which channel a title draws, channel items that replace the
 * trace, saving to BMP under the typed name with its reminder, overwrite question and failures,
 * drawing at the screen's pixel ratio, printing to PDF, and the menus.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

#include "UiDriver.h"
#include "decoder/TlmDcdB.h"
#include "graphs/Oresen.h"
#include "graphs/QImageSurface.h"
#include "ui/state/AppState.h"
#include "ui/windows/TlmOres.h"

namespace kestrova::ui {
namespace {

using test::Click;
using test::Script;
using test::Trigger;

// The line graph window over the sample's two groups.
class LineGraphWindow : public ::testing::Test {
protected:
    // Decodes the sample into state.store before each test; an empty report stops the test there,
    // since no graph could be checked on an empty store.
    void SetUp() override {
        const QByteArray sample = test::ReadAll(QStringLiteral(KESTROVA_FIXTURES "/sample12.txt"));
        const DecodeResult result =
            DecodeTelemetryBytes(std::string_view(sample.data(), sample.size()), state.store);
        ASSERT_FALSE(result.report.empty());
        state.Title = "Battery Voltage";
    }

    // Shows the window until the script ends; a last step closes it with Cancel(&C).
    void run(Script& script) {
        TlmOres window(state, nullptr);
        // This step is added after the test's own steps, so it fires only once they have all run.
        script.when("TlmOres", [](QWidget* shown) { Trigger(shown, "Back"); });
        // exec blocks until the window closes; the script acts on each window as it comes up.
        window.exec();
    }

    test::TempCurrentFolder folder;
    AppState state;
};

// The picture the window shows.
QImage ShownPicture(QWidget* window) {
    const QPixmap pixmap = test::Child<QLabel>(window, "Picture")->pixmap();
    // Converted to one pixel format so pictures taken from the label, read from BMP files or drawn
    // off screen compare pixel by pixel.
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// The light red pixels of a picture: the dots and segments of a trace, nothing else.
int TracePixels(const QImage& picture) {
    // Only exact pure red counts; the frame and axes have no such pixel, so zero means no trace
    // was drawn.
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) == qRgb(255, 0, 0)) ++count;
        }
    }
    return count;
}

// The picture the window shows right after opening with title in Title.
QImage ShownForTitle(AppState& state, const QString& title) {
    // Leaves state.Title set to title after it returns, which later windows built from the same
    // state will use.
    state.Title = title;
    TlmOres window(state, nullptr);
    return ShownPicture(&window);
}

struct LoadCase {
    const char* label;
    const char* title;
    const char* drawnChannel;  // nullptr: the frame alone
};

// One instance per LoadCase, each building the window with its title.
class LoadCases : public LineGraphWindow, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCases, DrawsTheChannelTheBarGraphWindowNamed) {
    const LoadCase c = GetParam();
    state.Title = c.title;
    TlmOres window(state, nullptr);
    EXPECT_EQ(window.windowTitle(), "kestrova Linegraph");
    const QImage shown = ShownPicture(&window);
    EXPECT_EQ(shown.size(), QSize(kOresenWidthPx, kOresenHeightPx));
    // Built after the window under test, so changing state.Title here does not change the picture
    // already taken.
    const QImage frameAlone = ShownForTitle(state, QString());
    if (c.drawnChannel == nullptr) {
        EXPECT_EQ(TracePixels(shown), 0);
        // A title that names no channel draws exactly the frame that an empty title draws.
        EXPECT_TRUE(shown == frameAlone);
    } else {
        EXPECT_GT(TracePixels(shown), 0);
        // Another channel draws another picture.
        const char* other = std::string(c.title) == "Bus Voltage" ? "Sun Angle" : "Bus Voltage";
        EXPECT_FALSE(shown == ShownForTitle(state, other));
    }
}

INSTANTIATE_TEST_SUITE_P(LineGraphWindow, LoadCases,
                         ::testing::Values(LoadCase{"BatteryVoltage", "Battery Voltage", "BatAVol"},
                                           LoadCase{"AnalogTxPower", "Analog Tx Power", "AnalWatt"},
                                           LoadCase{"MenuCaptionIsNoTitle", "Analog  Tx Power",
                                                    nullptr},
                                           LoadCase{"NoTitle", "", nullptr}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

// Channel items replace the trace rather than add to it: SunAmp then BusVol draws the same picture
// as BusVol alone.
TEST_F(LineGraphWindow, TwoChannelItemsInARowLeaveOnlyTheSecond) {
    QImage twoPicks;
    QImage onePick;
    {
        Script script;
        script.when("TlmOres", [&](QWidget* window) {
            Trigger(window, "SunAmp");
            Trigger(window, "BusVol");
            twoPicks = ShownPicture(window);
        });
        run(script);
    }
    {
        Script script;
        script.when("TlmOres", [&](QWidget* window) {
            Trigger(window, "BusVol");
            onePick = ShownPicture(window);
        });
        run(script);
    }
    // The items change the picture but not state.Title, which ShownForTitle below sets again.
    EXPECT_EQ(state.Title, "Battery Voltage");
    EXPECT_TRUE(twoPicks == onePick);
    EXPECT_GT(TracePixels(onePick), 0);
    EXPECT_FALSE(onePick == ShownForTitle(state, "Battery Voltage"));
}

// Save(&S) up to the file window, where the name is typed and OK pressed.
void SaveSteps(Script& script, const QString& name, test::SeenMessage* reminder,
               QString* fileWindowTitle = nullptr) {
    // Save first shows a reminder message, read into reminder, and then the file window, where the
    // name is typed and OK clicked.
    script.when("TlmOres", [](QWidget* window) { Trigger(window, "Save"); })
        .when("kestrovaMessage", test::ReadMessage(reminder))
        .when("TlmOpSv", [name, fileWindowTitle](QWidget* fileWindow) {
            // Read only when the caller asked for it.
            if (fileWindowTitle != nullptr) *fileWindowTitle = fileWindow->windowTitle();
            test::TypeName(fileWindow, name);
            Click(fileWindow, "OkFile");
        });
}

QImage ReadBmp(const QString& path) {
    // Read as BMP by force, since a file saved as "graph" has no extension to tell the format.
    return QImage(path, "BMP").convertToFormat(QImage::Format_RGB32);
}

struct SaveCase {
    const char* label;
    const char* pickedItem;  // nullptr: saved right after opening
};

class SaveCases : public LineGraphWindow, public ::testing::WithParamInterface<SaveCase> {};

// The typed name "graph" gets no extension added: the folder ends with that one file, starting
// with the BMP signature and holding the picture shown after saving.
TEST_P(SaveCases, WritesTheShownPictureUnderExactlyTheTypedName) {
    const SaveCase c = GetParam();
    test::SeenMessage reminder;
    QString fileWindowTitle;
    QImage shown;
    {
        Script script;
        if (c.pickedItem != nullptr) {
            script.when("TlmOres", [&](QWidget* window) { Trigger(window, c.pickedItem); });
        }
        SaveSteps(script, "graph", &reminder, &fileWindowTitle);
        // Taken after the save, when the window is back, so the file is compared with what is
        // shown then.
        script.when("TlmOres", [&](QWidget* window) { shown = ShownPicture(window); });
        run(script);
    }
    EXPECT_EQ(reminder.title, "kestrova");
    EXPECT_EQ(reminder.text, "BMP file extension !");
    EXPECT_EQ(fileWindowTitle, "kestrova Save with BMP");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"graph"}));
    EXPECT_TRUE(test::ReadAll(folder.file("graph")).startsWith("BM"));
    EXPECT_TRUE(ReadBmp(folder.file("graph")) == shown);
    EXPECT_GT(TracePixels(shown), 0);
}

INSTANTIATE_TEST_SUITE_P(LineGraphWindow, SaveCases,
                         ::testing::Values(SaveCase{"RightAfterOpening", nullptr},
                                           SaveCase{"AfterAChannelItem", "BatAVol"}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

// After cancelling the file window no file exists, and a second Save goes through the reminder and
// the file window again and writes only its own name.
TEST_F(LineGraphWindow, CancelInTheFileWindowSavesNothingAndTheNextSaveStartsAfresh) {
    test::SeenMessage reminder;
    QStringList filesAfterCancel;
    {
        Script script;
        script.when("TlmOres", [](QWidget* window) { Trigger(window, "Save"); })
            .when("kestrovaMessage", test::ReadMessage(&reminder))
            .when("TlmOpSv", [](QWidget* fileWindow) { Click(fileWindow, "NoFile"); })
            .when("TlmOres",
                  [&](QWidget*) { filesAfterCancel = QDir(folder.path()).entryList(QDir::Files); });
        // The same reminder is read again and overwritten.
        SaveSteps(script, "second.bmp", &reminder);
        run(script);
    }
    EXPECT_EQ(filesAfterCancel, QStringList());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"second.bmp"}));
}

struct PictureOverwriteCase {
    const char* label;
    const char* button;
    bool replaced;
};

class OverwriteCases : public LineGraphWindow,
                       public ::testing::WithParamInterface<PictureOverwriteCase> {};

// old.bmp holds text, not a picture; typing its name brings up the question window. Command1
// replaces the file with the shown picture, while Command2 leads back to the file window,
// cancelled here, and leaves the text as it was.
TEST_P(OverwriteCases, ATypedNameOfAnExistingFileIsAskedAbout) {
    const PictureOverwriteCase c = GetParam();
    test::WriteAll(folder.file("old.bmp"), "old picture");
    test::SeenMessage reminder;
    QImage shown;
    {
        Script script;
        SaveSteps(script, "old.bmp", &reminder);
        script.when("TlmMsge", [&](QWidget* question) { Click(question, c.button); });
        // Only the refused case returns to the file window.
        if (!c.replaced) {
            script.when("TlmOpSv", [](QWidget* fileWindow) { Click(fileWindow, "NoFile"); });
        }
        script.when("TlmOres", [&](QWidget* window) { shown = ShownPicture(window); });
        run(script);
    }
    if (c.replaced) {
        EXPECT_TRUE(ReadBmp(folder.file("old.bmp")) == shown);
    } else {
        EXPECT_EQ(test::ReadAll(folder.file("old.bmp")), "old picture");
    }
}

INSTANTIATE_TEST_SUITE_P(LineGraphWindow, OverwriteCases,
                         ::testing::Values(PictureOverwriteCase{"Yes", "Command1", true},
                                           PictureOverwriteCase{"No", "Command2", false}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

struct FailedSaveCase {
    const char* label;
    const char* name;
    bool folderInTheWay;  // a folder of that name, with a file in it, already exists
};

class FailedSaveCases : public LineGraphWindow,
                        public ::testing::WithParamInterface<FailedSaveCase> {};

// A save that cannot be written shows a message and keeps the window with the same picture. The
// cases are a name inside a folder that does not exist and a name taken by a folder holding a
// file.
TEST_P(FailedSaveCases, SaysWhyAndKeepsTheWindowWithItsDrawing) {
    const FailedSaveCase c = GetParam();
    if (c.folderInTheWay) {
        ASSERT_TRUE(QDir(folder.path()).mkdir(c.name));
        test::WriteAll(folder.file(QString(c.name) + "/kept"), "kept");
    }
    test::SeenMessage reminder;
    test::SeenMessage failure;
    QImage before;
    QImage after;
    {
        Script script;
        script.when("TlmOres", [&](QWidget* window) { before = ShownPicture(window); });
        SaveSteps(script, c.name, &reminder);
        // A folder of that name counts as an existing file, so the overwrite question comes up and
        // Command1 goes on to the failed write.
        if (c.folderInTheWay) {
            script.when("TlmMsge", [](QWidget* question) { Click(question, "Command1"); });
        }
        script.when("kestrovaMessage", test::ReadMessage(&failure))
            .when("TlmOres", [&](QWidget* window) { after = ShownPicture(window); });
        run(script);
    }
    EXPECT_EQ(failure.title, "kestrova");
    const QString prefix = "The file " + folder.file(c.name) + " could not be saved: ";
    // After the prefix the message must give a reason, so a bare prefix fails.
    EXPECT_TRUE(failure.text.startsWith(prefix) && failure.text.size() > prefix.size())
        << failure.text.toStdString();
    EXPECT_FALSE(before.isNull());
    // The failed write leaves the drawing as it was before Save.
    EXPECT_TRUE(after == before);
    if (c.folderInTheWay) {
        // Nothing in the folder that blocked the name is removed.
        EXPECT_EQ(test::ReadAll(folder.file(QString(c.name) + "/kept")), "kept");
    }
}

INSTANTIATE_TEST_SUITE_P(LineGraphWindow, FailedSaveCases,
                         ::testing::Values(FailedSaveCase{"MissingFolder",
                                                          "no-such-folder/graph.bmp", false},
                                           FailedSaveCase{"FolderInTheWay", "graph.bmp", true}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

// ctest runs this case again on a screen at 200 %.
TEST_F(LineGraphWindow, ShowsAtTheScreensPixelRatioAndSavesAsAt100Percent) {
    // Run at 100 %, ratio is 1 and the check below still holds; at 200 % the pixmap is twice as
    // large each way.
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QPixmap shown;
    test::SeenMessage reminder;
    {
        Script script;
        script.when("TlmOres", [&](QWidget* window) {
            shown = test::Child<QLabel>(window, "Picture")->pixmap();
        });
        SaveSteps(script, "graph.bmp", &reminder);
        run(script);
    }
    EXPECT_EQ(shown.devicePixelRatio(), ratio);
    // The label's pixmap is drawn at the screen's pixels and scaled back by its device pixel
    // ratio.
    EXPECT_EQ(shown.size(), QSize(kOresenWidthPx, kOresenHeightPx) * ratio);

    // Draws the same graph off screen at 100 %, axes then the fixture's channel trace, so the
    // saved BMP must match a drawing that does not depend on the screen.
    QImageSurface at100Percent(QSize(kOresenWidthPx, kOresenHeightPx), kOresenFontPt);
    DrawOresenAxes(at100Percent, state.store);
    DrawOresenTrace(at100Percent, state.store, *FindOresenChannelByTitle("Battery Voltage"));
    EXPECT_TRUE(ReadBmp(folder.file("graph.bmp")) == at100Percent.image());
}

struct PrintCase {
    const char* label;
    const char* pdfName;
    bool confirm;
    bool printed;
    // For PrinterFailure the text expected is "Could not print on " + pdf + ": the printer did not
    // start.".
    const char* message;  // nullptr: none; otherwise after "Could not print on <pdf>"
};

class PrintCases : public LineGraphWindow, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintCases, PrintsThePictureOrSaysWhyNot) {
    const PrintCase c = GetParam();
    const QString pdf = folder.file(c.pdfName);
    // Output goes to a PDF in the temporary folder, so whether anything printed is read from the
    // file's header.
    state.printer().setOutputFormat(QPrinter::PdfFormat);
    state.printer().setOutputFileName(pdf);
    test::SeenMessage message;
    {
        Script script;
        script.when("TlmOres", [](QWidget* window) { Trigger(window, "Print"); })
            .when("printDialog", [&](QWidget* dialog) {
                if (c.confirm) {
                    static_cast<QPrintDialog*>(dialog)->accept();
                } else {
                    static_cast<QPrintDialog*>(dialog)->reject();
                }
            });
        // A message step is added only when the case expects one.
        if (c.message != nullptr) script.when("kestrovaMessage", test::ReadMessage(&message));
        run(script);
    }
    EXPECT_EQ(test::ReadAll(pdf).startsWith("%PDF"), c.printed);
    // Without a message step, message.text stays empty and is checked to be so.
    EXPECT_EQ(message.text, c.message != nullptr ? "Could not print on " + pdf + c.message : "");
}

INSTANTIATE_TEST_SUITE_P(LineGraphWindow, PrintCases,
                         ::testing::Values(PrintCase{"ToPdf", "graph.pdf", true, true, nullptr},
                                           PrintCase{"DialogCancelled", "graph.pdf", false, false,
                                                     nullptr},
                                           PrintCase{"PrinterFailure", "no-such-folder/graph.pdf",
                                                     true, false, ": the printer did not start."}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

// A channel item that names no channel would do nothing, or crash, only when clicked.
TEST_F(LineGraphWindow, EverySelectItemNamesAChannel) {
    // Every item under Select(&L) must resolve to a channel; 21 is the number of leaf captions
    // under Select(&L) in the list checked below.
    TlmOres window(state, nullptr);
    const QStringList items = test::MenuItemNames(&window, QStringLiteral("Select(&L)"));
    for (const QString& item : items) {
        SCOPED_TRACE(item.toStdString());
        EXPECT_NE(FindOresenChannelByMenuItem(item.toStdString()), nullptr);
    }
    EXPECT_EQ(items.size(), 21);
}

TEST_F(LineGraphWindow, MenusCarryTheirCaptions) {
    TlmOres window(state, nullptr);
    // The menu bar is found under an empty name, and each caption is given as its path joined by
    // ">". The whole list is compared, so order and the exact text of every caption count.
    EXPECT_EQ(test::MenuCaptions(test::Child<QMenuBar>(&window, "")->actions()),
              QStringList({"Select(&L)",
                           "Select(&L)>Current",
                           "Select(&L)>Current>Solar Current",
                           "Select(&L)>Current>Battery Current",
                           "Select(&L)>Voltage",
                           "Select(&L)>Voltage>Battery Voltage",
                           "Select(&L)>Voltage>Battery Middle Voltage",
                           "Select(&L)>Voltage>Bus Voltage",
                           "Select(&L)>Voltage>+5V Stabilizer Voltage",
                           "Select(&L)>Voltage>-5V Stabilizer Voltage",
                           "Select(&L)>Voltage>+10V Stabilizer Voltage",
                           "Select(&L)>Power",
                           "Select(&L)>Power>Analog  Tx Power",
                           "Select(&L)>Power>Digital Tx Power",
                           "Select(&L)>Temperrature",
                           "Select(&L)>Temperrature>Battery Cell Temp.",
                           "Select(&L)>Temperrature>Structure Temp. 1",
                           "Select(&L)>Temperrature>Structure Temp. 2",
                           "Select(&L)>Temperrature>Structure Temp. 3",
                           "Select(&L)>Temperrature>Structure Temp. 4",
                           "Select(&L)>Temperrature>Solar Panel Temp. 1",
                           "Select(&L)>Temperrature>Solar Panel Temp. 2",
                           "Select(&L)>Temperrature>Solar Panel Temp. 3",
                           "Select(&L)>Temperrature>Digital Tx Temp.",
                           "Select(&L)>Spin Period",
                           "Select(&L)>Sun Angle",
                           "Save(&S)",
                           "Print(&P)",
                           "Cancel(&C)",
                           "Exit(&E)"}));
}

}  // namespace
}  // namespace kestrova::ui
