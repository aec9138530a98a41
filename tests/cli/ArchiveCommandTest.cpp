// archive add, list, remove, restore, backup and check and history over a real archive in a
// temporary folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "RunCli.h"
#include "SqliteFile.h"
#include "TempFolderTest.h"

namespace kestrova {
namespace {

using testing::ReadFileBytes;
using testing::RunCli;

using testing::kFixtures;

// Fixture giving each test a fresh temporary folder and an archive path inside it. run() points
// every command at that archive. Tests that need standard input, resource limits, an empty
// --archive or a trailing "--" call RunCli directly and name --archive themselves, because run()
// takes no options and only appends.
class ArchiveCommand : public testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // These folders serve later tests: "old" holds an older copy under the same name, "day1"
        // and "day2" hold same-named passes, and "sub" gives a path that leads back up through
        // "..".
        for (const char* folder : {"old", "day1", "day2", "sub"}) {
            std::filesystem::create_directories(dir_ / folder);
        }
        sample_ = ReadFileBytes(kFixtures + "/sample12.txt");
        // This is only a path. The archive file does not exist until a command creates it, which
        // the "no archive yet" case and the no-archive-for-nothing test rely on.
        archive_ = pathOf("archive.sqlite");
    }

    // Runs kestrova-cli with --archive naming the test's archive.
    testing::CliRun run(std::vector<std::string> args) const {
        // The pair goes after all other arguments, so args ending in "--" would have it read as
        // file names; the test that needs "--" uses RunCli instead.
        args.push_back("--archive");
        args.push_back(archive_);
        return RunCli(args);
    }

    // Runs SQL on the archive through a connection of its own, as another program would.
    void runSql(const std::string& sql) const { testing::SqliteFile(archive_).run(sql); }

    // The fixture's bytes; the listings show they make two groups.
    std::string sample_;
    // run() reads this on every call, so assigning it mid-test sends the following commands to a
    // fresh, separate archive.
    std::string archive_;
};

