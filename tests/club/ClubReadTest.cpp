// Reading a club as an archive: the reading commands give from a club what they give from a
// station's own archive file holding the same passes, with each pass's stations, and the
// commands that write refuse a club.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ClubStations.h"
#include "RunCli.h"
#include "club/ClubArchive.h"
#include "decoder/DataFileReader.h"

namespace kestrova::testing {
namespace {

class ClubReadTest : public ClubStationsTest {
protected:
    // The club as a reading command names it, logged in as a station of its own.
    std::string readingAddress() {
        if (reader_.empty()) reader_ = makeStation("RD1ER");
        return address() + " user=" + reader_;
    }

    CliRun read(std::vector<std::string> args) {
        args.insert(args.begin() + (args[0] == "archive" ? 2 : 1), {"--archive", readingAddress()});
        return RunCli(args);
    }

    std::string reader_;
};

TEST(ClubArchiveText, GroupsComeBackFromTheirDataFileText) {
    const std::string groups = satelliteGroups(7, 1, 3);
    const std::string text = club::DataFileTextOf(groups);
    std::string rows;
    for (int i = 0; i < 20; ++i) rows += static_cast<char>(0xEC + i);
    EXPECT_EQ(club::DataFileTextOf(rows),
              "EC ED EE EF F0 F1 F2 F3 F4 F5\r\nF6 F7 F8 F9 FA FB FC FD FE FF\r\n");
    const DecodedGroups read = ReadDecodedGroups(text);
    ASSERT_TRUE(read.framesGood);
    ASSERT_EQ(read.groups.size(), 3u);
    for (std::size_t g = 0; g < 3; ++g) EXPECT_EQ(read.groups[g].bytes, groups.substr(g * 60, 60));
}

TEST(ClubArchiveText, AConflictShowsTheReadingShownFirstThenTheOthers) {
    const std::string good = satelliteGroups(1, 1, 2);
    club::ClubPass pass;
    pass.id = 4;
    pass.time = kMarch;
    pass.groups = good;
    pass.conflictGroups = {1};
    pass.receptions = {{"SLIP", kMarch, "s.txt", slipped(good, 1), 0},
                       {"GOOD1", kMarch + 1, "g.txt", good, 0},
                       {"LATE", kMarch + 2, "l.txt", good.substr(60), 1}};
    const std::vector<archive::ReadingConflict> conflicts = club::ConflictsOf(pass);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].passId, 4);
    EXPECT_EQ(conflicts[0].group, 2);
    const struct {
        std::string station;
        int differing;
    } expected[] = {{"GOOD1", 0}, {"LATE", 0}, {"SLIP", 2}};
    ASSERT_EQ(conflicts[0].readings.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(conflicts[0].readings[i].station, expected[i].station);
        EXPECT_EQ(conflicts[0].readings[i].differingBytes, expected[i].differing);
    }
}

