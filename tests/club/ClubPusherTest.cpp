// The desktop program pushing the station's decodes to its club in the background: each
// decode reaches the club, the main window counts what has not, a club that cannot be
// reached is told once, and a club that holds a push up stops neither a window nor the
// program's end.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "ClubStations.h"
#include "UiDriver.h"
#include "archive/Archive.h"
#include "decoder/TlmDcdB.h"
#include "ui/settings/SettingsFile.h"
#include "ui/state/AppState.h"
#include "ui/windows/TlmCntr.h"
#include "ui/windows/TlmHist.h"
#include "windows/ArchiveWindowTest.h"

namespace kestrova::testing {
namespace {

using ui::test::Script;
using ui::test::SeenMessage;

// Long enough for any push of these tests on a busy machine; only a fault waits it out.
constexpr int kPushWaitMs = 30000;

// A socket that lets clients in and never answers, as a server that hangs does.
class SilentServer {
public:
    explicit SilentServer(const std::string& path) {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un place{};
        place.sun_family = AF_UNIX;
        std::snprintf(place.sun_path, sizeof place.sun_path, "%s", path.c_str());
        EXPECT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&place), sizeof place), 0);
        EXPECT_EQ(::listen(socket_, 4), 0);
        path_ = path;
    }
    ~SilentServer() {
        for (const int client : clients_) ::close(client);
        ::close(socket_);
        ::unlink(path_.c_str());
    }
    // Waits for the next client and keeps it waiting.
    void takeClient() { clients_.push_back(::accept(socket_, nullptr, nullptr)); }

private:
    int socket_ = -1;
    std::string path_;
    std::vector<int> clients_;
};

class ClubPusherTest : public ClubStationsTest {
protected:
    void SetUp() override {
        ClubStationsTest::SetUp();
        station_ = makeStation("DL1AB");
        // Short: a socket's path holds at most 107 bytes.
        char folder[] = "/tmp/kestrova-club-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        clubFolder_ = folder;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(clubFolder_, ignored);
        ClubStationsTest::TearDown();
    }

    // The club as the station names it: the test's database through a folder of its own,
    // where the server's socket is linked while the club can be reached.
    std::string clubAddress() const {
        return "host=" + clubFolder_.string() + " port=" + port_ + " dbname=" + database_;
    }
    std::string clubSocket() const { return (clubFolder_ / (".s.PGSQL." + port_)).string(); }
    void reachable(bool can) {
        std::filesystem::remove(clubSocket());
        if (can) {
            std::filesystem::create_symlink(socketFolder_ + "/.s.PGSQL." + port_, clubSocket());
        }
    }

    // A run of the desktop program whose settings name the club and the station.
    void setUp(ui::AppState& state) {
        state.setArchiveFromCommandLine(pathOf("own.sqlite"));
        state.applyArchiveSettings(
            {"", QString::fromStdString(clubAddress()), QString::fromStdString(station_)});
    }

    // Decodes made-up pass p of three groups as the file window does and keeps it.
    void decode(ui::AppState& state, int p) {
        const std::string path = pathOf("pass" + std::to_string(p) + ".txt");
        std::ofstream(path) << dataFile(satelliteGroups(p, 1, 3));
        TelemetryStore store;
        const DecodeResult result = DecodeTelemetry(path, store);
        ASSERT_TRUE(result.outcome.ok());
        state.archive().keepPass(nullptr, QString::fromStdString(path), store, result);
        state.archive().flush();
    }

