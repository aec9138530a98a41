#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "RunCli.h"
#include "TempFolderTest.h"
#include "kestrova/Version.h"

namespace kestrova {
namespace {

using testing::CliOptions;
using testing::ReadFileBytes;
using testing::RunCli;

using testing::kFixtures;

class ReportCommand : public testing::TempFolderTest {};

TEST_F(ReportCommand, PrintsTheSampleReportByteForByte) {
    const auto run = RunCli({"report", kFixtures + "/sample12.txt"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ReadFileBytes(kFixtures + "/sample12.report"));
    EXPECT_EQ(run.err, "");
}

TEST_F(ReportCommand, AnEmptyReportIsASuccessThatPrintsNothing) {
    const std::string path = write("empty.txt", "");
    const auto run = RunCli({"report", path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
}

TEST_F(ReportCommand, ReportsFailuresWithSysexitsCodes) {
    const std::string badOrder = write("bad.txt",
                                       "9C 03 63 08 01 5B 00 01 00 00\r\n"
                                       "00 00 30 F7 78 7E 60 93 90 B0\r\n"
                                       "AB 52 A8 01 DA 88 8B 8B 8D 8D\r\n"
                                       "2E A3 EC 4E 02 08 0C 8A 89 8A\r\n");
    const std::string large = write("large.txt", std::string(1024 * 1024 + 1, '0'));
    const std::string folder = dir_.string();
    testing::ExpectFailures({
        {"data error",
         {"report", badOrder},
         65,
         "kestrova-cli: Data Error: group 1: both frames start with an even byte\n"},
        {"too large",
         {"report", large},
         65,
         "kestrova-cli: the file \"" + large +
             "\" is too large for a telemetry data file (1048577 bytes; the limit is 1 MiB)\n"},
        {"missing",
         {"report", "/nonexistent/data.txt"},
         66,
         "kestrova-cli: cannot open \"/nonexistent/data.txt\": No such file or directory\n"},
        {"folder",
         {"report", folder},
         66,
         "kestrova-cli: cannot open \"" + folder + "\": it is a folder, not a data file\n"},
        {"no file", {"report"}, 64, "kestrova-cli: usage: kestrova-cli report FILE...\n"},
        {"unknown command",
         {"decode", badOrder},
         64,
         "kestrova-cli: unknown command \"decode\"; see kestrova-cli --help\n"},
    });
}

TEST_F(ReportCommand, ReadsTheDataFileFromStandardInputForADash) {
    const std::string sample = ReadFileBytes(kFixtures + "/sample12.txt");
    const std::string report = ReadFileBytes(kFixtures + "/sample12.report");
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        bool nonBlocking;
        int exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {"sample", {"report", "-"}, sample, false, 0, report, ""},
        {"a pipe left non-blocking", {"report", "-"}, sample, true, 0, report, ""},
        {"batch names it",
         {"report", "-", "/nonexistent/data.txt"},
         sample,
         false,
         66,
         "==> - <==\r\n" + report,
         "kestrova-cli: cannot open \"/nonexistent/data.txt\": No such file or directory\n"},
        {"over the limit",
         {"report", "-"},
         std::string(1024 * 1024 + 1, '0'),
         false,
         65,
         "",
         "kestrova-cli: the file \"-\" is too large for a telemetry data file (the limit is "
         "1 MiB)\n"},
        {"exactly the limit", {"report", "-"}, std::string(1024 * 1024, '\n'), false, 0, "", ""},
        // Read faster than it is written, so that the reads find the pipe empty.
        {"a non-blocking pipe of 1 MiB",
         {"report", "-"},
         std::string(1024 * 1024, '\n'),
         true,
         0,
         "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliOptions options;
        options.input = c.input;
        options.inputNonBlocking = c.nonBlocking;
        const auto run = RunCli(c.args, options);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(Cli, AnswersHelpAndVersion) {
    const auto help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(
        help.out.rfind(
            "Usage: kestrova-cli report FILE...\n  or:  kestrova-cli bars FILE... CHANNEL\n", 0),
        0u);
    EXPECT_NE(help.out.find("  report FILE"), std::string::npos);
    // The version the windows show, then the copyright and the licence.
    const auto version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out,
              "kestrova-cli " KESTROVA_VERSION
              "\n"  // the version the windows show
              "Copyright (C) 2026 The kestrova developers\n"
              "License GPL-3.0-or-later: GNU GPL version 3 or later "
              "<https://gnu.org/licenses/gpl.html>.\n"
              "This is free software: you are free to change and redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");
    const auto none = RunCli({});
    EXPECT_EQ(none.exitCode, 64);
    EXPECT_EQ(none.out, "");
}

// A file cut short in a group: the missing rows read as zeros and a missing frame as one
// that starts with an even byte, so the group decodes only when the first row of its
// second frame is there, and otherwise ends in "Data Error" or is left out.
TEST_F(ReportCommand, AGroupCutShortDecodesOnlyWithTheFirstRowOfItsSecondFrame) {
    std::vector<std::string> rows;
    std::istringstream sample(ReadFileBytes(kFixtures + "/sample12.txt"));
    for (std::string row; std::getline(sample, row);) rows.push_back(row + "\n");
    const auto linesOf = [&](std::initializer_list<int> numbers) {
        std::string text;
        for (int n : numbers) text += rows.at(static_cast<std::size_t>(n - 1));
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        int exitCode;
        int groupsShown;
    } cases[] = {
        {"first 9 lines: the second frame missing", linesOf({1, 2, 3, 4, 5, 6, 7, 8, 9}), 65, 0},
        {"first 10 lines", linesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 0, 2},
        {"first 11 lines", linesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 0, 2},
        {"an odd frame alone", linesOf({1, 2, 3, 4, 5, 6, 10, 11}), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = RunCli({"report", write("cut.txt", c.text)});
        EXPECT_EQ(run.exitCode, c.exitCode);
        int shown = 0;
        for (std::size_t at = run.out.find(" Data "); at != std::string::npos;
             at = run.out.find(" Data ", at + 1)) {
            if (std::isdigit(static_cast<unsigned char>(run.out[at + 6]))) ++shown;
        }
        EXPECT_EQ(shown, c.groupsShown);
    }
}

}  // namespace
}  // namespace kestrova