TEST_F(ArchiveCommand, AddsListsAndRemovesPasses) {
    const std::string a = write("a.txt", sample_);
    const std::string b = write("b.txt", sample_.substr(0, sample_.size() / 2));
    const std::string bad = write("bad.txt", testing::WithBadFrameOrder(sample_));
    const std::string empty = write("empty.txt", "");

    // Files are taken in the order given: a and b get ids 1 and 2, while bad and empty are refused
    // with a message each on stderr. The summary counts both kinds, and any refusal makes the exit
    // code 65 even though the good files were kept.
    testing::CliRun added =
        run({"archive", "add", a, bad, b, empty, "--time", "2026-03-01T10:20Z"});
    EXPECT_EQ(added.exitCode, 65);
    EXPECT_EQ(added.out,
              "new pass 1: " + a + "\nnew pass 2: " + b + "\n2 new, 0 already there, 2 refused\n");
    EXPECT_EQ(added.err, "kestrova-cli: \"" + bad +
                             "\": Data Error: group 1: both frames start with an even byte\n"
                             "kestrova-cli: \"" +
                             empty + "\" holds no group; nothing to keep\n");

    // The same content under another name is there already; the time comes from the file.
    const std::string copy = write("copy.txt", sample_);
    const std::string c = write("c.txt", sample_.substr(sample_.size() / 2));
    // times[0], the access time, is left alone through UTIME_OMIT. times[1] sets the modification
    // time to 1772000000 seconds, and with no --time given the listing shows c at
    // 2026-02-25T06:13:20Z.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1772000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, c.c_str(), times, 0), 0);
    // copy matches pass 1 by content although its name differs; nothing is refused, so the exit
    // code is 0.
    added = run({"archive", "add", copy, c});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "already there pass 1: " + copy + "\nnew pass 3: " + c +
                             "\n1 new, 1 already there, 0 refused\n");

    testing::CliRun listed = run({"archive", "list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    // Rows are ordered by time and then by id, so February's pass 3 comes before passes 1 and 2.
    // The groups column gives 2 for the whole sample and 1 for each half.
    EXPECT_EQ(listed.out,
              "id\ttime\tgroups\tfile\n"
              "3\t2026-02-25T06:13:20Z\t1\tc.txt\n"
              "1\t2026-03-01T10:20:00Z\t2\ta.txt\n"
              "2\t2026-03-01T10:20:00Z\t1\tb.txt\n");
    // c's time lies before 2026-03-01, so --from drops it while a stays.
    listed = run({"archive", "list", "--from", "2026-03-01"});
    EXPECT_EQ(listed.out.find("c.txt"), std::string::npos);
    EXPECT_NE(listed.out.find("a.txt"), std::string::npos);

    const testing::CliRun removed = run({"archive", "remove", "1"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(removed.out, "removed pass 1\n");
    // Removing an id that is gone counts as a data error (65), not a usage error.
    const testing::CliRun again = run({"archive", "remove", "1"});
    EXPECT_EQ(again.exitCode, 65);
    EXPECT_EQ(again.err, "kestrova-cli: there is no pass 1 in the archive\n");
    EXPECT_EQ(run({"archive", "list"}).out.find("a.txt"), std::string::npos);
}

TEST_F(ArchiveCommand, ListMarksPassesWithRowsThatLookMistyped) {
    std::string slipped = sample_;
    // The searched text must exist in the sample, or replace would get npos. The extra space
    // before CR LF still lets the pass in (exit 0), but the list adds a fifth column counting the
    // mistyped rows.
    slipped.replace(slipped.find("90 B0\r\n"), 7, "90 B0 \r\n");  // a space after line 2
    const std::string slip = write("slip.txt", slipped);
    const std::string clean = write("clean.txt", sample_);
    ASSERT_EQ(run({"archive", "add", slip, clean, "--time", "2026-03-01T10:20Z"}).exitCode, 0);
    EXPECT_EQ(run({"archive", "list"}).out,
              "id\ttime\tgroups\tfile\n"
              "1\t2026-03-01T10:20:00Z\t2\tslip.txt\t1 mistyped row\n"
              "2\t2026-03-01T10:20:00Z\t2\tclean.txt\n");
}

TEST_F(ArchiveCommand, WritesTheHistoryOfAChannelAsCsv) {
    const std::string a = write("a.txt", sample_);
    ASSERT_EQ(run({"archive", "add", a, "--time", "2026-03-01T10:20:00Z"}).exitCode, 0);
    const std::string b = write("b.txt", sample_.substr(0, sample_.size() / 2));
    // The +02:00 offset is converted, so 08:00 there is written as 06:00Z in the CSV.
    ASSERT_EQ(run({"archive", "add", b, "--time", "2026-03-02T08:00:00+02:00"}).exitCode, 0);

    // CSV rows end in CR LF, one row per group, carrying the pass id and the bare file name. b,
    // the first half of the sample, adds only group 1.
    const std::string all =
        "time,pass,file,group,spin_period_msec\r\n"
        "2026-03-01T10:20:00Z,1,a.txt,1,25274\r\n"
        "2026-03-01T10:20:00Z,1,a.txt,2,19078\r\n"
        "2026-03-02T06:00:00Z,2,b.txt,1,25274\r\n";
    testing::CliRun history = run({"history", "spin_period_msec", "-"});
    EXPECT_EQ(history.exitCode, 0) << history.err;
    EXPECT_EQ(history.out, all);

    // A date alone covers its whole day; the name of the report works as well.
    history = run({"history", "Spin Period", "--to", "2026-03-01", "-"});
    // The --to date keeps the 10:20 rows of 2026-03-01 and drops b, which lies at 06:00Z the next
    // day.
    EXPECT_EQ(history.out,
              "time,pass,file,group,spin_period_msec\r\n"
              "2026-03-01T10:20:00Z,1,a.txt,1,25274\r\n"
              "2026-03-01T10:20:00Z,1,a.txt,2,19078\r\n");

    // The menu item of the graph windows, in any case, names the same channel.
    EXPECT_EQ(run({"history", "SPIN", "-"}).out, all);

    const std::string csv = pathOf("spin.csv");
    // Given a .csv path instead of "-", the command writes exactly the same bytes to that file.
    history = run({"history", "spin_period_msec", csv});
    EXPECT_EQ(history.exitCode, 0) << history.err;
    EXPECT_EQ(ReadFileBytes(csv), all);
}

TEST_F(ArchiveCommand, ExplainsWhatItCannotDo) {
    const std::string notAnArchive = write("notes.sqlite", "these are my notes\n");
    // Each case goes through run(), so --archive names the test's archive, which no add has
    // created yet; that is why "archive list" exits 69. ErrMatch::Contains lets a case give only
    // part of the message.
    testing::ExpectFailures(
        {
            {"unknown channel", {"history", "battery", "-"}, 64, "unknown channel \"battery\""},
            {"unknown channel to pair with",
             {"history", "spin", "--against", "sun", "-"},
             64,
             "unknown channel \"sun\""},
            {"five channels",
             {"history", "spin", "SunAngle", "BatAVol", "BatAmp", "BusVol", "-"},
             64,
             "history takes 1 to 4 channels; 5 were given"},
            {"two channels against one",
             {"history", "spin", "SunAngle", "--against", "BatAVol", "-"},
             64,
             "--against plots one CHANNEL against X; 2 channels were given"},
            {"no channel", {"history", "-"}, 64, "usage: kestrova-cli history CHANNEL..."},
            {"no date",
             {"history", "bus_voltage_V", "--from", "March", "-"},
             64,
             "--from \"March\" is no date"},
            {"unknown output",
             {"history", "bus_voltage_V", pathOf("out.txt")},
             64,
             "OUT must end in .csv, .png or .bmp"},
            {"bad time",
             {"archive", "add", pathOf("x.txt"), "--time", "noon"},
             64,
             "--time \"noon\" is no time"},
            {"no archive yet", {"archive", "list"}, 69, "kestrova-cli: there is no archive at"},
            {"bad id", {"archive", "remove", "x1"}, 64, "usage: kestrova-cli archive remove ID"},
            {"id 0", {"archive", "remove", "0"}, 64, "usage: kestrova-cli archive remove ID"},
            {"--from after --to",
             {"archive", "list", "--from", "2026-03-02", "--to", "2026-03-01"},
             64,
             "--from \"2026-03-02\" lies after --to \"2026-03-01\"; no time is between them"},
            {"--from after --to in a history",
             {"history", "bus_voltage_V", "--from", "2026-03-01T12:00Z", "--to",
              "2026-03-01T11:59Z", "-"},
             64,
             "lies after --to"},
        },
        testing::ErrMatch::Contains,
        [this](const std::vector<std::string>& args) { return run(args); });
    // A file another program is making this moment: empty so far.
    const testing::CliRun making =
        RunCli({"archive", "list", "--archive", write("making.sqlite", "")});
    // An existing but empty file gets the same 69 as a missing archive, with the reason added.
    EXPECT_EQ(making.exitCode, 69);
    EXPECT_NE(making.err.find("there is no archive at \"" + pathOf("making.sqlite") +
                              "\" yet (the file is empty)"),
              std::string::npos)
        << making.err;
    // An empty --archive names no archive, rather than the default one.
    testing::CliRun empty = RunCli({"archive", "remove", "1", "--archive", ""});
    // An empty --archive is a usage error (64) and does not fall back to the default location.
    EXPECT_EQ(empty.exitCode, 64);
    EXPECT_EQ(empty.err, "kestrova-cli: --archive needs a path; an empty one names no archive\n");
    const testing::CliRun result =
        RunCli({"archive", "add", write("x.txt", sample_), "--archive", notAnArchive});
    // A file that is not an archive gives 69, and the following check shows its bytes were left
    // unchanged.
    EXPECT_EQ(result.exitCode, 69);
    EXPECT_NE(result.err.find("is not a kestrova archive"), std::string::npos) << result.err;
    EXPECT_EQ(ReadFileBytes(notAnArchive), "these are my notes\n");
}

// A data file of 20 groups, each the first group of the sample with one row made from
// number and the group, so that every number gives a pass of its own.
std::string bigFile(const std::string& sample, int number) {
    // Six rows of 31 bytes make one group. Each of the 20 copies keeps rows 1 to 4 and row 6 and
    // puts the formatted row fifth.
    const std::string group = sample.substr(0, 6 * 31);
    std::string file;
    for (int g = 0; g < 20; ++g) {
        char row[40];
        // The second and third bytes come from number and g. For number 1 and g 3 they are 01 and
        // 03. For number 300 and g 3 they are 2C (300 % 256 = 44) and 17 (300 / 256 * 20 + 3 =
        // 23). The 31 characters plus NUL fit in row.
        std::snprintf(row, sizeof row, "2E %02X %02X 4E 02 08 0C 8A 89 8A\r\n", number % 256,
                      number / 256 * 20 + g);
        file += group.substr(0, 4 * 31) + row + group.substr(5 * 31);
    }
    return file;
}

TEST_F(ArchiveCommand, TimesAPassFromStandardInputAsItIsAdded) {
    testing::CliOptions options;
    options.input = sample_;
    // Standard input ("-") has no file time and no --time is given, so the pass is timed when it
    // is added.
    const testing::CliRun added = RunCli({"archive", "add", "-", "--archive", archive_}, options);
    EXPECT_EQ(added.exitCode, 0) << added.err;
    const std::string listed = run({"archive", "list"}).out;
    const std::time_t now = std::time(nullptr);
    char year[8];
    // The buffer holds a tab, four year digits, a dash and NUL. Matching it checks that the listed
    // time is in the current UTC year.
    std::strftime(year, sizeof year, "\t%Y-", std::gmtime(&now));
    EXPECT_NE(listed.find(year), std::string::npos) << listed;
}

TEST_F(ArchiveCommand, KeepsEveryFileNameOnItsLine) {
    // The names hold a tab, a newline and a backslash. The output writes these as \t and \n and
    // doubles the backslash, so each pass stays on one line in both the add report and the
    // tab-separated list.
    const std::string tab = write("a\tb.txt", sample_.substr(0, sample_.size() / 2));
    const std::string newline = write("c\nd\\.txt", sample_.substr(sample_.size() / 2));
    const testing::CliRun added =
        run({"archive", "add", tab, newline, "--time", "2026-03-01T10:20Z"});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "new pass 1: " + pathOf("a\\tb.txt") + "\nnew pass 2: " +
                             pathOf("c\\nd\\\\.txt") + "\n2 new, 0 already there, 0 refused\n");
    EXPECT_EQ(run({"archive", "list"}).out,
              "id\ttime\tgroups\tfile\n"
              "1\t2026-03-01T10:20:00Z\t1\ta\\tb.txt\n"
              "2\t2026-03-01T10:20:00Z\t1\tc\\nd\\\\.txt\n");
}

TEST_F(ArchiveCommand, KeepsThePassOfAFileThatGrewAsARevision) {
    const std::string pass = write("pass.txt", sample_.substr(0, sample_.size() / 2));
    ASSERT_EQ(run({"archive", "add", pass, "--time", "2026-03-01T10:20Z"}).exitCode, 0);
    // The new content is the whole sample, which begins with the earlier first half. So the second
    // add is a revision: pass 2 replaces pass 1, and pass 1 stays in the archive.
    write("pass.txt", sample_);
    testing::CliRun added = run({"archive", "add", pass, "--time", "2026-03-01T10:30Z"});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out,
              "new pass 2, replacing pass 1 (kept; `archive restore 1` brings it back): " + pass +
                  "\n1 new, 0 already there, 0 refused\n");
    // History reads only current passes, so pass 1's row is gone.
    EXPECT_EQ(run({"history", "spin_period_msec", "-"}).out,
              "time,pass,file,group,spin_period_msec\r\n"
              "2026-03-01T10:30:00Z,2,pass.txt,1,25274\r\n"
              "2026-03-01T10:30:00Z,2,pass.txt,2,19078\r\n");
    // A plain list hides replaced passes; --all shows them marked with the pass that replaced
    // them.
    EXPECT_EQ(run({"archive", "list"}).out,
              "id\ttime\tgroups\tfile\n2\t2026-03-01T10:30:00Z\t2\tpass.txt\n");
    EXPECT_EQ(run({"archive", "list", "--all"}).out,
              "id\ttime\tgroups\tfile\n"
              "1\t2026-03-01T10:20:00Z\t1\tpass.txt\treplaced by 2\n"
              "2\t2026-03-01T10:30:00Z\t2\tpass.txt\n");

    // The older copy, under the same name in another folder, is already there.
    const std::string older = write("old/pass.txt", sample_.substr(0, sample_.size() / 2));
    // The content match finds pass 1 although it is replaced and the path differs.
    added = run({"archive", "add", older});
    EXPECT_EQ(added.out,
              "already there pass 1: " + older + "\n0 new, 1 already there, 0 refused\n");

    // restore swaps the roles: pass 2 becomes the replaced one and can be restored in turn.
    testing::CliRun restored = run({"archive", "restore", "1"});
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(restored.out,
              "restored pass 1, replacing pass 2 (kept; `archive restore 2` brings it back)\n");
    EXPECT_EQ(run({"history", "spin_period_msec", "-"}).out,
              "time,pass,file,group,spin_period_msec\r\n"
              "2026-03-01T10:20:00Z,1,pass.txt,1,25274\r\n");
    // Restoring the current pass changes nothing and still exits 0. An unknown id gives 65, and an
    // id that is not a number gives 64.
    restored = run({"archive", "restore", "1"});
    EXPECT_EQ(restored.exitCode, 0);
    EXPECT_EQ(restored.out, "pass 1 is current already; nothing was changed\n");
    restored = run({"archive", "restore", "9"});
    EXPECT_EQ(restored.exitCode, 65);
    EXPECT_EQ(restored.err, "kestrova-cli: there is no pass 9 in the archive\n");
    EXPECT_EQ(run({"archive", "restore", "x"}).exitCode, 64);
}

TEST_F(ArchiveCommand, KeepsTheNextDaysPassUnderTheSameName) {
    // The next day's pass: battery voltage and two temperatures one count higher in every
    // group.
    std::string nextDay = sample_;
    for (const char* row : {"AB 52 A8 01 DA 88 8B 8B", "AA 52 A9 01 C4 88 8B 8C"}) {
        const std::size_t at = nextDay.find(row);
        ASSERT_NE(at, std::string::npos) << row;
        // Offsets 16, 19 and 22 are the second digits of the sixth, seventh and eighth byte pairs.
        // In these two rows those digits are 8, B or C, so ++ always gives another hex digit.
        for (const std::size_t digit : {16u, 19u, 22u}) ++nextDay[at + digit];
    }
    // Each day's file is its sample tripled, giving six groups that differ from the other day's in
    // every group.
    const std::string day1 = sample_ + sample_ + sample_;  // six groups
    const std::string day2 = nextDay + nextDay + nextDay;

    // In one folder, the file written again the next day.
    const std::string pass = write("pass.txt", day1);
    ASSERT_EQ(run({"archive", "add", pass}).exitCode, 0);
    write("pass.txt", day2);
    // The same name with different content in every group is stored as a new pass beside pass 1,
    // not as a replacement.
    testing::CliRun added = run({"archive", "add", pass});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "new pass 2: " + pass + "\n1 new, 0 already there, 0 refused\n");

    // In two folders.
    archive_ = pathOf("other.sqlite");
    const std::string first = write("day1/pass.txt", day1);
    const std::string second = write("day2/pass.txt", day2);
    added = run({"archive", "add", first, second});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "new pass 1: " + first + "\nnew pass 2: " + second +
                             "\n2 new, 0 already there, 0 refused\n");

    // A pass of two groups could as well have been corrected in both: kept, and told.
    archive_ = pathOf("short.sqlite");
    write("pass.txt", sample_);
    ASSERT_EQ(run({"archive", "add", pass}).exitCode, 0);
    write("pass.txt", nextDay);
    EXPECT_EQ(run({"archive", "add", pass}).out,
              "new pass 2, beside pass 1 (too short to tell a correction of it from a new pass: "
              "both kept): " +
                  pass + "\n1 new, 0 already there, 0 refused\n");
}

