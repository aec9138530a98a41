// The conventions of kestrova-cli's command line, command by command: "--" ends the
// options, an unknown option is a usage error, every command answers --help, options
// stand before or after operands, and "--opt=VALUE" is "--opt VALUE".

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Fixtures.h"
#include "RunCli.h"
#include "TempFolderTest.h"

namespace kestrova {
namespace {

using testing::ReadFileBytes;
using testing::RunCli;

using testing::kFixtures;

// Runs in its folder, so that files can be named like options ("--help").
class CommandLineConventions : public testing::TempFolderTest {
protected:
    // Works inside the temporary folder, so relative operands resolve there and the archive cases
    // create kept.sqlite in it. The sample is written under three names, two spelled like options,
    // so whichever one a case passes as a file decodes.
    void SetUp() override {
        TempFolderTest::SetUp();
        // Stops the test if the folder cannot be entered, since every relative name would then
        // point elsewhere.
        ASSERT_EQ(::chdir(dir_.c_str()), 0);
        const std::string sample = ReadFileBytes(kFixtures + "/sample12.txt");
        for (const char* name : {"pass.txt", "--help", "--strict"}) write(name, sample);
    }
    // Moves out of the temporary folder before the base TearDown runs, so the process is not left
    // working inside it.
    void TearDown() override {
        ASSERT_EQ(::chdir("/"), 0);
        TempFolderTest::TearDown();
    }
};

// The cases run in order and share the folder. The archive add case creates kept.sqlite holding
// pass 1, named "--help", at 2026-03-01T10:20Z. The list and history cases after it read that
// pass, so they cannot be moved ahead of it.
TEST_F(CommandLineConventions, HoldForEveryCommand) {
    const std::string report = ReadFileBytes(kFixtures + "/sample12.report");
    // outStart is compared only as a prefix of standard output, because reports, CSV and help text
    // run past the part that shows the case; an empty outStart asks only that something be
    // written.
    const struct {
        const char* name;
        std::vector<std::string> args;
        // Exit 64 covers every usage error here: an unknown option, a value given to a switch, an
        // option given twice, an option without its value. Standard error then ends with the usage
        // line of the command, or of kestrova-cli itself when no command was named, where a
        // pointer to --help is added.
        int exitCode;
        // The list case with --from=2026-03-02 expects the header alone because the only pass is
        // from the day before, while history with --to 2026-03-01 still returns that pass, so a
        // --to date covers its whole day.
        std::string outStart;
        // After "--" every argument is an operand, which is why "--help" and "--strict" are read
        // as files and named in the output, as in "--strict: 2 groups".
        std::string err;
    } cases[] = {
        {"report: -- ends the options", {"report", "--", "--help"}, 0, report, ""},
        {"report: unknown option",
         {"report", "-x", "pass.txt"},
         64,
         "",
         "kestrova-cli: unknown option \"-x\"\nkestrova-cli: usage: kestrova-cli report FILE...\n"},
        {"report: help after an operand",
         {"report", "pass.txt", "--help"},
         0,
         "Usage: kestrova-cli report FILE...\nWrite the analysed report of data files.\n",
         ""},
        {"bars: -- ends the options", {"bars", "--", "--help", "all"}, 0, "", ""},
        {"bars: unknown option",
         {"bars", "pass.txt", "--bogus", "all"},
         64,
         "",
         "kestrova-cli: unknown option \"--bogus\"\n"
         "kestrova-cli: usage: kestrova-cli bars FILE... CHANNEL\n"},
        {"bars: help",
         {"bars", "-h"},
         0,
         "Usage: kestrova-cli bars FILE... CHANNEL\nWrite the bar graph text of a channel, or of "
         "all.\n\nOptions:\n  -h, --help              show this help and exit\n",
         ""},
        {"csv: -- ends the options", {"csv", "--", "--help"}, 0, "file,group,", ""},
        {"csv: unknown option",
         {"csv", "--quote", "pass.txt"},
         64,
         "",
         "kestrova-cli: unknown option \"--quote\"\nkestrova-cli: usage: kestrova-cli csv "
         "FILE...\n"},
        {"csv: help", {"csv", "--help"}, 0, "Usage: kestrova-cli csv FILE...\n", ""},
        {"check: -- ends the options", {"check", "--", "--strict"}, 0, "--strict: 2 groups", ""},
        {"check: the switch after the operand",
         {"check", "pass.txt", "--strict"},
         0,
         "pass.txt: 2 groups",
         ""},
        {"check: unknown option",
         {"check", "-s", "pass.txt"},
         64,
         "",
         "kestrova-cli: unknown option \"-s\"\n"
         "kestrova-cli: usage: kestrova-cli check FILE... [--strict]\n"},
        {"check: a value given to the switch",
         {"check", "--strict=yes", "pass.txt"},
         64,
         "",
         "kestrova-cli: --strict takes no value\n"
         "kestrova-cli: usage: kestrova-cli check FILE... [--strict]\n"},
        {"check: help",
         {"check", "--help"},
         0,
         "Usage: kestrova-cli check FILE... [--strict]\n",
         ""},
        {"archive add: --archive=PATH before the subcommand, -- before the file",
         {"archive", "--archive=kept.sqlite", "add", "--time=2026-03-01T10:20Z", "--", "--help"},
         0,
         "new pass 1: --help\n",
         ""},
        {"archive list: --archive PATH after the subcommand",
         {"archive", "list", "--archive", "kept.sqlite"},
         0,
         "id\ttime\tgroups\tfile\n1\t2026-03-01T10:20:00Z\t2\t--help\n",
         ""},
        {"archive list: --archive=PATH before the command",
         {"--archive=kept.sqlite", "archive", "list"},
         0,
         "id\ttime\tgroups\tfile\n1\t2026-03-01T10:20:00Z\t2\t--help\n",
         ""},
        {"archive add: an option given twice",
         {"archive", "add", "--time=2026-03-01T10:20Z", "pass.txt", "--time", "2026-03-02T10:20Z",
          "--archive=kept.sqlite"},
         64,
         "",
         "kestrova-cli: --time can be given only once\n"
         "kestrova-cli: usage: kestrova-cli archive add FILE... [--time ISO8601] [--station "
         "CALL] [--archive PATH]\n"},
        {"archive list: --from=DATE after --archive=PATH",
         {"archive", "list", "--archive=kept.sqlite", "--from=2026-03-02"},
         0,
         "id\ttime\tgroups\tfile\n",
         ""},
        {"archive remove: unknown option",
         {"archive", "remove", "-f", "1", "--archive=kept.sqlite"},
         64,
         "",
         "kestrova-cli: unknown option \"-f\"\n"
         "kestrova-cli: usage: kestrova-cli archive remove ID [--archive PATH]\n"},
        {"archive: help of a subcommand",
         {"archive", "add", "--help"},
         0,
         "Usage: kestrova-cli archive add FILE... [--time ISO8601] [--station CALL] [--archive "
         "PATH]\n",
         ""},
        {"archive: help",
         {"archive", "--help"},
         0,
         "Usage: kestrova-cli archive COMMAND [--archive PATH]\n",
         ""},
        {"history: options after the operands",
         {"history", "spin_period_msec", "-", "--archive=kept.sqlite", "--to", "2026-03-01"},
         0,
         "time,pass,file,group,spin_period_msec\r\n2026-03-01T10:20:00Z,1,--help,1,",
         ""},
        {"history: --archive PATH before the command",
         {"--archive", "kept.sqlite", "history", "spin_period_msec", "-"},
         0,
         "time,pass,file,group,spin_period_msec\r\n2026-03-01T10:20:00Z,1,--help,1,",
         ""},
        {"history: -- ends the options",
         {"history", "--archive", "kept.sqlite", "--", "spin_period_msec", "-"},
         0,
         "time,pass,file,group,spin_period_msec\r\n2026-03-01T10:20:00Z,1,--help,1,",
         ""},
        {"history: unknown option",
         {"history", "spin_period_msec", "-", "--since", "2026-03-01"},
         64,
         "",
         "kestrova-cli: unknown option \"--since\"\n"
         "kestrova-cli: usage: kestrova-cli history CHANNEL... OUT [--against X] [--from DATE] "
         "[--to DATE] [--archive PATH] [--limits FILE]\n"},
        {"history: an option without its value",
         {"history", "spin_period_msec", "-", "--from"},
         64,
         "",
         "kestrova-cli: --from needs a DATE\n"
         "kestrova-cli: usage: kestrova-cli history CHANNEL... OUT [--against X] [--from DATE] "
         "[--to DATE] [--archive PATH] [--limits FILE]\n"},
        {"history: help",
         {"history", "--help"},
         0,
         "Usage: kestrova-cli history CHANNEL... OUT [--against X] [--from DATE] [--to DATE] "
         "[--archive PATH] [--limits FILE]\n",
         ""},
        {"report: help given a value",
         {"report", "--help=x", "pass.txt"},
         64,
         "",
         "kestrova-cli: --help takes no value\nkestrova-cli: usage: kestrova-cli report FILE...\n"},
        {"help given a value before the command",
         {"--help=x"},
         64,
         "",
         "kestrova-cli: --help takes no value; see kestrova-cli --help\n"
         "kestrova-cli: usage: kestrova-cli COMMAND ARGUMENTS...\n"},
        {"version given a value",
         {"--version=true"},
         64,
         "",
         "kestrova-cli: --version takes no value; see kestrova-cli --help\n"
         "kestrova-cli: usage: kestrova-cli COMMAND ARGUMENTS...\n"},
        {"unknown option before the command",
         {"--bogus"},
         64,
         "",
         "kestrova-cli: unknown option \"--bogus\"; see kestrova-cli --help\n"
         "kestrova-cli: usage: kestrova-cli COMMAND ARGUMENTS...\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // When standard output is shorter than outStart, substr returns all of it and the
        // comparison fails, so truncated output is caught too.
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart);
        // Each failing case must write nothing to standard output and each passing one something,
        // even where outStart is empty.
        EXPECT_EQ(run.out.empty(), c.exitCode != 0);
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
}  // namespace kestrova
