#pragma once

// What the tests of the desktop program over an archive share: a folder of their own with
// the sample data file and an archive's place in it, a look into the archive, and opening
// a file as the user does.

#include <gtest/gtest.h>

#include <vector>

#include "UiDriver.h"
#include "archive/Archive.h"
#include "decoder/ChannelCatalogue.h"
#include "ui/state/HistoryChoices.h"
#include "ui/windows/TlmCntr.h"
#include "ui/windows/TlmHist.h"

namespace kestrova::ui {

// The passes in the archive at path, oldest first; none when it cannot be read.
inline std::vector<archive::PassSummary> PassesIn(const QString& path) {
    archive::ArchiveOutcome outcome;
    const auto opened =
        archive::Archive::Open(path.toStdString(), outcome, {archive::Access::ReadOnly});
    std::vector<archive::PassSummary> passes;
    if (opened) {
        EXPECT_TRUE(opened->listPasses({}, passes).ok());
    }
    return passes;
}

// Opens file through the main window's Datafile Selection and closes the analysis window;
// message, when given, receives the one message shown on the way.
inline void OpenThroughTheFileWindow(TlmCntr& window, const QString& file,
                                     test::SeenMessage* message = nullptr) {
    test::Script script;
    script.when("TlmOpSv", [&](QWidget* fileWindow) {
        test::PickFile(fileWindow, file);
        test::Click(fileWindow, "OkFile");
    });
    if (message != nullptr) script.when("kestrovaMessage", test::ReadMessage(message));
    script.when("TlmDecd", [](QWidget* analysis) { analysis->close(); });
    test::Click(&window, "OpenComd");
}

// A current folder of the test's own holding sample12.txt, with archive_ the path of an
// archive in it (none is made), and the History window's choices at their first values,
// whatever an earlier test left.
class ArchiveWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetHistoryChoices();
        folder_.addFixture("sample12.txt");
    }

    static void ForgetHistoryChoices() {
        RememberHistoryChoices({{kBatteryVoltageSlot}, -1, TlmHist::All, {}, {}});
    }

    test::TempCurrentFolder folder_;
    const QString archive_ = folder_.file("archive.sqlite");
};

}  // namespace kestrova::ui