TEST_F(ArchiveCommand, KeepsNoPartGroupAndMakesNoArchiveForNothing) {
    // Four rows, which is short of one group.
    const std::string part = write("part.txt", sample_.substr(0, 4 * 31));
    testing::CliRun added = run({"archive", "add", part});
    EXPECT_EQ(added.exitCode, 65);
    EXPECT_EQ(added.err, "kestrova-cli: \"" + part +
                             "\" holds no complete group (six rows); nothing to keep\n");
    // The summary line is printed even when every file is refused.
    EXPECT_EQ(added.out, "0 new, 0 already there, 1 refused\n");
    // A folder given as the file gives 66. Neither add stored anything, so the archive file was
    // never created.
    added = run({"archive", "add", dir_.string()});
    EXPECT_EQ(added.exitCode, 66);
    EXPECT_FALSE(std::filesystem::exists(archive_));
}

TEST_F(ArchiveCommand, SaysWhenItsPassesStayInTheLogBesideTheArchive) {
    std::vector<std::string> first;
    std::vector<std::string> second;
    // 60 distinct files, since bigFile varies with i; the first 40 are added without a limit.
    for (int i = 0; i < 60; ++i) {
        (i < 40 ? first : second)
            .push_back(write("big" + std::to_string(i) + ".txt", bigFile(sample_, i)));
    }
    std::vector<std::string> args = {"archive", "add"};
    args.insert(args.end(), first.begin(), first.end());
    ASSERT_EQ(run(args).exitCode, 0);
    // The log of twenty more passes fits under the limit, the archive grown by them does not.
    testing::CliOptions limited;
    // The limit is the archive's current size plus 16 KiB.
    limited.limits.fileSizeBytes =
        static_cast<long long>(std::filesystem::file_size(archive_)) + 16 * 1024;
    args = {"archive", "add", "--archive", archive_};
    args.insert(args.end(), second.begin(), second.end());
    const testing::CliRun added = RunCli(args, limited);
    // The failure exits 74, and stderr points to the -wal file where the passes remain.
    EXPECT_EQ(added.exitCode, 74);
    EXPECT_NE(added.err.find("they are safe in \"" + archive_ + "-wal\" beside it"),
              std::string::npos)
        << added.err;

    // With room again, the next program moves them in and the file alone holds them all.
    const testing::CliRun listed = run({"archive", "list"});
    // 61 lines are the header plus all 60 passes, including the 20 added under the limit.
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 61);
    EXPECT_FALSE(std::filesystem::exists(archive_ + "-wal"));
}