TEST_F(ClubReadTest, ListNamesEachPassesStations) {
    pushTwoStations();
    const CliRun list = read({"archive", "list"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out,
              "id\ttime\tgroups\tfile\n"
              "1\t2026-03-14T10:20:00Z\t10\ta.txt\tstations " +
                  first_ + ", " + second_ +
                  "\n"
                  "2\t2026-03-14T10:30:00Z\t3\tb.txt\tstations " +
                  first_ +
                  "\n"
                  "3\t2026-03-14T10:40:00Z\t2\td.txt\tstations " +
                  second_ + "\n");
    const CliRun within = read({"archive", "list", "--from", "2026-03-14T10:25:00Z"});
    EXPECT_EQ(fieldsOf(within.out, {0, 2}, '\t'), "id|groups|\n2|3|\n3|2|\n");
}

TEST_F(ClubReadTest, AStationsOwnArchiveNamesEachPassesStationsAfterAPull) {
    pushTwoStations();
    const std::string own = makeStation("OK2QQ");
    const std::string archive =
        localArchive("own", {{"e.txt", satelliteGroups(9, 1, 4), kMarch + 3000}});
    const CliRun pulled =
        RunCli({"archive", "pull", "--archive", archive, "--station", own, address()});
    ASSERT_EQ(pulled.exitCode, 0) << pulled.err;
    const CliRun list = RunCli({"archive", "list", "--archive", archive});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // The own station's passes go by the name the archive records for it.
    EXPECT_EQ(list.out,
              "id\ttime\tgroups\tfile\n"
              "2\t2026-03-14T10:20:00Z\t10\ta.txt\tstations " +
                  first_ + ", " + second_ +
                  "\n"
                  "3\t2026-03-14T10:30:00Z\t3\tb.txt\tstations " +
                  first_ +
                  "\n"
                  "4\t2026-03-14T10:40:00Z\t2\td.txt\tstations " +
                  second_ +
                  "\n"
                  "1\t2026-03-14T11:10:00Z\t4\te.txt\tstations " +
                  own + "\n");
    // An archive that records no station of its own names none of its own passes.
    const CliRun unnamed = RunCli({"archive", "list", "--archive", pathOf("first.sqlite")});
    EXPECT_EQ(fieldsOf(unnamed.out, {3, 4}, '\t'), "file|?|\na.txt|?|\nb.txt|?|\n");
}

TEST_F(ClubReadTest, ConflictsListEveryReadingTheShownOneFirst) {
    const std::string good = satelliteGroups(1, 1, 6);
    std::vector<std::string> stations;
    const std::string readings[] = {slipped(good, 3), good, good};
    for (int i = 0; i < 3; ++i) {
        stations.push_back(makeStation("ST" + std::to_string(i)));
        ASSERT_EQ(push(localArchive("station" + std::to_string(i),
                                    {{"x" + std::to_string(i) + ".txt", readings[i], kMarch + i}}),
                       stations.back())
                      .exitCode,
                  0);
    }
    const CliRun conflicts = read({"archive", "list", "--conflicts"});
    ASSERT_EQ(conflicts.exitCode, 0) << conflicts.err;
    EXPECT_EQ(conflicts.out,
              "pass\tgroup\treading\tstation\treceived\tfile\n"
              "1\t4\tshown\t" +
                  stations[1] +
                  "\t2026-03-14T10:20:01Z\tx1.txt\n"
                  "1\t4\tshown\t" +
                  stations[2] +
                  "\t2026-03-14T10:20:02Z\tx2.txt\n"
                  "1\t4\t2 bytes differ\t" +
                  stations[0] + "\t2026-03-14T10:20:00Z\tx0.txt\n");
    // The history reads the groups most stations agree on.
    const CliRun club = read({"history", "BatAVol", "SunAmp", "-"});
    ASSERT_EQ(club.exitCode, 0) << club.err;
    const CliRun own =
        RunCli({"history", "--archive", pathOf("station1.sqlite"), "BatAVol", "SunAmp", "-"});
    // The club's pass goes by its earliest reception's time and file, the station's by its own.
    EXPECT_EQ(fieldsOf(club.out, {3, 4, 5}), fieldsOf(own.out, {3, 4, 5}));
    // A station's own archive holds one reading of each group.
    const CliRun local =
        RunCli({"archive", "list", "--conflicts", "--archive", pathOf("station0.sqlite")});
    EXPECT_EQ(local.out, "pass\tgroup\treading\tstation\treceived\tfile\n");
}

TEST_F(ClubReadTest, CachedValuesAreOnlyEverThoseOfTheGroupsTheClubShowsNow) {
    // One station's slip is all the club holds of a pass at first, then two stations'
    // reading without it outvotes it: the values read before must not stand for the pass.
    const std::string good = satelliteGroups(1, 1, 6);
    const std::vector<std::string> history{"history", "BatAVol", "SunAmp", "Spin", "SunAngle", "-"};
    const auto fromStation = [&](const std::string& archive) {
        std::vector<std::string> args = history;
        args.insert(args.begin() + 1, {"--archive", archive});
        return fieldsOf(RunCli(args).out, {3, 4, 5, 6, 7});
    };
    const std::string slipped0 = localArchive("station0", {{"x0.txt", slipped(good, 3), kMarch}});
    ASSERT_EQ(push(slipped0, makeStation("ST0")).exitCode, 0);
    const CliRun before = read(history);
    ASSERT_EQ(before.exitCode, 0) << before.err;
    EXPECT_EQ(fieldsOf(before.out, {3, 4, 5, 6, 7}), fromStation(slipped0));
    EXPECT_TRUE(std::filesystem::exists(pathOf("cache/kestrova/values.sqlite")));
    // Read again, from the cache.
    EXPECT_EQ(read(history).out, before.out);

    std::string goodArchive;
    for (int i = 1; i <= 2; ++i) {
        const std::string name = "station" + std::to_string(i);
        goodArchive = localArchive(name, {{"x.txt", good, kMarch + i}});
        ASSERT_EQ(push(goodArchive, makeStation("ST" + std::to_string(i))).exitCode, 0);
    }
    ASSERT_NE(fromStation(goodArchive), fromStation(slipped0)) << "the slip changes no value read";
    const CliRun after = read(history);
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(fieldsOf(after.out, {3, 4, 5, 6, 7}), fromStation(goodArchive));
}

TEST_F(ClubReadTest, APassesTextIsItsJoinedGroupsReadWhenAsked) {
    pushTwoStations();
    std::string error;
    const auto address = club::CheckClubAddress(readingAddress(), error);
    ASSERT_TRUE(address) << error;
    club::ClubOutcome connected;
    auto opened = club::Club::Connect(*address, "", connected);
    ASSERT_NE(opened, nullptr) << connected.message;
    club::ClubArchive archive(std::move(opened), "");
    std::vector<archive::PassSummary> listed;
    ASSERT_TRUE(archive.listPasses({}, listed).ok());
    ASSERT_EQ(listed.size(), 3u);
    archive::PassSummary pass;
    std::string text;
    bool found = false;
    ASSERT_TRUE(archive.passText(1, pass, text, found).ok());
    ASSERT_TRUE(found);
    EXPECT_EQ(pass.groupCount, 10);
    EXPECT_EQ(text, club::DataFileTextOf(satelliteGroups(1, 1, 10)));
    ASSERT_TRUE(archive.passText(9, pass, text, found).ok());
    EXPECT_FALSE(found);
    // A pass whose reception its station took back after the listing has gone.
    const club::PgResult taken =
        connectAs(second_)->run("DELETE FROM kestrova.reception WHERE file_name = 'd.txt'", {});
    ASSERT_TRUE(taken.ok()) << taken.message();
    ASSERT_TRUE(archive.passText(3, pass, text, found).ok());
    EXPECT_FALSE(found);
}

TEST_F(ClubReadTest, HistoryCountsEachGroupOfJoinedReceptionsOnce) {
    pushTwoStations();
    // What the club shows of pass 1 is what one station that received all ten groups keeps.
    const std::string whole =
        localArchive("whole", {{"a.txt", satelliteGroups(1, 1, 10), kMarch},
                               {"b.txt", satelliteGroups(2, 1, 3), kMarch + 600},
                               {"d.txt", satelliteGroups(3, 1, 2), kMarch + 1200}});
    const std::vector<std::string> channels{"BatAVol", "SunAmp", "Spin", "SunAngle"};
    for (const bool limits : {false, true}) {
        SCOPED_TRACE(limits);
        std::vector<std::string> args{"history"};
        args.insert(args.end(), channels.begin(), channels.end());
        if (limits) {
            std::ofstream(pathOf("limits.toml")) << "[battery_voltage_V]\nyellow_high = 10\n";
            args.insert(args.end(), {"--limits", pathOf("limits.toml")});
        }
        args.push_back("-");
        const CliRun club = read(args);
        ASSERT_EQ(club.exitCode, 0) << club.err;
        args.insert(args.begin() + 1, {"--archive", whole});
        const CliRun own = RunCli(args);
        ASSERT_EQ(own.exitCode, 0) << own.err;
        EXPECT_EQ(std::count(club.out.begin(), club.out.end(), '\n'), 1 + 10 + 3 + 2);
        EXPECT_EQ(club.out, own.out);
    }
    const CliRun against = read({"history", "BatAVol", "--against", "SunAmp", "-"});
    const CliRun ownAgainst =
        RunCli({"history", "--archive", whole, "BatAVol", "--against", "SunAmp", "-"});
    EXPECT_EQ(against.out, ownAgainst.out);
    const CliRun limits =
        RunCli({"limits", "--archive", readingAddress(), "--limits", pathOf("limits.toml")});
    const CliRun ownLimits =
        RunCli({"limits", "--archive", whole, "--limits", pathOf("limits.toml")});
    EXPECT_EQ(limits.exitCode, ownLimits.exitCode) << limits.err;
    // Every line but the summary, which names the archive.
    const auto withoutSummary = [](const std::string& text) {
        return text.substr(0, text.rfind('\n', text.size() - 2) + 1);
    };
    EXPECT_EQ(withoutSummary(limits.out), withoutSummary(ownLimits.out));
}

TEST_F(ClubReadTest, BackupWritesTheClubsPassesIntoAnArchiveFile) {
    pushTwoStations();
    const std::string copy = pathOf("club-copy.sqlite");
    const CliRun backup = read({"archive", "backup", copy});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    EXPECT_EQ(backup.out, "backed up \"" + readingAddress() + "\" to \"" + copy + "\"\n");
    const CliRun list = RunCli({"archive", "list", "--archive", copy});
    EXPECT_EQ(fieldsOf(list.out, {1, 2, 3}, '\t'),
              "time|groups|file|\n2026-03-14T10:20:00Z|10|a.txt|\n"
              "2026-03-14T10:30:00Z|3|b.txt|\n2026-03-14T10:40:00Z|2|d.txt|\n");
    const CliRun club = read({"history", "BatAVol", "SunAmp", "-"});
    const CliRun copied = RunCli({"history", "--archive", copy, "BatAVol", "SunAmp", "-"});
    EXPECT_EQ(fieldsOf(club.out, {0, 2, 3, 4, 5}), fieldsOf(copied.out, {0, 2, 3, 4, 5}));
    EXPECT_EQ(RunCli({"archive", "check", "--archive", copy}).exitCode, 0);

    // A destination that cannot be written is named.
    std::filesystem::create_directories(pathOf("folder"));
    const CliRun refused = read({"archive", "backup", pathOf("folder")});
    EXPECT_EQ(refused.exitCode, 73) << refused.err;
}

TEST_F(ClubReadTest, CheckReadsEveryPassAndEveryReading) {
    pushTwoStations();
    const CliRun whole = read({"archive", "check"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.out, "The archive \"" + readingAddress() + "\" is whole.\n");
    // A reception whose frames the decoder cannot put in order: both start with an even
    // byte.
    std::string spoilt = satelliteGroups(5, 1, 2);
    spoilt[30] = static_cast<char>(spoilt[30] & ~1);
    const club::PgResult added = superuserOfDatabase()->run(
        "WITH p AS (INSERT INTO kestrova.pass DEFAULT VALUES RETURNING id) "
        "INSERT INTO kestrova.reception (pass_id, first_group, station, received, file_name, "
        "groups) SELECT id, 0, $1, $2, 'bad.txt', $3 FROM p",
        {club::PgParam::Text(first_), club::PgParam::Number(kMarch + 3600),
         club::PgParam::Bytes(spoilt)});
    ASSERT_TRUE(added.ok()) << added.message();
    const CliRun damaged = read({"archive", "check"});
    EXPECT_EQ(damaged.exitCode, 65);
    EXPECT_NE(damaged.err.find("  pass 4\t2026-03-14T11:20:00Z\tbad.txt\tits groups do not decode"),
              std::string::npos)
        << damaged.err;
    const CliRun history = read({"history", "BatAVol", "-"});
    EXPECT_EQ(history.exitCode, 65);
    EXPECT_EQ(std::count(history.out.begin(), history.out.end(), '\n'), 1 + 10 + 3 + 2);
}

TEST_F(ClubReadTest, AClubOfTheFirstSchemaIsReadOnceItsKeeperSetsItUpAgain) {
    const std::string station = makeStation("DL1AB");
    std::string old;
    ASSERT_NO_FATAL_FAILURE(clubOfTheFirstSchema(station, old));
    const std::string reading = old + " user=" + station;
    const CliRun before = RunCli({"history", "--archive", reading, "BatAVol", "-"});
    EXPECT_EQ(before.exitCode, 69);
    EXPECT_EQ(before.err, "kestrova-cli: the club \"" + reading +
                              "\" was set up by an older kestrova; its keeper brings it up to "
                              "date with kestrova-cli archive init-server\n");
    initServer(old + " user=" + superuser_);
    const CliRun after = RunCli({"history", "--archive", reading, "BatAVol", "-"});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(std::count(after.out.begin(), after.out.end(), '\n'), 1 + 6);
}

TEST_F(ClubReadTest, KestrovaArchiveNamesAClubToo) {
    pushTwoStations();
    ::setenv("KESTROVA_ARCHIVE", readingAddress().c_str(), 1);
    const CliRun list = RunCli({"archive", "list"});
    ::unsetenv("KESTROVA_ARCHIVE");
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(fieldsOf(list.out, {2}, '\t'), "groups|\n10|\n3|\n2|\n");
}

TEST_F(ClubReadTest, CommandsThatWriteRefuseAClubAndSaySo) {
    const std::string club = readingAddress();
    std::ofstream(pathOf("pass.txt")) << dataFile(satelliteGroups(1, 1, 2));
    const std::vector<std::vector<std::string>> commands = {
        {"archive", "add", "--archive", club, pathOf("pass.txt")},
        {"archive", "remove", "--archive", club, "1"},
        {"archive", "restore", "--archive", club, "1"},
        {"archive", "push", "--archive", club, address()},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[1]);
        const CliRun run = RunCli(command);
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_EQ(run.err, "kestrova-cli: the archive \"" + club +
                               "\" is a club; this command works on the station's own archive "
                               "file (a club is read by archive list, archive check, archive "
                               "backup, history and limits, and filled by archive push CLUB)\n");
    }
    const CliRun password =
        RunCli({"archive", "list", "--archive", "postgresql://DL1AB:secret@localhost/club"});
    EXPECT_EQ(password.exitCode, 64);
    EXPECT_EQ(password.err.find("secret"), std::string::npos) << password.err;
}

TEST_F(ClubReadTest, AClubThatCannotBeReachedIsNamed) {
    const CliRun run = RunCli(
        {"archive", "list", "--archive", "host=" + pathOf("nowhere") + " dbname=club user=DL1AB"});
    EXPECT_EQ(run.exitCode, 69);
    EXPECT_EQ(run.err.rfind("kestrova-cli: the club \"host=" + pathOf("nowhere"), 0), 0u)
        << run.err;
}

}  // namespace
}  // namespace kestrova::testing
