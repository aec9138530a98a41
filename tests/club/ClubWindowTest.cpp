// The desktop program with a club as the archive it reads: the History window shows the
// club's passes, each joined pass once with its stations, and the settings that name the
// club are kept without a password.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeView>

#include "ClubStations.h"
#include "UiDriver.h"
#include "ui/state/AppState.h"
#include "ui/state/ArchiveSettings.h"
#include "ui/state/HistoryChoices.h"
#include "ui/windows/TlmCntr.h"
#include "ui/windows/TlmHist.h"

namespace kestrova::testing {
namespace {

using ui::test::Click;
using ui::test::Script;
using ui::test::SeenMessage;

// Each test starts from the club that pushTwoStations fills, plus a third station name, reader_,
// that pushes nothing and is used only to read or pull; the window's remembered state is reset
// first so leftovers from an earlier test cannot steer this one.
class ClubWindowTest : public ClubStationsTest {
protected:
    void SetUp() override {
        ClubStationsTest::SetUp();
        // The History window's remembered choices are set to one fixed value, so every window
        // opened below starts from the same choices.
        ui::RememberHistoryChoices({{4}, -1, ui::TlmHist::All, {}, {}});
        // Empty archive settings, so no club address or station name kept by an earlier test is
        // picked up.
        ui::RememberArchiveSettings({});
        pushTwoStations();
        reader_ = makeStation("RD1ER");
        // The station's own archive; only the pull test fills it, while the other tests point the
        // state at the club instead.
        state_.setArchivePath(QString::fromStdString(pathOf("own.sqlite")));
    }