TEST_F(ArchiveCommand, SaysWhenAnUpgradeStaysInTheLogBesideTheArchive) {
    // Builds the archive straight from the fixture's SQL through a separate connection, without
    // the CLI.
    runSql(ReadFileBytes(kFixtures + "/archive-schema4.sql"));
    // The log of the upgrade fits under the limit; the archive grown by it does not.
    testing::CliOptions limited;
    // The limit is the current size plus 34 KiB.
    limited.limits.fileSizeBytes =
        static_cast<long long>(std::filesystem::file_size(archive_)) + 34 * 1024;
    const testing::CliRun listed = RunCli({"archive", "list", "--archive", archive_}, limited);
    EXPECT_EQ(listed.exitCode, 74);
    EXPECT_NE(listed.err.find("they are safe in \"" + archive_ + "-wal\" beside it"),
              std::string::npos)
        << listed.err;
    const std::string again = run({"archive", "list"}).out;
    // The header plus two rows: the list succeeds once the limit is gone.
    EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 3) << again;
    EXPECT_FALSE(std::filesystem::exists(archive_ + "-wal"));
}

TEST_F(ArchiveCommand, ReadingLeavesNoFilesBesideTheArchive) {
    ASSERT_EQ(run({"archive", "add", write("a.txt", sample_)}).exitCode, 0);
    EXPECT_EQ(run({"archive", "list"}).exitCode, 0);
    EXPECT_EQ(run({"history", "spin_period_msec", "-"}).exitCode, 0);
    // After add, list and history, no -wal, -shm or -journal file remains beside the archive.
    for (const char* end : {"-wal", "-shm", "-journal"}) {
        EXPECT_FALSE(std::filesystem::exists(archive_ + end)) << end;
    }

    // Nor where it may not write them: an ordinary user reads a folder of root's.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    testing::CliOptions asOrdinaryUser;
    asOrdinaryUser.limits.unprivileged = true;
    const testing::CliRun listed =
        RunCli({"archive", "list", "--archive", archive_}, asOrdinaryUser);
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("\ta.txt\n"), std::string::npos);
    const testing::CliRun removed =
        RunCli({"archive", "remove", "1", "--archive", archive_}, asOrdinaryUser);
    // Only when the test runs as root is the folder root's, so only then must the unprivileged
    // remove be refused with 69. The list must succeed either way.
    if (::geteuid() == 0) {
        EXPECT_EQ(removed.exitCode, 69);
        EXPECT_NE(removed.err.find("is read-only; it was left as it is"), std::string::npos)
            << removed.err;
    }
}

