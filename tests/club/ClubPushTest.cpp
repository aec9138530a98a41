// Stations pushing their passes to a club on a real server: every pass once with every
// station's reception, however many push at once and wherever a push is stopped.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "ClubStations.h"
#include "RunCli.h"
#include "archive/Archive.h"
#include "club/Club.h"

namespace kestrova::testing {
namespace {

// Fixture for club push and pull tests, built on ClubStationsTest. The tests create logins with
// makeStation, send archives with push, and read the club back through passesOf and stateOf. The
// helpers below turn a club or a local archive into comparable text, so that a test can check that
// both hold the same passes.
class ClubPushTest : public ClubStationsTest {
protected:
    // Runs the command line's archive pull into archive as the given station, against the
    // fixture's club. The returned CliRun carries exitCode, out and err, and the tests compare
    // these with the exact messages.
    CliRun pull(const std::string& archive, const std::string& station) {
        return RunCli({"archive", "pull", "--archive", archive, "--station", station, address()});
    }

    // The club's passes, or the current passes of a local archive whose own station is
    // station, as "groups: station time file, ..." lines, sorted, whatever the ids.
    std::string passesAndReceptions(const std::vector<club::ClubPass>& passes) {
        // Each club reception becomes "station time file". passLine sorts these, so the order in
        // which the club returns receptions does not change the text.
        std::vector<std::string> lines;
        for (const club::ClubPass& pass : passes) {
            std::vector<std::string> receptions;
            for (const club::ClubReception& reception : pass.receptions) {
                receptions.push_back(reception.station + " " + std::to_string(reception.time) +
                                     " " + reception.fileName);
            }
            lines.push_back(passLine(pass.groups, receptions));
        }
        return sortedText(lines);
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void. On an archive that fails to open it returns an empty string, so the
    // comparison the caller makes fails visibly.
    std::string passesAndReceptions(const std::string& archivePath, const std::string& station) {
        archive::ArchiveOutcome outcome;
        auto archive = archive::Archive::Open(archivePath, outcome, {archive::Access::ReadOnly});
        EXPECT_NE(archive, nullptr) << outcome.message;
        if (archive == nullptr) return "";
        std::vector<archive::PassSummary> passes;
        // The pass list drives the loop. For each pass, its raw text and its receptions are
        // fetched by id, so the local ids never reach the output.
        EXPECT_TRUE(archive->listPasses({}, passes).ok());
        std::vector<std::string> lines;
        for (const archive::PassSummary& pass : passes) {
            archive::PassSummary summary;
            std::string rawText;
            bool found = false;
            EXPECT_TRUE(archive->passText(pass.id, summary, rawText, found).ok());
            std::vector<archive::PassReception> held;
            EXPECT_TRUE(archive->receptions(pass.id, held).ok());
            std::vector<std::string> receptions;
            for (const archive::PassReception& reception : held) {
                // A reception with an empty station is this archive's own decode. Putting the
                // given station in its place makes the line read the same as the club's reception
                // of that station.
                receptions.push_back((reception.station.empty() ? station : reception.station) +
                                     " " + std::to_string(reception.time) + " " +
                                     reception.fileName);
            }
            // ReadPassContent gives the pass's group bytes, the same form as ClubPass::groups. The
            // local line and the club line therefore hash the same bytes.
            lines.push_back(passLine(archive::ReadPassContent(rawText).bytes, receptions));
        }
        return sortedText(lines);
    }
    // Builds "count groups hash: receptions". Each group takes 60 bytes, so 360 bytes of groups
    // gives "6 groups ...". The std::hash of the bytes stands in for the bytes themselves: within
    // one test process, equal groups give equal text, and a differing group almost always changes
    // it.
    static std::string passLine(const std::string& groups, std::vector<std::string> receptions) {
        std::sort(receptions.begin(), receptions.end());
        std::string line = std::to_string(groups.size() / 60) + " groups " +
                           std::to_string(std::hash<std::string>()(groups)) + ":";
        for (const std::string& reception : receptions) line += " " + reception;
        return line;
    }
    // Sorting removes pass ids and order from the comparison. Every line ends with a newline, and
    // an empty list gives an empty string.
    static std::string sortedText(std::vector<std::string> lines) {
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }
    // The first station's x.txt (groups 1 to 6 of a pass) and the second's reception of the
    // same pass, both pushed; then the club's pass of both receptions, pulled into the first's
    // archive, takes the place of its own decode (pass 1). The first's archive.
    std::string pushedByTwoAndPulled(const std::string& first, const std::string& second,
                                     const Received& other) {
        // The first station holds x.txt, groups 1 to 6 at kMarch. The second's reception of the
        // same pass is given by the caller.
        const std::string archive =
            localArchive("first", {{"x.txt", satelliteGroups(1, 1, 6), kMarch}});
        EXPECT_EQ(push(archive, first).exitCode, 0);
        EXPECT_EQ(push(localArchive("second", {other}), second).exitCode, 0);
        // Exactly one new pass arrives: the club's single pass of both receptions. Because it is
        // pulled into the first's archive, the test that calls this starts from a club pass lying
        // over the station's own decode.
        EXPECT_EQ(pull(archive, first).out,
                  "pulled from the club \"" + address() + "\": 1 new, 0 already here\n");
        return archive;
    }
    // Two stations' archives: the same pass x, pass y received longer by the second
    // (overlapping in groups 8 to 10), and a pass each the other lacks.
    std::pair<std::string, std::string> overlappingArchives() {
        // Four passes come out of this: x twice with the same groups, five seconds apart. For y,
        // the first holds groups 1 to 10 and the second 8 to 15, which the club should join into 1
        // to 15. z is only in the first archive and w only in the second.
        return {localArchive("first", {{"x.txt", satelliteGroups(1, 1, 6), kMarch},
                                       {"y.txt", satelliteGroups(2, 1, 10), kMarch + 600},
                                       {"z.txt", satelliteGroups(3, 1, 4), kMarch + 1200}}),
                localArchive("second", {{"same-x.txt", satelliteGroups(1, 1, 6), kMarch + 5},
                                        {"later-y.txt", satelliteGroups(2, 8, 15), kMarch + 605},
                                        {"w.txt", satelliteGroups(4, 1, 5), kMarch + 1800}})};
    }
};

TEST_F(ClubPushTest, TwoStationsPushingAtOnceMakeEachPassOnceWithBothReceptions) {
    const std::string first = makeStation("DL1AB");
    const std::string second = makeStation("G4XYZ");
    const std::pair<std::string, std::string> archives = overlappingArchives();
    const std::string& firstArchive = archives.first;
    const std::string& secondArchive = archives.second;
    CliRun firstRun;
    CliRun secondRun;
    // The second push runs on its own thread while the first runs here, so both reach the club at
    // the same time. The results are only read after join.
    std::thread other([&] { secondRun = push(secondArchive, second); });
    firstRun = push(firstArchive, first);
    other.join();
    ASSERT_EQ(firstRun.exitCode, 0) << firstRun.err;
    ASSERT_EQ(secondRun.exitCode, 0) << secondRun.err;
    EXPECT_EQ(firstRun.err, "");

    const std::vector<club::ClubPass> passes = passesOf(address());
    // Four passes expected: x once with both receptions, the joined y, z and w.
    ASSERT_EQ(passes.size(), 4u);
    const struct {
        std::string groups;
        // "@place" is the reception's zero-based first group in the club's pass. later-y.txt
        // starts at group 8, so it shows "@7".
        std::vector<std::string> receptions;  // station file @place, in the order sent
    } expected[] = {
        {satelliteGroups(1, 1, 6), {first + " x.txt @0", second + " same-x.txt @0"}},
        {satelliteGroups(2, 1, 15), {first + " y.txt @0", second + " later-y.txt @7"}},
        {satelliteGroups(3, 1, 4), {first + " z.txt @0"}},
        {satelliteGroups(4, 1, 5), {second + " w.txt @0"}},
    };
    // The expected table is indexed in the order passesOf returns the passes. The receptions
    // within a pass are sorted, so their order at the club does not matter.
    for (std::size_t i = 0; i < passes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(passes[i].groups, expected[i].groups);
        EXPECT_TRUE(passes[i].conflictGroups.empty());
        std::vector<std::string> receptions;
        for (const club::ClubReception& reception : passes[i].receptions) {
            receptions.push_back(reception.station + " " + reception.fileName + " @" +
                                 std::to_string(reception.firstGroup));
        }
        std::sort(receptions.begin(), receptions.end());
        EXPECT_EQ(receptions, expected[i].receptions);
    }
    // The joined pass keeps the earlier reception's time, kMarch, not kMarch + 5.
    EXPECT_EQ(passes[0].time, kMarch);
}

TEST_F(ClubPushTest, PushingAgainSendsNothingAndSaysSo) {
    const std::string station = makeStation("DL1AB");
    const std::string archive =
        localArchive("station", {{"x.txt", satelliteGroups(1, 1, 6), kMarch},
                                 {"y.txt", satelliteGroups(2, 1, 10), kMarch + 600}});
    // The first push sends both readings as new passes.
    const CliRun once = push(archive, station);
    ASSERT_EQ(once.exitCode, 0) << once.err;
    EXPECT_EQ(once.out, "pushed to the club \"" + address() + "\" as " + station +
                            ": 2 new, 0 joined to passes there, 0 already there\n");
    // The club's state is taken before the second push. An equal state afterwards shows that the
    // second push wrote nothing, not merely that it reported nothing.
    const std::string state = stateOf(address());
    const CliRun again = push(archive, station);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "pushed to the club \"" + address() + "\" as " + station +
                             ": 0 new, 0 joined to passes there, 2 already there\n");
    EXPECT_EQ(stateOf(address()), state);
}

TEST_F(ClubPushTest, APushSinceItsMarkSendsWhatChangedAndLeavesTheClubAsAPushOfEverything) {
    const std::string station = makeStation("DL1AB");
    const std::string archive =
        localArchive("station", {{"a.txt", satelliteGroups(1, 1, 6), kMarch},
                                 {"b.txt", satelliteGroups(2, 1, 4), kMarch + 600}});
    // What a push of everything makes of the archive, in a club of its own, emptied first.
    const std::string reference = secondClub();
    initServer(reference + " user=" + superuser_);
    // Empties the reference by truncating kestrova.pass with CASCADE, then pushes the whole
    // archive into it. Because every step starts from empty, its state depends only on the
    // archive's current content.
    const auto pushedWhole = [&] {
        std::string error;
        auto keeper = club::PgConnection::Connect(reference, superuser_, error);
        EXPECT_NE(keeper, nullptr) << error;
        if (keeper != nullptr) {
            EXPECT_TRUE(keeper->run("TRUNCATE kestrova.pass CASCADE").ok());
        }
        EXPECT_EQ(push(archive, station, reference).exitCode, 0);
        return stateOf(reference);
    };
    // A push as the desktop program makes one in the background: since mark, which it moves
    // on; the files of the readings it sent, and whether it read only what changed.
    club::PushMark mark;
    // Reads the station's readings since mark into readings, together with the next mark, then
    // pushes them with PushSinceMark. The callback lets the push reread every reading in place of
    // the changed ones. On return, sinceMark tells whether the readings pushed were only the
    // changed ones. The result lists each reading in readings.latest as "file groupcount", sorted.
    const auto pushSince = [&](bool& sinceMark) {
        const auto open = [&] {
            archive::ArchiveOutcome outcome;
            auto local = archive::Archive::Open(archive, outcome, {archive::Access::ReadOnly});
            EXPECT_NE(local, nullptr) << outcome.message;
            return local;
        };
        std::string login = station;
        club::StationReadings readings;
        club::PushMark next;
        EXPECT_TRUE(club::ReadStationReadingsSince(*open(), login, mark, readings, next).ok());
        std::string error;
        club::ClubOutcome connected;
        auto club =
            club::Club::Connect(*club::CheckClubAddress(address(), error), station, connected);
        EXPECT_NE(club, nullptr) << connected.message;
        std::vector<std::string> files;
        // Without a club nothing was sent, and the empty list makes the step's comparison fail.
        if (club == nullptr) return files;
        club::PushCounts counts;
        const club::ClubOutcome pushed = club::PushSinceMark(
            *club, readings, next,
            [&](club::StationReadings& all) {
                // all is cleared before the full read, so a reread does not add to readings
                // already held.
                all = {};
                return club::ReadStationReadings(*open(), login, all);
            },
            mark, counts);
        EXPECT_TRUE(pushed.ok()) << pushed.message;
        sinceMark = readings.sinceMark;
        // readings.latest is read after the push. When the callback reread everything, it lists
        // every reading; that is why the restore and keeper steps expect all three files.
        for (const club::Reception& reception : readings.latest) {
            files.push_back(reception.fileName + " " +
                            std::to_string(reception.groups.size() / 60));
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    // Writes the file into the station's folder and adds it to the archive. A name already added,
    // such as a.txt, comes back as a reading that grew.
    const auto add = [&](const std::string& file, const std::string& groups) {
        std::ofstream(dir_ / "station" / file) << dataFile(groups);
        const CliRun added =
            RunCli({"archive", "add", "--archive", archive, (dir_ / "station" / file).string()});
        EXPECT_EQ(added.exitCode, 0) << added.err;
    };
    // Each step makes a change, pushes since the mark, and checks the files sent and whether only
    // changes were read. For "a file that grew", a.txt went from 6 to 9 groups, so only "a.txt 9"
    // is sent, with sinceMark true. A restore, or the keeper deleting the station's receptions at
    // the club, instead leads to a full read: a.txt 6, b.txt 4 and c.txt 5.
    const struct {
        const char* change;
        std::function<void()> make;
        bool sinceMark;
        std::vector<std::string> sent;  // file and groups of each reading
    } changes[] = {
        {"none yet: no mark", [] {}, false, {"a.txt 6", "b.txt 4"}},
        {"nothing", [] {}, true, {}},
        {"a new decode", [&] { add("c.txt", satelliteGroups(3, 1, 5)); }, true, {"c.txt 5"}},
        {"a file that grew", [&] { add("a.txt", satelliteGroups(1, 1, 9)); }, true, {"a.txt 9"}},
        {"its earlier reading restored",
         [&] {
             EXPECT_EQ(RunCli({"archive", "restore", "--archive", archive, "1"}).exitCode, 0);
         },
         false,
         {"a.txt 6", "b.txt 4", "c.txt 5"}},
        {"the keeper removing the station's receptions",
         [&] {
             // Deletes the station's rows from kestrova.reception directly, as the database
             // superuser, behind the archive's back.
             EXPECT_TRUE(superuserOfDatabase()
                             ->run("DELETE FROM kestrova.reception WHERE station = $1",
                                   {club::PgParam::Text(station)})
                             .ok());
         },
         false,
         {"a.txt 6", "b.txt 4", "c.txt 5"}},
        {"nothing after all that", [] {}, true, {}},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        change.make();
        bool sinceMark = false;
        EXPECT_EQ(pushSince(sinceMark), change.sent);
        EXPECT_EQ(sinceMark, change.sinceMark);
        // After every step the club must equal a whole push of the same archive, whether the step
        // sent changes only or everything.
        EXPECT_EQ(stateOf(address()), pushedWhole());
    }
}

TEST_F(ClubPushTest, ATypingSlipKeepsBothReadingsAndShowsTheOneMostStationsAgreeOn) {
    const std::string good = satelliteGroups(1, 1, 6);
    std::vector<std::string> stations;
    // The first station's reading is slipped(good, 3), and the other two send good. Each station
    // pushes in turn, at kMarch + i.
    const std::string readings[] = {slipped(good, 3), good, good};
    for (int i = 0; i < 3; ++i) {
        stations.push_back(makeStation("ST" + std::to_string(i)));
        const std::string archive =
            localArchive("station" + std::to_string(i), {{"x.txt", readings[i], kMarch + i}});
        const CliRun run = push(archive, stations.back());
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const std::vector<club::ClubPass> passes = passesOf(address());
    ASSERT_EQ(passes.size(), 1u);
    // The pass shows the groups two of the three stations sent, and records group 3 as the one
    // where readings disagree. The first reception still keeps its own slipped groups.
    EXPECT_EQ(passes[0].groups, good);
    EXPECT_EQ(passes[0].conflictGroups, std::vector<int>{3});
    ASSERT_EQ(passes[0].receptions.size(), 3u);
    EXPECT_EQ(passes[0].receptions[0].groups, readings[0]);
}

TEST_F(ClubPushTest, TenStationsPushingOverlappingPassesAtOnceEndWithEveryPassOnce) {
    constexpr int kStations = 10;
    constexpr int kPasses = 12;
    std::vector<std::string> stations;
    std::vector<std::string> archives;
    // Station s received groups first..first+11 of pass p, a window that moves with s and
    // p over the pass's 20 groups.
    const auto firstGroup = [](int s, int p) { return 1 + (s * 3 + p) % 9; };
    for (int s = 0; s < kStations; ++s) {
        stations.push_back(makeStation("ST" + std::to_string(s)));
        std::vector<Received> passes;
        for (int p = 1; p <= kPasses; ++p) {
            // Times of kMarch + p * 600 + s keep each pass's receptions a few seconds apart and
            // the passes ten minutes apart.
            passes.push_back({"pass" + std::to_string(p) + ".txt",
                              satelliteGroups(p, firstGroup(s, p), firstGroup(s, p) + 11),
                              kMarch + p * 600 + s});
        }
        archives.push_back(localArchive("station" + std::to_string(s), passes));
    }
    // runs is sized before any thread starts, so it never reallocates. Each thread writes only its
    // own element runs[s], with s captured by value.
    std::vector<CliRun> runs(kStations);
    std::vector<std::thread> pushers;
    for (int s = 0; s < kStations; ++s) {
        pushers.emplace_back([&, s] { runs[s] = push(archives[s], stations[s]); });
    }
    for (std::thread& pusher : pushers) pusher.join();
    for (int s = 0; s < kStations; ++s) {
        SCOPED_TRACE(stations[s]);
        EXPECT_EQ(runs[s].exitCode, 0) << runs[s].err;
        EXPECT_EQ(runs[s].err, "");
    }

    const std::vector<club::ClubPass> passes = passesOf(address());
    ASSERT_EQ(passes.size(), static_cast<std::size_t>(kPasses));
    for (int p = 1; p <= kPasses; ++p) {
        SCOPED_TRACE(p);
        const club::ClubPass& pass = passes[p - 1];
        // The club's pass should span the union of every station's window. Since 3s % 9 only takes
        // 0, 3 and 6, for p = 1 the first groups are 2, 5 and 8. That gives from = 2 and to = 8 +
        // 11 = 19.
        int from = 20;
        int to = 1;
        for (int s = 0; s < kStations; ++s) {
            from = std::min(from, firstGroup(s, p));
            to = std::max(to, firstGroup(s, p) + 11);
        }
        EXPECT_EQ(pass.groups, satelliteGroups(p, from, to));
        EXPECT_TRUE(pass.conflictGroups.empty());
        std::set<std::string> senders;
        for (const club::ClubReception& reception : pass.receptions) {
            senders.insert(reception.station);
            // Each reception must be the slice of the joined pass that starts at its firstGroup,
            // 60 bytes per group.
            EXPECT_EQ(reception.groups,
                      pass.groups.substr(reception.firstGroup * 60, reception.groups.size()));
        }
        EXPECT_EQ(senders, std::set<std::string>(stations.begin(), stations.end()));
        // Every station appears among the senders, and there are exactly ten receptions, so no
        // station's reading was stored twice.
        EXPECT_EQ(pass.receptions.size(), static_cast<std::size_t>(kStations));
    }
}

TEST_F(ClubPushTest, AClubOfTheFirstSchemaSetUpAgainKeepsItsReceptionsAndKnowsThem) {
    const std::string station = makeStation("DL1AB");
    std::string old;
    // clubOfTheFirstSchema fills old with the address of a club in the first schema. initServer is
    // then run on it again.
    ASSERT_NO_FATAL_FAILURE(clubOfTheFirstSchema(station, old));

    initServer(old + " user=" + superuser_);
    const std::string archive =
        localArchive("station", {{"x.txt", satelliteGroups(1, 1, 6), kMarch},
                                 {"y.txt", satelliteGroups(1, 5, 9), kMarch + 60}});
    // x.txt (groups 1 to 6) is expected to be already there and y.txt (groups 5 to 9) to join that
    // pass. So the club of the first schema must still know the station's earlier reception after
    // being set up again.
    const CliRun run = push(archive, station, old);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "pushed to the club \"" + old + "\" as " + station +
                           ": 0 new, 1 joined to passes there, 1 already there\n");
    const std::vector<club::ClubPass> passes = passesOf(old);
    ASSERT_EQ(passes.size(), 1u);
    // The joined pass spans 1 to 9 and holds both of the station's receptions.
    EXPECT_EQ(passes[0].groups, satelliteGroups(1, 1, 9));
    EXPECT_EQ(passes[0].receptions.size(), 2u);
}

TEST_F(ClubPushTest, AReadingThatGrewSincePushReplacesTheEarlierAtTheClub) {
    const std::string station = makeStation("DL1AB");
    const std::string archive =
        localArchive("station", {{"x.txt", satelliteGroups(1, 1, 6), kMarch}});
    // The first push sends the 6-group reading.
    ASSERT_EQ(push(archive, station).exitCode, 0);
    // The file grew; added again, the earlier pass stays in the archive as a revision.
    std::ofstream(dir_ / "station" / "x.txt") << dataFile(satelliteGroups(1, 1, 9));
    const CliRun added =
        RunCli({"archive", "add", "--archive", archive, (dir_ / "station" / "x.txt").string()});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // The output must name pass 1 as replaced. The grown 9-group reading becomes the current pass,
    // and the 6-group one stays as a revision.
    ASSERT_NE(added.out.find("replacing pass 1"), std::string::npos) << added.out;

    const CliRun again = push(archive, station);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // The grown reading joins the club's pass, and the earlier 6-group reading is withdrawn, shown
    // as "1 earlier readings taken back".
    EXPECT_EQ(again.out, "pushed to the club \"" + address() + "\" as " + station +
                             ": 0 new, 1 joined to passes there, 0 already there, 1 earlier "
                             "readings taken back\n");
    const std::vector<club::ClubPass> passes = passesOf(address());
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].groups, satelliteGroups(1, 1, 9));
    ASSERT_EQ(passes[0].receptions.size(), 1u);
    // Only the grown reading remains as the station's reception.
    EXPECT_EQ(passes[0].receptions[0].groups, satelliteGroups(1, 1, 9));
    // A third push finds the grown reading in place and changes nothing.
    EXPECT_EQ(push(archive, station).out, "pushed to the club \"" + address() + "\" as " + station +
                                              ": 0 new, 0 joined to passes there, 1 already "
                                              "there\n");
}

TEST_F(ClubPushTest, AnEarlierReadingRestoredIsTheStationsOneReceptionOfThePassOncePushed) {
    // A push of everything into a club of its own, emptied first: what the club should hold.
    const std::string reference = secondClub();
    initServer(reference + " user=" + superuser_);
    // The receptions of station at club, as "file: groups of the pass", sorted.
    const auto receptionsOf = [&](const std::string& club, const std::string& station) {
        std::vector<std::string> found;
        for (const club::ClubPass& pass : passesOf(club)) {
            for (const club::ClubReception& reception : pass.receptions) {
                if (reception.station != station) continue;
                found.push_back(reception.fileName + ": " +
                                std::to_string(reception.firstGroup + 1) + " to " +
                                std::to_string(reception.firstGroup + reception.groupCount));
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    // Each story starts from a 6-group a.txt that grows to 9 groups and is then restored to
    // revision 1. The stories differ in whether the reading was pushed along the way, and whether
    // a club pass was pulled over the grown reading before the restore.
    const struct {
        const char* story;
        bool pushedBefore;   // pushed once it was decoded, and again once it grew
        bool clubPassAfter;  // a club's pass pulled over the grown reading before the restore
    } stories[] = {
        {"pushed as it went", true, false},
        {"first pushed after the restore", false, false},
        {"a club's pass pulled in between", true, true},
    };
    for (std::size_t s = 0; s < std::size(stories); ++s) {
        const auto& story = stories[s];
        SCOPED_TRACE(story.story);
        // Story s uses pass s + 1, with its own station and archive, so earlier stories leave
        // nothing in its way at the club.
        const int p = static_cast<int>(s) + 1;  // a pass of its own for each story
        const std::string station = makeStation("ST" + std::to_string(p));
        const std::string name = "station" + std::to_string(p);
        const std::string archive =
            localArchive(name, {{"a.txt", satelliteGroups(p, 1, 6), kMarch + p * 600}});
        if (story.pushedBefore) {
            ASSERT_EQ(push(archive, station).exitCode, 0);
        }
        std::ofstream(dir_ / name / "a.txt") << dataFile(satelliteGroups(p, 1, 9));
        ASSERT_EQ(RunCli({"archive", "add", "--archive", archive, (dir_ / name / "a.txt").string()})
                      .exitCode,
                  0);
        if (story.pushedBefore) {
            ASSERT_EQ(push(archive, station).exitCode, 0);
        }
        if (story.clubPassAfter) {
            const std::string other = makeStation("OT" + std::to_string(p));
            // Another station pushes groups 1 to 12 of the same pass. The station's pull then
            // brings that pass over its grown 9-group reading.
            ASSERT_EQ(push(localArchive("other" + std::to_string(p),
                                        {{"b.txt", satelliteGroups(p, 1, 12), kMarch + p * 600}}),
                           other)
                          .exitCode,
                      0);
            ASSERT_EQ(pull(archive, station).exitCode, 0);
        }
        // Revision 1 is the first, 6-group decode of a.txt.
        const CliRun restored = RunCli({"archive", "restore", "--archive", archive, "1"});
        ASSERT_EQ(restored.exitCode, 0) << restored.err;

        const CliRun pushed = push(archive, station);
        ASSERT_EQ(pushed.exitCode, 0) << pushed.err;
        // After the push, the station's only reception at the club is the restored 6-group
        // reading, whatever happened before.
        EXPECT_EQ(receptionsOf(address(), station), std::vector<std::string>{"a.txt: 1 to 6"});
        std::string error;
        auto keeper = club::PgConnection::Connect(reference, superuser_, error);
        ASSERT_NE(keeper, nullptr) << error;
        // The reference is emptied before each story's whole push, so it holds only that story's
        // archive. The station's receptions there are compared with the real club's.
        ASSERT_TRUE(keeper->run("TRUNCATE kestrova.pass CASCADE").ok());
        ASSERT_EQ(push(archive, station, reference).exitCode, 0);
        EXPECT_EQ(receptionsOf(address(), station), receptionsOf(reference, station));
    }
}

TEST_F(ClubPushTest, AReadingThatGrewAfterAPullReplacesTheEarlierAtTheClubToo) {
    const std::string first = makeStation("DL1AB");
    const std::string second = makeStation("G4XYZ");
    const std::string archive =
        pushedByTwoAndPulled(first, second, {"same-x.txt", satelliteGroups(1, 1, 6), kMarch + 5});
    // x.txt grows to 9 groups and is added again while the club's pulled pass is current.
    std::ofstream(dir_ / "first" / "x.txt") << dataFile(satelliteGroups(1, 1, 9));
    ASSERT_EQ(RunCli({"archive", "add", "--archive", archive, (dir_ / "first" / "x.txt").string()})
                  .exitCode,
              0);

    const CliRun again = push(archive, first);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // The grown reading joins the club pass, and the first's earlier 6-group reception is taken
    // back.
    EXPECT_EQ(again.out, "pushed to the club \"" + address() + "\" as " + first +
                             ": 0 new, 1 joined to passes there, 0 already there, 1 earlier "
                             "readings taken back\n");
    const std::vector<club::ClubPass> passes = passesOf(address());
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].groups, satelliteGroups(1, 1, 9));
    std::vector<std::string> receptions;
    for (const club::ClubReception& reception : passes[0].receptions) {
        receptions.push_back(reception.station + " " + reception.fileName);
    }
    std::sort(receptions.begin(), receptions.end());
    // The pass still holds one reception from each station, the first's now being the grown x.txt.
    EXPECT_EQ(receptions, (std::vector<std::string>{first + " x.txt", second + " same-x.txt"}));
}

TEST_F(ClubPushTest, ALocalPassHoldingGroupsTheClubsLacksJoinsItOnPullAndStaysARevision) {
    const std::string sender = makeStation("DL1AB");
    const std::string station = makeStation("G4XYZ");
    // The sender pushes five readings. p3 and p3b hold groups 1 to 6 and 9 to 14 of pass 3, so the
    // club keeps them as two passes with groups 7 and 8 between them.
    ASSERT_EQ(push(localArchive("sender", {{"p1.txt", satelliteGroups(1, 1, 6), kMarch},
                                           {"p2.txt", satelliteGroups(2, 1, 6), kMarch + 600},
                                           {"p3.txt", satelliteGroups(3, 1, 6), kMarch + 1200},
                                           {"p3b.txt", satelliteGroups(3, 9, 14), kMarch + 1260},
                                           {"p4.txt", satelliteGroups(4, 1, 6), kMarch + 1800}}),
                   sender)
                  .exitCode,
              0);
    // The station's own decodes, not pushed yet, against the club's passes: overlapping,
    // holding, bridging two, within.
    const std::string archive =
        localArchive("station", {{"a.txt", satelliteGroups(1, 4, 10), kMarch + 5},
                                 {"b.txt", satelliteGroups(2, 1, 9), kMarch + 605},
                                 {"c.txt", satelliteGroups(3, 5, 10), kMarch + 1205},
                                 {"d.txt", satelliteGroups(4, 2, 4), kMarch + 1805}});
    EXPECT_EQ(pull(archive, station).out,
              "pulled from the club \"" + address() + "\": 5 new, 0 already here\n");
    // Pulled passes the station also received list both stations. The station's own decodes, kept
    // as revisions, list only the station.
    const std::string both = "\tstations " + sender + ", " + station + "\n";
    const std::string own = "\tstations " + station + "\n";
    // The pulled passes take ids 5 to 8 and the local decodes 1 to 4 show as replaced by them.
    // Group counts are unions: a.txt with p1 gives groups 1 to 10, so 10. c.txt bridging p3 and
    // p3b gives 1 to 14, so 14. d.txt within p4 gives 6.
    EXPECT_EQ(RunCli({"archive", "list", "--all", "--archive", archive}).out,
              "id\ttime\tgroups\tfile\n"
              "5\t2026-03-14T10:20:00Z\t10\tp1.txt" +
                  both + "1\t2026-03-14T10:20:05Z\t7\ta.txt\treplaced by 5" + own +
                  "6\t2026-03-14T10:30:00Z\t9\tp2.txt" + both +
                  "2\t2026-03-14T10:30:05Z\t9\tb.txt\treplaced by 6" + own +
                  "7\t2026-03-14T10:40:00Z\t14\tp3.txt" + both +
                  "3\t2026-03-14T10:40:05Z\t6\tc.txt\treplaced by 7" + own +
                  "8\t2026-03-14T10:50:00Z\t6\tp4.txt\tstations " + sender +
                  "\n"
                  "4\t2026-03-14T10:50:05Z\t3\td.txt\treplaced by 8" +
                  own);
    // Each group counts once.
    const CliRun history = RunCli({"history", "--archive", archive, "BatAVol", "-"});
    // One header line plus one line per group of the current passes: 10 + 9 + 14 + 6. The groups
    // of the replaced revisions are not counted again.
    EXPECT_EQ(std::count(history.out.begin(), history.out.end(), '\n'), 1 + 10 + 9 + 14 + 6);
    EXPECT_EQ(pull(archive, station).out,
              "pulled from the club \"" + address() + "\": 0 new, 5 already here\n");
    // Restoring revision 1 makes a.txt the current pass again. The list up to a moment before pass
    // 2 then shows only a.txt.
    const CliRun restored = RunCli({"archive", "restore", "--archive", archive, "1"});
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(RunCli({"archive", "list", "--archive", archive, "--to", "2026-03-14T10:25:00Z"}).out,
              "id\ttime\tgroups\tfile\n1\t2026-03-14T10:20:05Z\t7\ta.txt" + own);

    // Once pushed, the club holds what the archive holds.
    EXPECT_EQ(push(archive, station).out, "pushed to the club \"" + address() + "\" as " + station +
                                              ": 0 new, 4 joined to passes there, 0 already "
                                              "there\n");
    EXPECT_EQ(pull(archive, station).out,
              "pulled from the club \"" + address() + "\": 2 new, 2 already here\n");
    // After a final pull, the archive's current passes and receptions must match the club's.
    EXPECT_EQ(passesAndReceptions(archive, station), passesAndReceptions(passesOf(address())));
}

TEST_F(ClubPushTest, APassJoinedPastTwentyGroupsIsPulledAsDataFilesHoldingEveryGroup) {
    const std::string first = makeStation("DL1AB");
    const std::string second = makeStation("G4XYZ");
    const std::string third = makeStation("OK2QQ");
    // Groups 1 to 15 and 10 to 25 of one pass: the club joins them into 25 groups.
    const std::string firstArchive =
        localArchive("first", {{"x.txt", satelliteGroups(1, 1, 15), kMarch}});
    ASSERT_EQ(push(firstArchive, first).exitCode, 0);
    ASSERT_EQ(
        push(localArchive("second", {{"y.txt", satelliteGroups(1, 10, 25), kMarch + 30}}), second)
            .exitCode,
        0);
    ASSERT_EQ(passesOf(address()).size(), 1u);
    const std::vector<std::string> history{"history", "BatAVol", "SunAmp", "-"};
    std::vector<std::string> fromClub = history;
    // Puts "--archive" and the club address, with the third station's login, right after
    // "history". The history is then read straight from the club.
    fromClub.insert(fromClub.begin() + 1, {"--archive", address() + " user=" + third});
    const CliRun club = RunCli(fromClub);
    ASSERT_EQ(club.exitCode, 0) << club.err;
    // One header line and one line for each of the 25 groups.
    ASSERT_EQ(std::count(club.out.begin(), club.out.end(), '\n'), 1 + 25);

    // A data file holds 20 groups: the pass comes as two, the stations of each those that
    // received its groups, and the first station's own decode stays as a revision.
    const std::string both = "\tstations " + first + ", " + second + "\n";
    // A fresh archive gets the pass as two data files, groups 1 to 20 and 21 to 25. Only the
    // second station received groups 21 to 25. The first's archive keeps its own 15-group decode
    // as revision 1, replaced by 2.
    const struct {
        std::string archive;
        std::string station;
        std::string listed;
    } pulls[] = {
        {pathOf("third.sqlite"), third,
         "id\ttime\tgroups\tfile\n1\t2026-03-14T10:20:00Z\t20\tx.txt" + both +
             "2\t2026-03-14T10:20:00Z\t5\tx.txt\tstations " + second + "\n"},
        {firstArchive, first,
         "id\ttime\tgroups\tfile\n1\t2026-03-14T10:20:00Z\t15\tx.txt\treplaced by 2\tstations " +
             first + "\n2\t2026-03-14T10:20:00Z\t20\tx.txt" + both +
             "3\t2026-03-14T10:20:00Z\t5\tx.txt\tstations " + second + "\n"},
    };
    for (const auto& pulled : pulls) {
        SCOPED_TRACE(pulled.station);
        EXPECT_EQ(pull(pulled.archive, pulled.station).out,
                  "pulled from the club \"" + address() + "\": 1 new, 0 already here\n");
        const std::vector<std::string> list{"archive", "list", "--all", "--archive",
                                            pulled.archive};
        EXPECT_EQ(RunCli(list).out, pulled.listed);
        // Every group once, with the values the club shows, under the pass's time and file.
        std::vector<std::string> local = history;
        local.insert(local.begin() + 1, {"--archive", pulled.archive});
        // fieldsOf picks the same columns, 0, 2, 4 and 5, from the local and the club history, so
        // every group must show the same values in both.
        EXPECT_EQ(fieldsOf(RunCli(local).out, {0, 2, 4, 5}), fieldsOf(club.out, {0, 2, 4, 5}));
        // Pulled again: nothing new, no revision more.
        EXPECT_EQ(pull(pulled.archive, pulled.station).out,
                  "pulled from the club \"" + address() + "\": 0 new, 1 already here\n");
        EXPECT_EQ(RunCli(list).out, pulled.listed);
    }
    // A backup of the club cuts the pass into the same data files.
    const std::string copy = pathOf("copy.sqlite");
    // fromClub[2] is the club address with the third's login, the element inserted after
    // "--archive".
    const CliRun backup = RunCli({"archive", "backup", "--archive", fromClub[2], copy});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    // The backup cuts the 25 groups into the same 20 and 5.
    EXPECT_EQ(fieldsOf(RunCli({"archive", "list", "--archive", copy}).out, {2, 3}, '\t'),
              "groups|file|\n20|x.txt|\n5|x.txt|\n");
}

TEST_F(ClubPushTest, AReadingThatGrewWithinAPulledPassIsPushedInPlaceOfTheEarlier) {
    const std::string first = makeStation("DL1AB");
    const std::string second = makeStation("G4XYZ");
    // The club's pass of both receptions is named after the earlier, x.txt, and is pass 2.
    const std::string archive =
        pushedByTwoAndPulled(first, second, {"y.txt", satelliteGroups(1, 1, 10), kMarch + 5});
    const std::string file = (dir_ / "first" / "x.txt").string();
    // The file grows within the club's pass, then to all of it.
    const struct {
        int groups;
        std::string added;
        int again;  // the pass it is then
    } states[] = {
        {9, "already there pass 2, its reading kept as revision 3 for push: " + file + "\n", 3},
        {10, "already there pass 2, its reading kept as revision 4 for push: " + file + "\n", 2},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.groups);
        std::ofstream(file) << dataFile(satelliteGroups(1, 1, state.groups));
        const CliRun added = RunCli({"archive", "add", "--archive", archive, file});
        ASSERT_EQ(added.exitCode, 0) << added.err;
        EXPECT_EQ(added.out, state.added + "0 new, 1 already there, 0 refused\n");
        // Added again, it is there.
        EXPECT_EQ(RunCli({"archive", "add", "--archive", archive, file}).out,
                  "already there pass " + std::to_string(state.again) + ": " + file +
                      "\n0 new, 1 already there, 0 refused\n");
        // Each time, the grown reading joins the club's pass and takes back the first's previous
        // reception there.
        const CliRun pushed = push(archive, first);
        EXPECT_EQ(pushed.out, "pushed to the club \"" + address() + "\" as " + first +
                                  ": 0 new, 1 joined to passes there, 0 already there, 1 earlier "
                                  "readings taken back\n");
        const std::vector<club::ClubPass> passes = passesOf(address());
        ASSERT_EQ(passes.size(), 1u);
        std::vector<std::string> firstReadings;
        for (const club::ClubReception& reception : passes[0].receptions) {
            if (reception.station == first) firstReadings.push_back(reception.groups);
        }
        // The first station keeps exactly one reception at the club, with the groups the file has
        // now.
        EXPECT_EQ(firstReadings, std::vector<std::string>{satelliteGroups(1, 1, state.groups)});
    }
    // Both readings stay in the archive as revisions.
    const CliRun list = RunCli({"archive", "list", "--all", "--archive", archive});
    // Both the 9-group and the 10-group readings stay in the archive as revisions replaced by pass
    // 2.
    for (const std::string& revision : {"\t9\tx.txt\treplaced by 2\tstations " + first + "\n",
                                        "\t10\tx.txt\treplaced by 2\tstations " + first + "\n"}) {
        EXPECT_NE(list.out.find(revision), std::string::npos) << list.out;
    }
}

TEST_F(ClubPushTest, TheArchiveRecordsItsStationForLaterPushes) {
    const std::string station = makeStation("DL1AB");
    const std::string archive = pathOf("station.sqlite");
    const std::string file = write("x.txt", dataFile(satelliteGroups(1, 1, 6)));
    // The station is given only here, to archive add. The push below names no station.
    const CliRun added =
        RunCli({"archive", "add", "--archive", archive, "--station", station, file});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    const CliRun pushed = RunCli({"archive", "push", "--archive", archive, address()});
    ASSERT_EQ(pushed.exitCode, 0) << pushed.err;
    // The push goes out as the station recorded at add time.
    EXPECT_EQ(pushed.out, "pushed to the club \"" + address() + "\" as " + station +
                              ": 1 new, 0 joined to passes there, 0 already there\n");
    const CliRun refused =
        RunCli({"archive", "add", "--archive", archive, "--station", "NO CALL", file});
    // Adding with another station name to the same archive ends with exit code 64.
    EXPECT_EQ(refused.exitCode, 64);
}

TEST_F(ClubPushTest, TwoStationsPushingWhileAThirdPullsEndWithEveryArchiveHoldingTheClub) {
    const std::string first = makeStation("DL1AB");
    const std::string second = makeStation("G4XYZ");
    const std::string third = makeStation("OK2QQ");
    const std::pair<std::string, std::string> archives = overlappingArchives();
    const std::string& firstArchive = archives.first;
    const std::string& secondArchive = archives.second;
    const std::string thirdArchive = pathOf("third.sqlite");
    CliRun firstRun;
    CliRun secondRun;
    // The puller keeps pulling as long as this flag is set. It is atomic because the main thread
    // clears it while the puller reads it.
    std::atomic<bool> pushing{true};
    std::thread firstPusher([&] { firstRun = push(firstArchive, first); });
    std::thread secondPusher([&] { secondRun = push(secondArchive, second); });
    // Pulls over and over while both pushes run, so some pulls see the club partway through. Every
    // pull must still succeed.
    std::thread puller([&] {
        while (pushing) {
            const CliRun run = pull(thirdArchive, third);
            EXPECT_EQ(run.exitCode, 0) << run.err;
        }
    });
    firstPusher.join();
    secondPusher.join();
    pushing = false;
    puller.join();
    ASSERT_EQ(firstRun.exitCode, 0) << firstRun.err;
    ASSERT_EQ(secondRun.exitCode, 0) << secondRun.err;

    const std::vector<club::ClubPass> passes = passesOf(address());
    ASSERT_EQ(passes.size(), 4u);
    // passes[1] is y, joined from 1 to 10 and 8 to 15.
    EXPECT_EQ(passes[1].groups, satelliteGroups(2, 1, 15));
    const std::string club = passesAndReceptions(passes);
    for (const auto& [archive, station] :
         {std::pair{firstArchive, first}, std::pair{secondArchive, second},
          std::pair{thirdArchive, third}}) {
        SCOPED_TRACE(station);
        // One more pull after the pushes brings every archive up to the club. That includes the
        // third's, which may have been pulled partway through.
        const CliRun pulled = pull(archive, station);
        ASSERT_EQ(pulled.exitCode, 0) << pulled.err;
        EXPECT_EQ(passesAndReceptions(archive, station), club);
        // Pulling again brings nothing.
        EXPECT_EQ(pull(archive, station).out,
                  "pulled from the club \"" + address() + "\": 0 new, 4 already here\n");
    }
    // The station's own decodes stay as revisions, and its push finds everything there.
    EXPECT_EQ(push(firstArchive, first).out,
              "pushed to the club \"" + address() + "\" as " + first +
                  ": 0 new, 0 joined to passes there, 3 already there\n");
    EXPECT_EQ(passesAndReceptions(passesOf(address())), club);
}

// Starts kestrova-cli with args and kills it with SIGKILL once ready() says so.
void runAndKill(const std::vector<std::string>& args, const std::function<bool()>& ready) {
    // In the child, stdout and stderr go to /dev/null, and the command line program replaces the
    // process. If execv fails, the child leaves with _exit(127), so the forked copy of the test
    // runs no exit handlers.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        // argv[0] is the program path itself. The argument strings live in args, which outlives
        // the call, and the array ends with nullptr as execv requires.
        std::vector<char*> argv{const_cast<char*>(KESTROVA_CLI)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(KESTROVA_CLI, argv.data());
        ::_exit(127);
    }
    while (!ready()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(pid, SIGKILL);
    // After SIGKILL, waitpid reaps the child so no zombie is left.
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Runs kestrova-cli with args ten times, each killed at a later moment after the count of
// what it has kept first grew, unless the count reaches whole first (a fast machine may
// finish before a later moment comes); how many kills fell before the end.
int KillAtTenMoments(const std::vector<std::string>& args,
                     const std::function<std::int64_t()>& count, std::int64_t whole) {
    // Counts the runs killed before the count reached whole. A run where the count reaches whole
    // is still killed, but is not counted.
    int killedMidway = 0;
    for (int moment = 0; moment < 10; ++moment) {
        // Each run starts from what the previous runs kept, so growth is measured against the
        // count at its own start.
        const std::int64_t before = count();
        std::optional<std::chrono::steady_clock::time_point> grown;
        runAndKill(args, [&] {
            const std::int64_t now = count();
            if (now == whole) return true;
            // grown marks the first poll that saw the count above before.
            if (!grown && now > before) grown = std::chrono::steady_clock::now();
            // Moment m kills m * 11 ms after that first growth: moment 0 right away, moment 9
            // after 99 ms.
            const bool due = grown && std::chrono::steady_clock::now() - *grown >=
                                          std::chrono::milliseconds(moment * 11);
            if (due) ++killedMidway;
            return due;
        });
    }
    return killedMidway;
}

TEST_F(ClubPushTest, APullKilledAtAnyMomentIsFinishedByTheNext) {
    const std::string sender = makeStation("DL1AB");
    const std::string station = makeStation("G4XYZ");
    // The sender pushes 1500 passes, enough that a pull takes long enough to be killed partway
    // through.
    ASSERT_EQ(push(localArchiveOfMany("sender", 1500, 3), sender).exitCode, 0);
    const std::string club = passesAndReceptions(passesOf(address()));
    const std::string archive = pathOf("station.sqlite");
    // Counts the passes in the station's archive, opening it read-only on every poll. Before the
    // first pull has made the archive, the count is 0.
    const auto kept = [&]() -> std::int64_t {
        archive::ArchiveOutcome outcome;
        auto opened = archive::Archive::Open(archive, outcome, {archive::Access::ReadOnly});
        std::vector<archive::PassSummary> passes;
        if (opened != nullptr) static_cast<void>(opened->listPasses({}, passes));
        return static_cast<std::int64_t>(passes.size());
    };
    // At least one of the ten pulls must be killed before all 1500 passes were kept.
    EXPECT_GT(
        KillAtTenMoments({"archive", "pull", "--archive", archive, "--station", station, address()},
                         kept, 1500),
        0);
    // One uninterrupted pull must then finish, leaving the archive equal to the club.
    const CliRun last = pull(archive, station);
    ASSERT_EQ(last.exitCode, 0) << last.err;
    EXPECT_EQ(passesAndReceptions(archive, station), club);
    // Nothing is pulled twice: all 1500 passes are already here.
    EXPECT_EQ(pull(archive, station).out,
              "pulled from the club \"" + address() + "\": 0 new, 1500 already here\n");
}

TEST_F(ClubPushTest, APushKilledAtAnyMomentIsFinishedByTheNextAsIfItHadRunOnce) {
    const std::string station = makeStation("DL1AB");
    const std::string archive = localArchiveOfMany("station", 1500, 3);
    // A club of its own, pushed once without interruption, gives the expected state.
    const std::string clean = secondClub();
    initServer(clean + " user=" + superuser_);
    const CliRun once = push(archive, station, clean);
    ASSERT_EQ(once.exitCode, 0) << once.err;
    const std::string expected = stateOf(clean);
    ASSERT_NE(expected, "");

    // Each push is killed at another moment after its first transaction committed.
    const auto superuser = superuserOfDatabase();
    // Counts receptions at the real club through a superuser connection. The kills are timed
    // against this count.
    const auto receptions = [&] {
        return superuser->run("SELECT count(*) FROM kestrova.reception", {}).number(0, 0);
    };
    // The first moments always fall between two transactions.
    EXPECT_GT(
        KillAtTenMoments({"archive", "push", "--archive", archive, "--station", station, address()},
                         receptions, 1500),
        0);
    // Some kill came after a commit, so the club already holds passes when the last push starts.
    EXPECT_GT(passesOf(address()).size(), 0u);
    const CliRun last = push(archive, station);
    ASSERT_EQ(last.exitCode, 0) << last.err;
    // The last push must leave exactly the state of a single push.
    EXPECT_EQ(stateOf(address()), expected);
    // Another push finds all 1500 readings already there.
    EXPECT_EQ(push(archive, station).out,
              "pushed to the club \"" + address() + "\" as " + station +
                  ": 0 new, 0 joined to passes there, 1500 already there\n");
}

// A throwaway server of a test's own, for a test that stops it; removed at the end.
class StoppableServer {
public:
    // Runs the server script's start, then reads from the state file the socket folder, the
    // superuser and the port, one per line. The address is a libpq connection string to the
    // database postgres.
    explicit StoppableServer(std::string state) : state_(std::move(state)) {
        started_ = script("start") == 0;
        std::ifstream stateFile(state_);
        std::string folder, port;
        std::getline(stateFile, folder);
        std::getline(stateFile, superuser_);
        std::getline(stateFile, port);
        database_ = "host=" + folder + " port=" + port + " dbname=postgres";
    }
    // The server and its files are removed when the object goes out of scope, whatever the test
    // did. The script's exit status is ignored.
    ~StoppableServer() { static_cast<void>(script("remove")); }

    bool started() const { return started_; }
    // Its database postgres, as kestrova names a club; no login in it.
    const std::string& address() const { return database_; }
    const std::string& superuser() const { return superuser_; }
    // Stops it as an administrator does (every session ended), and starts it again.
    bool stop() { return script("stop") == 0; }
    bool resume() { return script("resume") == 0; }

private:
    // Runs the script as "script command statefile" through std::system and returns its status; 0
    // counts as success.
    int script(const std::string& command) const {
        return std::system(
            (std::string(KESTROVA_TEST_SERVER_SCRIPT) + " " + command + " " + state_).c_str());
    }

    // Path of the state file, passed to every script command.
    std::string state_;
    std::string superuser_;
    std::string database_;
    bool started_ = false;
};

TEST_F(ClubPushTest, APushWhoseServerStopsIsFinishedByTheNextAsIfItHadRunOnce) {
    StoppableServer server(pathOf("server.state"));
    ASSERT_TRUE(server.started());
    const std::string clean = secondClub();
    // clean is a second club on the fixture's own server, pushed once without interruption, as the
    // expected result.
    initServer(clean + " user=" + superuser_);
    const std::string station = makeStation("DL1AB");
    const std::string archive = localArchiveOfMany("station", 1500, 3);
    const CliRun once = push(archive, station, clean);
    ASSERT_EQ(once.exitCode, 0) << once.err;

    // The stoppable server is set up as a club too. The station needs a login role there, in
    // kestrova_station, before it can push.
    initServer(server.address() + " user=" + server.superuser());
    std::string error;
    auto superuserConnection =
        club::PgConnection::Connect(server.address(), server.superuser(), error);
    ASSERT_NE(superuserConnection, nullptr) << error;
    ASSERT_TRUE(
        superuserConnection->run("CREATE ROLE \"" + station + "\" LOGIN IN ROLE kestrova_station")
            .ok());

    CliRun stopped;
    std::thread pusher([&] { stopped = push(archive, station, server.address()); });
    // The server stops once the push has committed a first transaction.
    for (std::int64_t count = 0; count == 0;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count =
            superuserConnection->run("SELECT count(*) FROM kestrova.reception", {}).number(0, 0);
    }
    // Its next transaction then waits on the receptions until the server stops, however
    // fast the push runs; the stop ends the waiting session too.
    ASSERT_TRUE(superuserConnection->run("BEGIN").ok());
    ASSERT_TRUE(
        superuserConnection->run("LOCK TABLE kestrova.reception IN ACCESS EXCLUSIVE MODE").ok());
    EXPECT_TRUE(server.stop());
    // The superuser's session ended with the stop, so its connection is dropped here.
    superuserConnection.reset();
    pusher.join();
    // The push is expected to end with exit code 69 and say that what it sent stays at the club.
    EXPECT_EQ(stopped.exitCode, 69);
    EXPECT_NE(stopped.err.find("kestrova-cli: what was pushed stays at the club; push again to "
                               "send the rest\n"),
              std::string::npos)
        << stopped.err;
    ASSERT_TRUE(server.resume());
    const CliRun again = push(archive, station, server.address());
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // Resumed, one more push must make the stoppable club equal to the clean one.
    EXPECT_EQ(stateOf(server.address()), stateOf(clean));
}

TEST_F(ClubPushTest, APullWhoseServerStopsLeavesTheArchiveAsItWasAndTheNextPullsItAllOnce) {
    StoppableServer server(pathOf("server.state"));
    ASSERT_TRUE(server.started());
    initServer(server.address() + " user=" + server.superuser());
    const std::string clean = secondClub();
    initServer(clean + " user=" + superuser_);
    const std::string sender = makeStation("DL1AB");
    const std::string station = makeStation("G4XYZ");
    std::string error;
    auto superuserConnection =
        club::PgConnection::Connect(server.address(), server.superuser(), error);
    ASSERT_NE(superuserConnection, nullptr) << error;
    // Both the sender and the station need login roles on the stoppable server.
    for (const std::string& login : {sender, station}) {
        ASSERT_TRUE(
            superuserConnection->run("CREATE ROLE \"" + login + "\" LOGIN IN ROLE kestrova_station")
                .ok());
    }
    // The same club on both servers: the sender's passes, one of which the station received
    // too, and the station's own pass beside them.
    const std::string sent = localArchiveOfMany("sender", 250, 3);
    // The sender's 250 passes go to both clubs, so the two hold the same content.
    for (const std::string& club : {clean, server.address()}) {
        ASSERT_EQ(push(sent, sender, club).exitCode, 0);
    }
    // The station's own archive has same.txt, on pass 7, and own.txt, on a pass number far from
    // the sender's.
    const std::string archive =
        localArchive("station", {{"same.txt", satelliteGroups(7, 1, 3), kMarch + 60},
                                 {"own.txt", satelliteGroups(900, 1, 4), kMarch + 120}});
    const std::string cleanArchive = pathOf("clean.sqlite");
    // A copy of the archive, pulled from the clean club, is what the interrupted archive must end
    // as.
    std::filesystem::copy_file(archive, cleanArchive);
    const CliRun cleanPull =
        RunCli({"archive", "pull", "--archive", cleanArchive, "--station", station, clean});
    ASSERT_EQ(cleanPull.exitCode, 0) << cleanPull.err;
    const auto listing = [](const std::string& path) {
        return RunCli({"archive", "list", "--all", "--archive", path}).out;
    };
    // The archive's listing before the stopped pull.
    const std::string before = listing(archive);

    // The pull's read of the club waits on the receptions until the server stops.
    ASSERT_TRUE(superuserConnection->run("BEGIN").ok());
    ASSERT_TRUE(
        superuserConnection->run("LOCK TABLE kestrova.reception IN ACCESS EXCLUSIVE MODE").ok());
    CliRun stopped;
    std::thread puller([&] {
        stopped = RunCli(
            {"archive", "pull", "--archive", archive, "--station", station, server.address()});
    });
    // Watched from outside the locking transaction, which keeps one picture of the activity.
    auto watcher = club::PgConnection::Connect(server.address(), server.superuser(), error);
    ASSERT_NE(watcher, nullptr) << error;
    // Polls until a session of the station's login is waiting on a lock, meaning the pull is
    // blocked on kestrova.reception.
    for (std::int64_t waiting = 0; waiting == 0;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        waiting = watcher
                      ->run(
                          "SELECT count(*) FROM pg_stat_activity WHERE usename = $1 AND "
                          "wait_event_type = 'Lock'",
                          {club::PgParam::Text(station)})
                      .number(0, 0);
    }
    // The watcher is dropped before the stop.
    watcher.reset();
    EXPECT_TRUE(server.stop());
    superuserConnection.reset();
    puller.join();
    // The stopped pull exits with 69, prints nothing on stdout, and reports both that the club
    // cannot be reached and that nothing was pulled.
    EXPECT_EQ(stopped.exitCode, 69);
    EXPECT_EQ(stopped.out, "");
    EXPECT_NE(
        stopped.err.find("kestrova-cli: the club \"" + server.address() + "\" cannot be reached: "),
        std::string::npos)
        << stopped.err;
    EXPECT_NE(stopped.err.find("kestrova-cli: nothing was pulled; pull again to bring the "
                               "club's passes\n"),
              std::string::npos)
        << stopped.err;
    // The archive must list exactly as before the pull: nothing of it was kept.
    EXPECT_EQ(listing(archive), before);

    ASSERT_TRUE(server.resume());
    const CliRun again =
        RunCli({"archive", "pull", "--archive", archive, "--station", station, server.address()});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // The next pull brings all 250 passes as new, and the archive ends like the clean copy.
    EXPECT_EQ(again.out,
              "pulled from the club \"" + server.address() + "\": 250 new, 0 already here\n");
    EXPECT_EQ(listing(archive), listing(cleanArchive));
    EXPECT_EQ(passesAndReceptions(archive, station), passesAndReceptions(cleanArchive, station));
}

}  // namespace
}  // namespace kestrova::testing

namespace kestrova::testing {
namespace {

// A socket that lets clients in and never answers, as a server that hangs does.
class SilentServer {
public:
    // Binds a Unix stream socket at folder/.s.PGSQL.5432, the socket file name libpq looks for
    // when host is a folder and no port is given. The listen backlog is 4. snprintf cuts the path
    // to fit sun_path.
    explicit SilentServer(const std::string& folder) : folder_(folder) {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un place{};
        place.sun_family = AF_UNIX;
        const std::string path = folder + "/.s.PGSQL.5432";
        std::snprintf(place.sun_path, sizeof place.sun_path, "%s", path.c_str());
        EXPECT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&place), sizeof place), 0);
        EXPECT_EQ(::listen(socket_, 4), 0);
    }
    // Closes every accepted client, then the listening socket.
    ~SilentServer() {
        for (const int client : clients_) ::close(client);
        ::close(socket_);
    }
    // Waits for the next client and keeps it waiting.
    void takeClient() { clients_.push_back(::accept(socket_, nullptr, nullptr)); }
    // A libpq address with the folder as host and no port, so the client connects to the socket
    // above.
    std::string address() const { return "host=" + folder_ + " dbname=club"; }

private:
    std::string folder_;
    int socket_ = -1;
    std::vector<int> clients_;
};

TEST_F(ClubPushTest, AStopEndsAPushAtOnceWhereverTheServerHoldsIt) {
    const std::string station = makeStation("DL1AB");
    // 300 readings, enough that a push can be caught partway through.
    const std::string archivePath = localArchiveOfMany("station", 300, 2);
    club::StationReadings readings;
    {
        archive::ArchiveOutcome outcome;
        auto local = archive::Archive::Open(archivePath, outcome, {archive::Access::ReadOnly});
        ASSERT_NE(local, nullptr) << outcome.message;
        std::string named = station;
        // The readings are read once, before either case, and both pushes send them.
        ASSERT_TRUE(club::ReadStationReadings(*local, named, readings).ok());
    }
    ASSERT_EQ(readings.latest.size(), 300u);

    // Pushes in a thread of its own until stopped once holdingOn() says the server holds it.
    const auto pushStopped = [&](const std::string& at, const std::function<void()>& holdingOn) {
        club::ClubStop stop;
        club::ClubOutcome outcome;
        std::thread pusher([&] {
            std::string error;
            const auto address = club::CheckClubAddress(at, error);
            auto club = club::Club::Connect(*address, station, outcome, &stop);
            club::PushCounts counts;
            // A failed connect leaves outcome as Connect set it, and no push is made.
            if (club != nullptr) outcome = club->pushReadings(readings, counts);
        });
        holdingOn();
        stop.stop();
        pusher.join();
        return outcome;
    };

    {
        SCOPED_TRACE("a server that lets the connection in and never answers");
        SilentServer silent(dir_.string());
        const club::ClubOutcome atTheDoor =
            pushStopped(silent.address(), [&] { silent.takeClient(); });
        EXPECT_EQ(atTheDoor.status, club::ClubStatus::Stopped) << atTheDoor.message;
        EXPECT_EQ(atTheDoor.message,
                  "the work at the club \"" + silent.address() + "\" was stopped");
    }
    {
        SCOPED_TRACE("a statement waiting on a lock the keeper holds");
        const auto keeper = superuserOfDatabase();
        ASSERT_TRUE(keeper->run("BEGIN").ok());
        // The keeper's lock blocks any push statement on kestrova.reception until ROLLBACK.
        ASSERT_TRUE(keeper->run("LOCK TABLE kestrova.reception IN ACCESS EXCLUSIVE MODE").ok());
        const auto watcher = superuserOfDatabase();
        // Polls every 5 ms until a session named kestrova in this database waits on a lock. Only
        // then is the push stopped, inside a blocked statement.
        const club::ClubOutcome waiting = pushStopped(address(), [&] {
            while (
                watcher
                    ->run(
                        "SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                        "'kestrova' AND wait_event_type = 'Lock' AND datname = current_database()",
                        {})
                    .number(0, 0) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        EXPECT_EQ(waiting.status, club::ClubStatus::Stopped) << waiting.message;
        // Releasing the lock lets the next push run.
        ASSERT_TRUE(keeper->run("ROLLBACK").ok());
    }
    // Nothing of the stopped push stays half done: the next sends all.
    EXPECT_EQ(push(archivePath, station).out,
              "pushed to the club \"" + address() + "\" as " + station +
                  ": 300 new, 0 joined to passes there, 0 already there\n");
}

}  // namespace
}  // namespace kestrova::testing