    std::string reader_;
    ui::AppState state_;
};

// Cell text by role; the tool tip role is where the list names the stations that received a pass.
QString Cell(const QTreeView* list, int row, int column, int role = Qt::DisplayRole) {
    return list->model()->index(row, column).data(role).toString();
}

// Passes 1, 2 and 3 were received at kMarch, kMarch + 600 and kMarch + 1200, so pass 1 is row 2;
// its two receptions (groups 1 to 6 and 4 to 10) join into one pass of ten groups listed once,
// under the first station's file name and with both stations in its tip.
TEST_F(ClubWindowTest, TheHistoryWindowShowsTheClubsPassesWithTheirStations) {
    // The club address names the reader as its user and carries no password; the second argument
    // is empty.
    state_.archive().setClub(QString::fromStdString(address() + " user=" + reader_), "");
    ui::TlmHist history(state_);
    history.resize(900, 600);
    history.show();
    QTreeView* passes = history.passList();
    // Newest first: passes 3, 2 and 1.
    ASSERT_EQ(passes->model()->rowCount(), 3);
    EXPECT_EQ(Cell(passes, 2, 0), "1");
    EXPECT_EQ(Cell(passes, 2, 2), "10");
    EXPECT_EQ(Cell(passes, 2, 3), "a.txt");
    EXPECT_EQ(Cell(passes, 2, 0, Qt::ToolTipRole),
              QString::fromStdString("received by " + first_ + ", " + second_));
    history.chooseChannel(0);
    // Asked at kMarch, the time of pass 1's first group, so the tip begins with that pass, its
    // file, both stations and group 1.
    const QString tip = history.pointsText(kMarch, kMarch, kMarch);
    EXPECT_TRUE(tip.startsWith(QString::fromStdString("Pass 1: a.txt\nreceived by " + first_ +
                                                      ", " + second_ +
                                                      "\n2026-03-14 10:20 UTC, "
                                                      "group 1\n")))
        << tip.toStdString();
    // A club's passes leave it through its keeper.
    passes->setCurrentIndex(passes->model()->index(2, 0));
    // On a club pass the remove button stays disabled while open is enabled.
    EXPECT_FALSE(ui::test::Child<QPushButton>(&history, "RemoveComd")->isEnabled());
    EXPECT_TRUE(ui::test::Child<QPushButton>(&history, "OpenComd")->isEnabled());
}

// After pulling, own.sqlite holds the club's three passes and the window reads it with no club
// set; each pass still names its stations: pass 2 only the first station, pass 3 only the second.
TEST_F(ClubWindowTest, TheHistoryWindowOfAStationsOwnArchiveNamesThePulledPassesStations) {
    const CliRun pulled = RunCli(
        {"archive", "pull", "--archive", pathOf("own.sqlite"), "--station", reader_, address()});
    ASSERT_EQ(pulled.exitCode, 0) << pulled.err;
    ui::TlmHist history(state_);
    history.show();
    QTreeView* passes = history.passList();
    ASSERT_EQ(passes->model()->rowCount(), 3);
    EXPECT_EQ(Cell(passes, 2, 3), "a.txt");
    EXPECT_EQ(Cell(passes, 2, 0, Qt::ToolTipRole),
              QString::fromStdString("received by " + first_ + ", " + second_));
    EXPECT_EQ(Cell(passes, 1, 0, Qt::ToolTipRole), QString::fromStdString("received by " + first_));
    EXPECT_EQ(Cell(passes, 0, 0, Qt::ToolTipRole),
              QString::fromStdString("received by " + second_));
}

// The host is a directory without a server, so libpq tries a socket file that does not exist
// there; an empty pending list shows the scripted answer to the message window was used.
TEST_F(ClubWindowTest, AClubThatCannotBeReachedIsToldOnce) {
    const std::string club = "host=" + pathOf("nowhere") + " port=5432 dbname=club user=" + reader_;
    state_.archive().setClub(QString::fromStdString(club), "");
    SeenMessage message;
    Script script;
    script.when("kestrovaMessage", ui::test::ReadMessage(&message));
    ui::TlmHist history(state_);
    history.show();
    EXPECT_TRUE(script.pending().isEmpty());
    // libpq's reason and its hint on the next line, told as two sentences.
    EXPECT_EQ(message.text.toStdString(),
              "The club \"" + club + "\" cannot be reached: connection to server on socket \"" +
                  pathOf("nowhere") +
                  "/.s.PGSQL.5432\" failed: No such file or directory. Is the server running "
                  "locally and accepting connections on that socket?");
}

// The scripted steps answer the windows in order: the settings dialog with a password in the
// address, the refusal message, then the dialog again with the bare address and a station name.
TEST_F(ClubWindowTest, SettingsNameTheClubTheHistoryWindowReadsAndRefuseAPassword) {
    // The variable would name the archive before the settings do.
    const QByteArray tests = qgetenv("KESTROVA_ARCHIVE");
    // Restored at the end, so later tests see the variable again.
    qunsetenv("KESTROVA_ARCHIVE");
    ui::TlmCntr window(state_);
    window.show();
    const QString club = QString::fromStdString(address() + " user=" + reader_);
    SeenMessage refused;
    {
        Script script;
        script
            .when("ArchiveSettings",
                  [&](QWidget* settings) {
                      ui::test::Child<QLineEdit>(settings, "ArchiveLocation")
                          ->setText(club + " password=s3cret");
                      Click(settings, "OkComd");
                  })
            .when("kestrovaMessage", ui::test::ReadMessage(&refused))
            .when("ArchiveSettings", [&](QWidget* settings) {
                ui::test::Child<QLineEdit>(settings, "ArchiveLocation")->setText(club);
                ui::test::Child<QLineEdit>(settings, "StationName")->setText("DL1AB");
                Click(settings, "OkComd");
            });
        // Triggering the menu opens the dialog, and the script works through all three steps
        // before this returns.
        window.menuBar()->findChild<QAction*>("ArchSett")->trigger();
    }
    EXPECT_TRUE(
        refused.text.startsWith("The archive cannot be read there: the club address "
                                "holds a password"))
        << refused.text.toStdString();
    // The refusal must not echo the password it was given.
    EXPECT_FALSE(refused.text.contains("s3cret"));
    const ui::ArchiveSettings kept = ui::RememberedArchiveSettings();
    // The kept address is the second one typed, without the password.
    EXPECT_EQ(kept.archiveLocation, club);
    EXPECT_EQ(kept.stationName, "DL1AB");
    EXPECT_TRUE(state_.archive().readsClub());
    window.menuBar()->findChild<QAction*>("Hist")->trigger();
    auto* history = window.findChild<ui::TlmHist*>();
    ASSERT_NE(history, nullptr);
    // Opened from the menu, the History window reads the club named in the settings and finds its
    // three passes.
    EXPECT_EQ(history->passList()->model()->rowCount(), 3);
    // The settings and the variable are put back so later tests start as this one did.
    ui::RememberArchiveSettings({});
    qputenv("KESTROVA_ARCHIVE", tests);
}

}  // namespace
}  // namespace kestrova::testing