TEST_F(ArchiveCommand, BacksUpAndChecksTheArchive) {
    // A date alone given to --time is listed as midnight UTC.
    ASSERT_EQ(run({"archive", "add", write("a.txt", sample_), "--time", "2026-03-01"}).exitCode, 0);
    const std::string copy = pathOf("copy.sqlite");
    testing::CliRun result = run({"archive", "backup", copy});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "backed up \"" + archive_ + "\" to \"" + copy + "\"\n");
    EXPECT_EQ(RunCli({"archive", "list", "--archive", copy}).out,
              "id\ttime\tgroups\tfile\n1\t2026-03-01T00:00:00Z\t2\ta.txt\n");
    result = run({"archive", "check"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "The archive \"" + archive_ + "\" is whole.\n");

    // A destination inside a missing folder fails with 73 and the system's error text.
    result = run({"archive", "backup", pathOf("no/such/folder/copy.sqlite")});
    EXPECT_EQ(result.exitCode, 73);
    EXPECT_NE(result.err.find("cannot be written: No such file or directory"), std::string::npos)
        << result.err;

    // A damaged archive: add refuses it untouched, check names the damage and the way out.
    std::vector<std::string> args = {"archive", "add"};
    // Thirty big passes grow the archive so that its middle lies inside stored data.
    for (int i = 0; i < 30; ++i) {
        args.push_back(write("big" + std::to_string(i) + ".txt", bigFile(sample_, i)));
    }
    ASSERT_EQ(run(args).exitCode, 0);
    std::string damaged = ReadFileBytes(archive_);
    // The start is half the size rounded down to a multiple of 4096; for 200000 bytes that is
    // 98304. From there 4096 bytes are overwritten with a fixed pattern.
    for (std::size_t i = damaged.size() / 2 / 4096 * 4096, n = 0; n < 4096; ++i, ++n) {
        damaged[i] = static_cast<char>(n * 131 % 251);
    }
    write("archive.sqlite", damaged);
    result = run({"archive", "add", write("new.txt", bigFile(sample_, 99))});
    EXPECT_EQ(result.exitCode, 69);
    EXPECT_NE(result.err.find("is damaged"), std::string::npos) << result.err;
    // add refused the damaged archive and left it byte for byte as written.
    EXPECT_EQ(ReadFileBytes(archive_), damaged);
    result = run({"archive", "check"});
    EXPECT_EQ(result.exitCode, 65);
    EXPECT_NE(result.err.find("the archive \"" + archive_ + "\" is damaged; SQLite finds:"),
              std::string::npos)
        << result.err;
    // The check's message includes a command line for recovering the data into a new file.
    EXPECT_NE(result.err.find(".recover | sqlite3 recovered.sqlite"), std::string::npos);
}

