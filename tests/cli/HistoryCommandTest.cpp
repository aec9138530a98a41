// history writing CSV: several channels, one against another, and a long output written
// whole or not at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "RunCli.h"
#include "SqliteFile.h"
#include "TempFolderTest.h"

namespace kestrova {
namespace {

using testing::ReadFileBytes;
using testing::RunCli;

// Every command in a test uses the same archive file in the temporary folder; SetUp also loads the
// sample that the tests edit.
class HistoryCommand : public testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        sample_ = ReadFileBytes(std::string(KESTROVA_FIXTURES) + "/sample12.txt");
        archive_ = pathOf("archive.sqlite");
    }

    // Takes args by value so --archive and its path can be appended after any operands, a position
    // the command line accepts.
    testing::CliRun run(std::vector<std::string> args,
                        const testing::CliOptions& options = {}) const {
        args.push_back("--archive");
        args.push_back(archive_);
        return RunCli(args, options);
    }

    void add(const std::string& name, const std::string& data, const std::string& time) {
        // Writes the data into the folder and archives it at the given time; passes are numbered
        // in the order they are added, 1 and 2 below.
        const testing::CliRun added = run({"archive", "add", write(name, data), "--time", time});
        ASSERT_EQ(added.exitCode, 0) << added.err;
    }

    std::string sample_;
    std::string archive_;
};

TEST_F(HistoryCommand, WritesSeveralChannelsOrOneAgainstAnother) {
    // Two passes: the sample with no sun in its second group, and its first group alone
    // under a name that needs quotes.
    std::string noSunInGroup2 = sample_;
    // Group 2 starts after group 1's six rows of 31 characters, and the fifth byte of its fifth
    // row is the sun byte; 00 there leaves its sun angle empty.
    noSunInGroup2.replace(6 * 31 + 4 * 31 + 12, 2, "00");
    add("a.txt", noSunInGroup2, "2026-03-01T10:20:00Z");
    // The first 6 * 31 characters are group 1 alone, and the comma in the name forces the file
    // field to be quoted.
    add("b,1.txt", sample_.substr(0, 6 * 31), "2026-03-02T06:00:00Z");

    // Channel names match in several forms: "Spin", "spin", "Sun Angle", "SunAngle" and
    // spin_period_msec all work. --to 2026-03-01 still keeps a pass from 10:20 that day.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string csv;
    } cases[] = {
        {"an empty field where a group holds no value",
         {"SunAngle", "Spin", "-"},
         "time,pass,file,group,sun_angle_deg,spin_period_msec\r\n"
         "2026-03-01T10:20:00Z,1,a.txt,1,19.5,25274\r\n"
         "2026-03-01T10:20:00Z,1,a.txt,2,,19078\r\n"
         "2026-03-02T06:00:00Z,2,\"b,1.txt\",1,19.5,25274\r\n"},
        {"a group without any value asked is left out",
         {"Sun Angle", "-"},
         "time,pass,file,group,sun_angle_deg\r\n"
         "2026-03-01T10:20:00Z,1,a.txt,1,19.5\r\n"
         "2026-03-02T06:00:00Z,2,\"b,1.txt\",1,19.5\r\n"},
        {"four channels, in the order asked, in a range",
         {"BatAVol", "spin_period_msec", "BatAmp", "SunAngle", "--to", "2026-03-01", "-"},
         "time,pass,file,group,battery_voltage_V,spin_period_msec,battery_current_mA,"
         "sun_angle_deg\r\n"
         "2026-03-01T10:20:00Z,1,a.txt,1,15.8,25274,-118.4,19.5\r\n"
         "2026-03-01T10:20:00Z,1,a.txt,2,15.7,19078,-118.4,\r\n"},
        {"against: only the groups holding both",
         {"spin", "--against", "SunAngle", "-"},
         "time,pass,file,group,spin_period_msec,sun_angle_deg\r\n"
         "2026-03-01T10:20:00Z,1,a.txt,1,25274,19.5\r\n"
         "2026-03-02T06:00:00Z,2,\"b,1.txt\",1,25274,19.5\r\n"},
        {"nothing in range: the header alone",
         {"spin", "--from", "2026-04-01", "-"},
         "time,pass,file,group,spin_period_msec\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"history"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        testing::CliRun history = run(args);
        EXPECT_EQ(history.exitCode, 0) << history.err;
        EXPECT_EQ(history.out, c.csv);

        // The same arguments with a file in place of "-" must write the same bytes to that file.
        args.back() = pathOf("out.csv");
        history = run(args);
        EXPECT_EQ(history.exitCode, 0) << history.err;
        EXPECT_EQ(ReadFileBytes(pathOf("out.csv")), c.csv);
    }
}