    static void settle(ui::AppState& state) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return state.clubPusher().idle(); }, kPushWaitMs));
    }

    static QString countShown(ui::TlmCntr& window) {
        return ui::test::Child<QLabel>(&window, "ClubCount")->text();
    }

    // The count as the History window's summary ends with it; empty when it names none.
    static QString countInHistory(ui::TlmHist& window) {
        const QString summary = ui::test::Child<QLabel>(&window, "Summary")->text();
        const QString count = summary.section(QStringLiteral("; "), -1);
        return count.endsWith(QStringLiteral(" not yet at the club")) ? count : QString();
    }

    // The club's passes: each pass's file names, sorted.
    std::vector<std::string> filesAtClub() {
        std::vector<std::string> files;
        for (const club::ClubPass& pass : passesOf(address())) {
            for (const club::ClubReception& reception : pass.receptions) {
                EXPECT_EQ(reception.station, station_);
                files.push_back(reception.fileName);
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string station_;
    std::filesystem::path clubFolder_;
};

TEST_F(ClubPusherTest, EachDecodeGoesToTheClubAndTheCountFallsToZero) {
    reachable(true);
    ui::AppState state;
    setUp(state);
    ui::TlmCntr window(state);
    window.show();
    QSignalSpy counts(&state.clubPusher(), &ui::ClubPusher::notAtClubChanged);
    // Nothing decoded yet: nothing to send, nothing to tell.
    state.startClubPushes();
    settle(state);
    EXPECT_EQ(counts.count(), 0);
    for (const int p : {1, 2}) {
        decode(state, p);
        settle(state);
    }
    EXPECT_EQ(filesAtClub(), (std::vector<std::string>{"pass1.txt", "pass2.txt"}));
    // Each decode counted until its push took it.
    ASSERT_EQ(counts.count(), 4);
    EXPECT_EQ(counts.at(0).at(0).toInt(), 1);
    EXPECT_EQ(counts.at(1).at(0).toInt(), 0);
    EXPECT_EQ(counts.at(2).at(0).toInt(), 1);
    EXPECT_EQ(counts.at(3).at(0).toInt(), 0);
    EXPECT_EQ(countShown(window), "");
}

TEST_F(ClubPusherTest, AClubThatCannotBeReachedIsToldOnceUntilItIsReachedAgain) {
    // libpq's reason and its hint on the next line, told as two sentences.
    const QString told = QString::fromStdString(
        "The club \"" + clubAddress() + "\" cannot be reached: connection to server on socket \"" +
        clubSocket() +
        "\" failed: No such file or directory. Is the server running locally and accepting "
        "connections on that socket?");
    const QString passesStay = QStringLiteral(
        "\nThe decoded passes stay in the station's own archive and go to the club once it "
        "can take them: kestrova tries again from time to time.");
    {
        ui::AppState state;
        setUp(state);
        ui::TlmCntr window(state);
        window.show();
        // Opened once the archive holds a pass, as a user opens it to look at passes.
        std::unique_ptr<ui::TlmHist> history;
        QSignalSpy trouble(&state.clubPusher(), &ui::ClubPusher::trouble);
        state.startClubPushes();
        settle(state);
        const struct {
            bool reachable;
            int troubleTold;  // in all, after the decode
            const char* shown;
        } decodes[] = {
            {false, 1, "1 pass not yet at the club"},   {false, 1, "2 passes not yet at the club"},
            {false, 1, "3 passes not yet at the club"}, {true, 1, ""},
            {false, 2, "1 pass not yet at the club"},
        };
        int p = 0;
        for (const auto& step : decodes) {
            SCOPED_TRACE(++p);
            reachable(step.reachable);
            SeenMessage message;
            {
                Script script;
                if (trouble.count() < step.troubleTold) {
                    script.when("kestrovaMessage", ui::test::ReadMessage(&message));
                }
                decode(state, p);
                settle(state);
                EXPECT_TRUE(QTest::qWaitFor([&] { return script.pending().isEmpty(); }));
            }
            EXPECT_EQ(trouble.count(), step.troubleTold);
            if (!message.text.isEmpty()) {
                EXPECT_EQ(message.title, "kestrova");
                EXPECT_EQ(message.text.toStdString(), (told + passesStay).toStdString());
            }
            EXPECT_EQ(countShown(window), step.shown);
            if (history == nullptr) {
                history = std::make_unique<ui::TlmHist>(state);
                history->resize(900, 600);
                history->show();
            }
            EXPECT_EQ(countInHistory(*history), step.shown);
        }
    }
    // The next run knows what the club took before it could not be reached again.
    ui::AppState state;
    setUp(state);
    ui::TlmCntr window(state);
    QSignalSpy trouble(&state.clubPusher(), &ui::ClubPusher::trouble);
    {
        Script script;
        script.when("kestrovaMessage", [](QWidget* message) { message->close(); });
        state.startClubPushes();
        settle(state);
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.pending().isEmpty(); }));
    }
    EXPECT_EQ(countShown(window), "1 pass not yet at the club");
    EXPECT_EQ(filesAtClub(),
              (std::vector<std::string>{"pass1.txt", "pass2.txt", "pass3.txt", "pass4.txt"}));
}

TEST_F(ClubPusherTest, AClubThatCannotBeReachedIsTriedAgainWithoutADecodeAndToldOnce) {
    ui::AppState state;
    setUp(state);
    state.clubPusher().setFirstRetryMs(100);
    ui::TlmCntr window(state);
    window.show();
    QSignalSpy trouble(&state.clubPusher(), &ui::ClubPusher::trouble);
    QSignalSpy ended(&state.clubPusher(), &ui::ClubPusher::pushEnded);
    reachable(false);
    {
        Script script;
        script.when("kestrovaMessage", [](QWidget* message) { message->close(); });
        state.startClubPushes();
        decode(state, 1);
        // The push at start, the decode's, then two tries on the timer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended.count() >= 4; }, kPushWaitMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.pending().isEmpty(); }));
    }
    EXPECT_EQ(trouble.count(), 1);
    EXPECT_EQ(countShown(window), "1 pass not yet at the club");
    // Reached again: a try on the timer sends the pass, with no decode to start it.
    reachable(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return countShown(window).isEmpty(); }, kPushWaitMs));
    EXPECT_EQ(filesAtClub(), std::vector<std::string>{"pass1.txt"});
    EXPECT_EQ(trouble.count(), 1);
}