TEST_F(ArchiveCommand, NeverBacksUpOntoAFileTheArchiveUses) {
    ASSERT_EQ(run({"archive", "add", write("a.txt", sample_)}).exitCode, 0);
    ASSERT_EQ(run({"archive", "add", write("b.txt", sample_.substr(0, 6 * 31))}).exitCode, 0);
    const std::string before = ReadFileBytes(archive_);
    // The hard link is a second name for the archive file itself.
    ASSERT_EQ(::link(archive_.c_str(), pathOf("hard.sqlite").c_str()), 0);
    // The symlink points at the -wal name, which does not exist at this point.
    std::filesystem::create_symlink(archive_ + "-wal", pathOf("soft-wal"));
    // Every destination names the archive or one of its side files, directly, through "..",
    // through a hard link or through a symlink. Each must be refused with 73.
    for (const std::string& destination :
         {archive_, archive_ + "-wal", archive_ + "-shm", archive_ + "-journal",
          pathOf("sub/../archive.sqlite-wal"), pathOf("hard.sqlite"), pathOf("soft-wal")}) {
        SCOPED_TRACE(destination);
        const testing::CliRun result = run({"archive", "backup", destination});
        EXPECT_EQ(result.exitCode, 73);
        EXPECT_NE(result.err.find("a file the archive itself uses; name another file\n"),
                  std::string::npos)
            << result.err;
    }
    // The refusals created no side files, left the archive bytes unchanged, and the list still
    // shows the header and two passes.
    EXPECT_FALSE(std::filesystem::exists(archive_ + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(archive_ + "-shm"));
    EXPECT_EQ(ReadFileBytes(archive_), before);
    const std::string listed = run({"archive", "list"}).out;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3);
}