// 120 passes of twenty groups: a history of some 140 KB, which goes out in three pieces.
// The size limit leaves room for the archive's companion files, not for the history.
// A command that only reads brings an archive of an older kestrova up to date, says so,
// and answers; it is not refused.
TEST_F(HistoryCommand, ReadsAnArchiveOfAnOlderKestrovaOnceItIsBroughtUpToDate) {
    // Builds the archive from an SQL fixture before any command opens it, so history meets the
    // older layout first.
    testing::SqliteFile(archive_).run(
        ReadFileBytes(std::string(KESTROVA_FIXTURES) + "/archive-schema4.sql"));

    const testing::CliRun history = run({"history", "battery_voltage_V", "-"});
    ASSERT_EQ(history.exitCode, 0) << history.err;
    EXPECT_NE(history.err.find("up to date (once)"), std::string::npos) << history.err;
    EXPECT_EQ(std::count(history.out.begin(), history.out.end(), '\n'), 5) << history.out;
    EXPECT_NE(history.out.find(",\"b, quoted.txt\",2,"), std::string::npos) << history.out;

    // Once is enough.
    const testing::CliRun again = run({"archive", "list"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err, "");
}

TEST_F(HistoryCommand, ALongHistoryThatCannotBeWrittenWholeLeavesOutAsItWas) {
    const std::string group = sample_.substr(0, 6 * 31);
    std::vector<std::string> args = {"archive", "add", "--time", "2026-03-01T10:20:00Z"};
    for (int pass = 0; pass < 120; ++pass) {
        std::string file;
        for (int g = 0; g < 20; ++g) {
            char row[40];
            // Rewrites the fifth row with the pass and group numbers in its second and third
            // bytes, so all 2400 groups differ; its 31 characters and a NUL fit in row.
            std::snprintf(row, sizeof row, "2E %02X %02X 4E 02 08 0C 8A 89 8A\r\n", pass, g);
            // Rows 1 to 4, the new row, then row 6 of the sample group.
            file += group.substr(0, 4 * 31) + row + group.substr(5 * 31);
        }
        args.push_back(write("pass" + std::to_string(pass) + ".txt", file));
    }
    // One add takes all 120 files under the same time.
    ASSERT_EQ(run(args).exitCode, 0);
    const std::vector<std::string> history = {"history", "BatAVol",  "spin",
                                              "BatAmp",  "SunTemp1", pathOf("out.csv")};
    ASSERT_EQ(run(history).exitCode, 0);
    const std::string whole = ReadFileBytes(pathOf("out.csv"));
    // The header line plus one line for each of 120 * 20 = 2400 groups.
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 1 + 120 * 20);
    EXPECT_GT(whole.size(), 128u * 1024);

    write("out.csv", "the old history\n");
    testing::CliOptions limited;
    // 100 KB is below the 128 KB the whole history is shown to exceed, so the write must fail part
    // way through.
    limited.limits.fileSizeBytes = 100 * 1024;
    const testing::CliRun failed = run(history, limited);
    EXPECT_EQ(failed.exitCode, 73);
    EXPECT_EQ(failed.err,
              "kestrova-cli: cannot write \"" + pathOf("out.csv") + "\": File too large\n");
    EXPECT_EQ(ReadFileBytes(pathOf("out.csv")), "the old history\n");
    // The archive, the data files and out.csv: no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1 + 120 + 1);
}

}  // namespace
}  // namespace kestrova