TEST_F(ClubPusherTest, APushReadsOnlyWhatChangedSinceTheMarkTheLastLeft) {
    reachable(true);
    // Two passes decoded, and a mark in the settings that says the club holds them: it
    // matches how the archive's readings stand and what the club holds of the station.
    for (const int p : {1, 2}) {
        ui::AppState state;
        state.setArchivePath(QString::fromStdString(pathOf("own.sqlite")));
        decode(state, p);
    }
    club::PushMark mark;
    {
        archive::ArchiveOutcome outcome;
        auto local =
            archive::Archive::Open(pathOf("own.sqlite"), outcome, {archive::Access::ReadOnly});
        ASSERT_NE(local, nullptr) << outcome.message;
        std::vector<archive::OwnReadingState> states;
        ASSERT_TRUE(local->ownReadingStates(states).ok());
        ASSERT_EQ(states.size(), 2u);
        mark.through = states.back().passId;
        mark.readings = club::ReadingsDigest(states, mark.through);
        std::string error;
        club::ClubOutcome connected;
        auto club =
            club::Club::Connect(*club::CheckClubAddress(clubAddress(), error), station_, connected);
        ASSERT_NE(club, nullptr) << connected.message;
        ASSERT_TRUE(club->stationDigest(mark.club).ok());
    }
    ui::PushTarget target;
    {
        ui::AppState state;
        setUp(state);
        target = state.clubPusher().target();
    }
    {
        QSettings settings = ui::SettingsFile();
        settings.setValue("club/sentFor",
                          QStringList{target.archivePath, target.club, target.station});
        settings.setValue("club/sentThrough", static_cast<qint64>(mark.through));
        settings.setValue("club/sentReadings", QString::fromStdString(mark.readings));
        settings.setValue("club/sentClub", QString::fromStdString(mark.club));
    }
    // The push at start takes the mark's word: nothing older is read or sent, ...
    ui::AppState state;
    setUp(state);
    ui::TlmCntr window(state);
    state.startClubPushes();
    settle(state);
    EXPECT_EQ(filesAtClub(), std::vector<std::string>{});
    // ... and the decode after it sends itself alone.
    decode(state, 3);
    settle(state);
    EXPECT_EQ(filesAtClub(), std::vector<std::string>{"pass3.txt"});
    EXPECT_EQ(countShown(window), "");
}

TEST_F(ClubPusherTest, AClubThatHoldsAPushUpStopsNeitherTheWindowsNorTheProgramsEnd) {
    const auto keeper = superuserOfDatabase();
    const auto watcher = superuserOfDatabase();
    const struct {
        const char* name;
        std::function<std::function<void()>()> holdUp;  // returns how to wait until held
        const char* shown;                              // while held
    } holds[] = {
        {"a server that lets the push in and never answers",
         [&]() -> std::function<void()> {
             auto silent = std::make_shared<SilentServer>(clubSocket());
             return [silent] { silent->takeClient(); };
         },
         "1 pass not yet at the club"},
        {"a server whose table the keeper has locked",
         [&]() -> std::function<void()> {
             reachable(true);
             EXPECT_TRUE(keeper->run("BEGIN").ok());
             EXPECT_TRUE(
                 keeper->run("LOCK TABLE kestrova.reception IN ACCESS EXCLUSIVE MODE").ok());
             return [&] {
                 EXPECT_TRUE(QTest::qWaitFor(
                     [&] {
                         return watcher
                                    ->run(
                                        "SELECT count(*) FROM pg_stat_activity WHERE "
                                        "application_name = 'kestrova' AND wait_event_type "
                                        "= 'Lock' AND datname = current_database()",
                                        {})
                                    .number(0, 0) > 0;
                     },
                     kPushWaitMs));
             };
         },
         // Those of the run before, which the push at start finds and the lock holds up.
         "2 passes not yet at the club"},
    };
    int p = 0;
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.name);
        reachable(false);
        {
            const std::function<void()> held = hold.holdUp();
            ui::AppState state;
            setUp(state);
            ui::TlmCntr window(state);
            window.show();
            state.startClubPushes();
            decode(state, ++p);
            held();
            // The window goes on while the push waits: it shows the count, and the next
            // decode goes into the archive.
            EXPECT_TRUE(QTest::qWaitFor([&] { return countShown(window) == hold.shown; }))
                << countShown(window).toStdString();
            EXPECT_FALSE(state.clubPusher().idle());
            decode(state, ++p);
            EXPECT_EQ(ui::PassesIn(QString::fromStdString(pathOf("own.sqlite"))).size(),
                      static_cast<std::size_t>(p));
            // The program ends here, in the middle of the push.
        }
        keeper->run("ROLLBACK");
    }
    // Nothing is broken: the next run sends everything.
    reachable(true);
    ui::AppState state;
    setUp(state);
    ui::TlmCntr window(state);
    state.startClubPushes();
    settle(state);
    EXPECT_EQ(filesAtClub(),
              (std::vector<std::string>{"pass1.txt", "pass2.txt", "pass3.txt", "pass4.txt"}));
    EXPECT_EQ(countShown(window), "");
    const CliRun check = RunCli({"archive", "check", "--archive", pathOf("own.sqlite")});
    EXPECT_EQ(check.exitCode, 0) << check.err;
}

}  // namespace
}  // namespace kestrova::testing