TEST_F(ArchiveCommand, NamesDamagedPassesAndServesTheRest) {
    // a and b share the name pass.txt in different folders. b is only the sample's first group,
    // and c has 20 groups.
    const std::string a = write("day1/pass.txt", sample_);
    const std::string b = write("day2/pass.txt", sample_.substr(0, 6 * 31));
    const std::string c = write("c.txt", bigFile(sample_, 1));
    // a becomes pass 1 and c pass 2.
    ASSERT_EQ(run({"archive", "add", a, c, "--time", "2026-03-01T10:20Z"}).exitCode, 0);
    EXPECT_EQ(run({"archive", "check"}).exitCode, 0);

    // Another program spoils one pass's raw text and another one's values.
    runSql(
        "UPDATE pass_text SET packed = x'789c0102' WHERE pass_id = 1;"
        "UPDATE channel_values SET vals = x'00ffffffff' WHERE pass_id = 2 AND channel = 0;");
    testing::CliRun checked = run({"archive", "check"});
    // Exit 65, with each damaged pass named alongside its time, file and what cannot be unpacked.
    EXPECT_EQ(checked.exitCode, 65);
    EXPECT_EQ(checked.err, "kestrova-cli: the archive \"" + archive_ +
                               "\" holds 2 damaged passes:\n"
                               "  pass 1\t2026-03-01T10:20:00Z\tpass.txt\tits raw text cannot be "
                               "unpacked\n"
                               "  pass 2\t2026-03-01T10:20:00Z\tc.txt\tits values of "
                               "spin_period_msec cannot be unpacked\n"
                               "The other passes are whole and are still read. To mend a damaged "
                               "pass, add its\ndata file again after `kestrova-cli archive remove "
                               "ID`, or copy back a backup.\n");

    // A file of the damaged pass's name still goes in, and the damaged pass is named once.
    testing::CliRun added = run({"archive", "add", b, write("d.txt", bigFile(sample_, 2))});
    EXPECT_EQ(added.exitCode, 65);
    EXPECT_EQ(added.out, "new pass 3: " + b + "\nnew pass 4: " + pathOf("d.txt") +
                             "\n2 new, 0 already there, 0 refused\n");
    EXPECT_EQ(added.err,
              "kestrova-cli: pass 1 (2026-03-01T10:20:00Z, pass.txt) is damaged: its raw text "
              "cannot be unpacked; it was left out (archive check names every damaged pass)\n");

    const testing::CliRun history = run({"history", "spin_period_msec", "-"});
    EXPECT_EQ(history.exitCode, 65);
    // 1 header line, plus pass 1's two groups (its values are intact), pass 3's one and pass 4's
    // twenty; pass 2 is left out.
    EXPECT_EQ(std::count(history.out.begin(), history.out.end(), '\n'), 1 + 2 + 1 + 20);
    EXPECT_EQ(history.err,
              "kestrova-cli: pass 2 (2026-03-01T10:20:00Z, c.txt) is damaged: its values "
              "cannot be unpacked; it was left out (archive check names every damaged pass)\n");

    // Limits judge the rest; the pass they could not judge outweighs a red value.
    const std::string limits = write("limits.toml", "[spin_period_msec]\nred_high = 0\n");
    const testing::CliRun judged =
        RunCli({"limits", "--limits", limits, "--archive", archive_, "--csv", pathOf("out.csv")});
    EXPECT_EQ(judged.exitCode, 65);
    // The 3 passes are 1, 3 and 4, and their groups add to 2 + 1 + 20 = 23. Exit 65 comes from the
    // pass left out, and stderr is the same as history's.
    EXPECT_EQ(judged.out, archive_ + ": 3 passes, 23 groups, 23 red\n");
    EXPECT_EQ(judged.err, history.err);
}

