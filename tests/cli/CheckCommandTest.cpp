/*
 * Tests the check command, which reports what it finds in data files. Findings go to standard
 * output as PATH:LINE:COLUMN: severity: text, followed by one summary line per file; only a file
 * that cannot be opened writes to standard error. Exit 0 means every file decodes, 65 that one
 * will not or, under --strict, that one has a warning, 66 that one is missing, and 64 a usage
 * error. The second test checks standard input, and checks that report decodes a slipped row just
 * as check says it will.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.h"
#include "RunCli.h"
#include "TempFolderTest.h"

namespace kestrova {
namespace {

using testing::CliOptions;
using testing::ReadFileBytes;
using testing::RunCli;

using testing::kFixtures;

// One group with a space typed after its last byte on line 2.
const std::string kTrailingSpace =
    "9C 03 63 08 01 5B 00 01 00 00\r\n"
    "00 00 30 F7 78 7E 60 93 90 5A \r\n"
    "AB 52 A8 01 DA 88 8B 8B 8D 8D\r\n"
    "D5 02 00 0A 20 00 C8 40 00 00\r\n"
    "2E A3 EC 4E 02 08 0C 8A 89 8A\r\n"
    "00 00 00 83 89 B3 F7 00 00 00\r\n";

// The same group with its fourth row left out.
const std::string kRowLeftOut =
    "9C 03 63 08 01 5B 00 01 00 00\r\n"
    "00 00 30 F7 78 7E 60 93 90 B0\r\n"
    "AB 52 A8 01 DA 88 8B 8B 8D 8D\r\n"
    "2E A3 EC 4E 02 08 0C 8A 89 8A\r\n"
    "00 00 00 83 89 B3 F7 00 00 00\r\n";

class CheckCommand : public testing::TempFolderTest {};

// The missing file is reported on standard error, yet the sample after it is still checked; with a
// bad file as well, the exit code is the missing file's 66.
TEST_F(CheckCommand, PrintsFindingsAsEditorsReadThemAndExitsByWhetherFilesDecode) {
    const std::string slip = write("slip.txt", kTrailingSpace);
    const std::string bad = write("bad.txt", kRowLeftOut);
    const std::string sample = kFixtures + "/sample12.txt";
    const std::string slipWarning =
        slip +
        ":2:30: warning: a space at the end of the row; the decoder reads 00 00 30 F7 78 7E 60 "
        "93 90 A0\n";
    // One file's findings come in line order: the short last group first at 1:1, then the error at
    // 4:1. They end with a summary that names the data error and counts both.
    const std::string badFindings =
        bad +
        ":1:1: warning: the last group (lines 1 to 5) has 5 rows where a group has 6: a row left "
        "out, or the pass cut short? The decoder reads the missing rows as zeros\n" +
        bad +
        ":4:1: error: group 1 (lines 1 to 6) will not decode: its frames at lines 1 and 4 both "
        "start with an even byte (\"9C\" and \"2E\"), where one must be even and the other odd. "
        "A row left out or doubled up to line 4 does this; look first at line 1\n" +
        bad + ": \"Data Error\", 1 error, 1 warning\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {"clean", {"check", sample}, 0, sample + ": 2 groups, 0 warnings\n", ""},
        {"a warning", {"check", slip}, 0, slipWarning + slip + ": 1 group, 1 warning\n", ""},
        {"strict",
         {"check", "--strict", slip},
         65,
         slipWarning + slip + ": 1 group, 1 warning\n",
         ""},
        {"strict and clean",
         {"check", sample, "--strict"},
         0,
         sample + ": 2 groups, 0 warnings\n",
         ""},
        {"will not decode", {"check", bad}, 65, badFindings, ""},
        {"goes on after a bad file",
         {"check", bad, pathOf("missing.txt"), sample},
         66,
         badFindings + sample + ": 2 groups, 0 warnings\n",
         "kestrova-cli: cannot open \"" + pathOf("missing.txt") +
             "\": No such file or directory\n"},
        {"no file",
         {"check", "--strict"},
         64,
         "",
         "kestrova-cli: usage: kestrova-cli check [--strict] FILE...\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(CheckCommand, ReadsStandardInputAndChangesNoReport) {
    CliOptions options;
    options.input = kTrailingSpace;
    const auto run = RunCli({"check", "-"}, options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "-:2:30: warning: a space at the end of the row; the decoder reads 00 00 30 F7 78 7E "
              "60 93 90 A0\n-: 1 group, 1 warning\n");

    // The report of the same bytes is the report of what the decoder reads.
    const std::string slip = write("slip.txt", kTrailingSpace);
    std::string asRead = kTrailingSpace;
    // Swaps the five characters at the end of the slipped row for the four the warning says the
    // decoder reads, so read.txt holds that row as read, with a normal line ending.
    asRead.replace(asRead.find("5A \r\n"), 5, "A0\r\n");
    const std::string read = write("read.txt", asRead);
    EXPECT_EQ(RunCli({"report", slip}).out, RunCli({"report", read}).out);
}

}  // namespace
}  // namespace kestrova