TEST_F(ArchiveCommand, TakesEveryArgumentAfterTwoDashesAsAFile) {
    const std::string odd = write("--time", sample_);
    // After "--", "--time" is a file name. RunCli is used here because run() would append
    // --archive after the "--".
    const testing::CliRun added = RunCli({"archive", "add", "--archive", archive_, "--", odd});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_NE(run({"archive", "list"}).out.find("\t--time\n"), std::string::npos);
}

TEST_F(ArchiveCommand, FindsTheArchiveThroughTheEnvironment) {
    const std::string a = write("a.txt", sample_);
    const std::string home = pathOf("home");
    // An empty KESTROVA_ARCHIVE is passed over, so the archive is placed under
    // XDG_DATA_HOME/kestrova.
    setenv("KESTROVA_ARCHIVE", "", 1);
    setenv("XDG_DATA_HOME", pathOf("data").c_str(), 1);
    EXPECT_EQ(RunCli({"archive", "add", a}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(pathOf("data/kestrova/archive.sqlite")));

    // A non-empty KESTROVA_ARCHIVE takes precedence over XDG_DATA_HOME.
    setenv("KESTROVA_ARCHIVE", pathOf("elsewhere.sqlite").c_str(), 1);
    EXPECT_EQ(RunCli({"archive", "add", a}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(pathOf("elsewhere.sqlite")));
    // EXPECT does not return on failure, so this cleanup always runs and later tests see neither
    // variable.
    unsetenv("KESTROVA_ARCHIVE");
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kestrova
