// limits: values of data files and archived passes out of their limits, the exit codes
// that monitoring reads, and the messages of a bad limits file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RunCli.h"
#include "TempFolderTest.h"

namespace kestrova {
namespace {

using testing::ReadFileBytes;
using testing::RunCli;

// The sample's groups: battery voltage 15.8 and 15.7 V, structure temperature 2 27.9 and
// 27.5 C.
class LimitsCommand : public testing::TempFolderTest {
protected:
    // Writes the sample into pass.txt and clears the three variables, keeping any set values.
    // XDG_CONFIG_HOME then points at the test folder, so the default limits file looked for is
    // <dir>/kestrova/limits.toml, as the missing-file test checks.
    void SetUp() override {
        TempFolderTest::SetUp();
        sample_ = ReadFileBytes(std::string(KESTROVA_FIXTURES) + "/sample12.txt");
        samplePath_ = write("pass.txt", sample_);
        // No limits file of the user's may leak into the tests.
        for (const char* name : {"KESTROVA_LIMITS", "XDG_CONFIG_HOME", "KESTROVA_ARCHIVE"}) {
            // Only variables that were set are saved; TearDown restores just these and leaves the
            // rest unset.
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
            ::unsetenv(name);
        }
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    // Unsets all three before restoring, so a value a test set, such as KESTROVA_LIMITS, does not
    // outlive the test.
    void TearDown() override {
        for (const char* name : {"KESTROVA_LIMITS", "XDG_CONFIG_HOME", "KESTROVA_ARCHIVE"}) {
            ::unsetenv(name);
        }
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
        TempFolderTest::TearDown();
    }

    // Adds the data as a pass at the given time to the test's archive. An ASSERT failing here ends
    // only this helper; the calling test carries on.
    void addPass(const std::string& name, const std::string& data, const std::string& time) {
        const testing::CliRun added =
            RunCli({"archive", "add", write(name, data), "--time", time, "--archive", archive()});
        ASSERT_EQ(added.exitCode, 0) << added.err;
    }
    std::string archive() const { return pathOf("archive.sqlite"); }

    std::string sample_;
    std::string samplePath_;
    // Names and values of the variables that were set before the test.
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(LimitsCommand, ListsEachValueOutOfLimitsAndExitsByTheWorstLevel) {
    // Each case gives a limits file, the exact standard output and the exit code: 0 with nothing
    // out of limits, 1 with yellow at worst, 2 with any red.
    const struct {
        const char* name;
        const char* limits;
        std::string out;
        int exitCode;
    } cases[] = {
        {"all within", "[BatAVol]\nred_low = 11\nyellow_low = 12\nyellow_high = 16\n",
         samplePath_ + ": 2 groups, all within limits\n", 0},
        {"yellow only, by the report's name and the CSV column",
         "[\"Battery Voltage\"]\nyellow_high = 15.75\n[structure_temp_2_C]\nyellow_low = 27.5\n",
         samplePath_ + ":1: yellow high: battery_voltage_V 15.8 V (limit 15.75)\n" + samplePath_ +
             ":2: yellow low: structure_temp_2_C 27.5 C (limit 27.5)\n" + samplePath_ +
             ": 2 groups, 2 yellow\n",
         1},
        {"red and yellow, a bound met counts",
         "[BatAVol]\nyellow_high = 15.7\nred_high = 15.8\n[KouTemp2]\nred_low = 27.5\n",
         samplePath_ + ":1: red high: battery_voltage_V 15.8 V (limit 15.8)\n" + samplePath_ +
             ":2: yellow high: battery_voltage_V 15.7 V (limit 15.7)\n" + samplePath_ +
             ":2: red low: structure_temp_2_C 27.5 C (limit 27.5)\n" + samplePath_ +
             ": 2 groups, 2 red, 1 yellow\n",
         2},
        {"persistence 2: only the second group in a row counts",
         "[BatAVol]\nyellow_high = 15.7\npersistence = 2\n",
         samplePath_ + ":2: yellow high: battery_voltage_V 15.7 V (limit 15.7)\n" + samplePath_ +
             ": 2 groups, 1 yellow\n",
         1},
        {"a sample without sun in range", "[SunAngle]\nred_low = 10\nred_high = 200\n",
         samplePath_ + ": 2 groups, all within limits\n", 0},
    };
    // The number after the path is the group, and a value equal to its bound counts as out: 15.8
    // against red_high 15.8 is red high. A value past both red and yellow is told once, as red, so
    // group 1 shows only red in the third case. A channel may be named by section name, report
    // name or CSV column; each prints as its CSV column.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::CliRun run =
            RunCli({"limits", "--limits", write("limits.toml", c.limits), samplePath_});
        EXPECT_EQ(run.out, c.out);
        // Values out of limits still write nothing on standard error.
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exitCode, c.exitCode);
    }
}

TEST_F(LimitsCommand, TakesTheFileFromTheVariableThenTheConfigFolderAndReadsStandardInput) {
    // With neither --limits nor KESTROVA_LIMITS, the file comes from kestrova/limits.toml under
    // XDG_CONFIG_HOME, which SetUp pointed at the test folder.
    std::filesystem::create_directories(dir_ / "kestrova");
    write("kestrova/limits.toml", "[BatAVol]\nred_high = 15.8\n");
    testing::CliOptions input;
    input.input = sample_;
    // "-" reads the data from standard input and stands as its name in every line.
    testing::CliRun run = RunCli({"limits", "-"}, input);
    EXPECT_EQ(run.out,
              "-:1: red high: battery_voltage_V 15.8 V (limit 15.8)\n"
              "-: 2 groups, 1 red\n");
    EXPECT_EQ(run.exitCode, 2);

    ::setenv("KESTROVA_LIMITS", write("other.toml", "[BatAVol]\nyellow_low = 15.7\n").c_str(), 1);
    // KESTROVA_LIMITS now wins over the config folder's file. Only its yellow_low 15.7 is judged,
    // so just group 2 shows, and the exit code drops from 2 to 1.
    run = RunCli({"limits", samplePath_});
    EXPECT_EQ(run.out, samplePath_ + ":2: yellow low: battery_voltage_V 15.7 V (limit 15.7)\n" +
                           samplePath_ + ": 2 groups, 1 yellow\n");
    EXPECT_EQ(run.exitCode, 1);
}

TEST_F(LimitsCommand, ABadLimitsFileIsToldAtItsLineWithExit65AndNeverStopsADecode) {
    const struct {
        const char* name;
        const char* text;
        std::string message;
    } cases[] = {
        {"unknown channel", "[BatAVol]\nred_low = 1\n[voltage]\n",
         ":3: error: unknown channel \"voltage\"\n"},
        {"red inside yellow", "[BatAVol]\nyellow_high = 16\nred_high = 15\n",
         ":3: error: yellow_high 16 is above red_high 15: red must lie outside yellow\n"},
        {"not a number", "[BatAVol]\n\nred_low = \"11\"\n", ":3: error: red_low is not a number\n"},
        {"syntax error", "[BatAVol]\nred_low = = 11\n", ":2: error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string limits = write("limits.toml", c.text);
        const testing::CliRun run = RunCli({"limits", "--limits", limits, samplePath_});
        EXPECT_EQ(run.out, "");
        // Compares only the start of standard error: the limits path followed by the expected
        // message.
        EXPECT_EQ(run.err.substr(0, limits.size() + c.message.size()), limits + c.message);
        EXPECT_EQ(run.exitCode, 65);

        ::setenv("KESTROVA_LIMITS", limits.c_str(), 1);
        // The same bad file, set for report, must not stop the decode: report exits 0 with the
        // fixture's report, and the variable is unset again before the next case.
        const testing::CliRun report = RunCli({"report", samplePath_});
        EXPECT_EQ(report.exitCode, 0);
        EXPECT_EQ(report.out, ReadFileBytes(std::string(KESTROVA_FIXTURES) + "/sample12.report"));
        ::unsetenv("KESTROVA_LIMITS");
    }
}

TEST_F(LimitsCommand, AMissingFileOrDataFileIsToldWithTheExitCodeOfTheOtherCommands) {
    const std::string missing = pathOf("missing.toml");
    // A named limits file that cannot be read exits 66.
    testing::CliRun run = RunCli({"limits", "--limits", missing, samplePath_});
    EXPECT_EQ(run.err, "kestrova-cli: cannot read the limits file \"" + missing +
                           "\": No such file or directory\n");
    EXPECT_EQ(run.exitCode, 66);

    // With no named file, no KESTROVA_LIMITS and nothing in the config folder, the message names
    // the path looked for and the three ways to give a file.
    run = RunCli({"limits", samplePath_});
    EXPECT_EQ(run.err, "kestrova-cli: no limits file \"" + pathOf("kestrova/limits.toml") +
                           "\": write one (kestrova-cli limits --example shows how), give "
                           "--limits FILE or set KESTROVA_LIMITS\n");
    EXPECT_EQ(run.exitCode, 66);

    // Red in one file, another that cannot be read: the failure outweighs the limits.
    const std::string limits = write("limits.toml", "[BatAVol]\nred_high = 15\n");
    // Red alone would give 2 and the missing gone.txt gives 66; the exit code is 66, yet the
    // sample is still judged in full.
    run = RunCli({"limits", "--limits", limits, samplePath_, pathOf("gone.txt")});
    EXPECT_EQ(run.out, samplePath_ + ":1: red high: battery_voltage_V 15.8 V (limit 15)\n" +
                           samplePath_ + ":2: red high: battery_voltage_V 15.7 V (limit 15)\n" +
                           samplePath_ + ": 2 groups, 2 red\n");
    EXPECT_NE(run.err.find("gone.txt"), std::string::npos) << run.err;
    EXPECT_EQ(run.exitCode, 66);
}

TEST_F(LimitsCommand, PrintsTheInstalledExampleAndRefusesMixedRequests) {
    // --example prints, byte for byte, the limits.toml two folders above the fixtures.
    const testing::CliRun example = RunCli({"limits", "--example"});
    EXPECT_EQ(example.exitCode, 0);
    EXPECT_EQ(example.out,
              ReadFileBytes(std::string(KESTROVA_FIXTURES) + "/../../limits/limits.toml"));

    const std::string limits = write("limits.toml", "[BatAVol]\nred_high = 15\n");
    const std::string usage = "usage: kestrova-cli limits";
    // Each mix is a usage error, exit 64, whose standard error need only contain the usage line.
    // limits takes either data files or --archive; --csv and --from go only with the archive, and
    // --example stands alone.
    testing::ExpectFailures(
        {{"no file", {"limits", "--limits", limits}, 64, usage},
         {"a file and --archive",
          {"limits", "--limits", limits, samplePath_, "--archive", archive()},
          64,
          usage},
         {"a file and --csv",
          {"limits", "--limits", limits, samplePath_, "--csv", pathOf("out.csv")},
          64,
          usage},
         {"a file and --from",
          {"limits", "--limits", limits, samplePath_, "--from", "2026-01-01"},
          64,
          usage},
         {"--example and a file", {"limits", "--example", samplePath_}, 64, usage}},
        testing::ErrMatch::Contains);
}

TEST_F(LimitsCommand, JudgesArchivedPassesByTheLimitsOfTheirTimeAndWritesTheirTable) {
    // Two passes months apart, so the dated limit sets below split between them.
    addPass("old.txt", sample_, "2024-01-05T10:00:00Z");
    // Another pass with the same values: a status byte of its first row differs.
    std::string other = sample_;
    // Replaces the two characters at offset 12 with 03, so the second file differs from the first
    // while its values stay the sample's.
    other.replace(12, 2, "03");
    addPass("new.txt", other, "2024-04-01T00:00:00Z");
    // Double brackets give BatAVol two limit sets, and the one with since = 2024-03-01 applies
    // from that date on. It wholly replaces the first: the April pass's 15.8 is yellow against
    // 15.7, not red. The January pass is judged by red_high 15.8 with persistence 2.
    const std::string limits = write("limits.toml",
                                     "[[BatAVol]]\nred_high = 15.8\npersistence = 2\n"
                                     "[[BatAVol]]\nsince = 2024-03-01\nyellow_high = 15.7\n"
                                     "[KouTemp2]\nyellow_low = 27.5\n");
    testing::CliRun run = RunCli({"limits", "--limits", limits, "--archive", archive()});
    EXPECT_EQ(run.err, "");
    // Runs start again with each pass: persistence 2 lets no lone group count.
    EXPECT_EQ(run.out,
              "2024-01-05T10:00:00Z pass 1 old.txt:2: yellow low: structure_temp_2_C 27.5 C "
              "(limit 27.5)\n"
              "2024-04-01T00:00:00Z pass 2 new.txt:1: yellow high: battery_voltage_V 15.8 V "
              "(limit 15.7)\n"
              "2024-04-01T00:00:00Z pass 2 new.txt:2: yellow high: battery_voltage_V 15.7 V "
              "(limit 15.7)\n"
              "2024-04-01T00:00:00Z pass 2 new.txt:2: yellow low: structure_temp_2_C 27.5 C "
              "(limit 27.5)\n" +
                  archive() + ": 2 passes, 4 groups, 4 yellow\n");
    // The four yellows are the temperature in each pass's group 2 and the April voltage in both
    // groups; with no red counted, the exit code is 1.
    EXPECT_EQ(run.exitCode, 1);

    const std::string redLimits = write("red.toml", "[BatAVol]\nred_high = 15.8\n");
    const std::string csv = pathOf("violations.csv");
    // --from 2024-02-01 keeps only the April pass. red_high 15.8 has no persistence here, so group
    // 1 alone is red. The CSV lists each value out of limits, with CR LF row ends.
    run = RunCli({"limits", "--limits", redLimits, "--archive", archive(), "--from", "2024-02-01",
                  "--csv", csv});
    EXPECT_EQ(run.out, archive() + ": 1 pass, 2 groups, 1 red\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(ReadFileBytes(csv),
              "time,pass,group,channel,value,state,limit\r\n"
              "2024-04-01T00:00:00Z,2,1,battery_voltage_V,15.8,red,15.8\r\n");

    // --to 2024-01-05 still takes the pass at 10:00 that day. With --csv - the table goes to
    // standard output and the summary moves to standard error.
    run = RunCli({"limits", "--limits", redLimits, "--archive", archive(), "--to", "2024-01-05",
                  "--csv", "-"});
    EXPECT_EQ(run.out,
              "time,pass,group,channel,value,state,limit\r\n"
              "2024-01-05T10:00:00Z,1,1,battery_voltage_V,15.8,red,15.8\r\n");
    EXPECT_EQ(run.err, archive() + ": 1 pass, 2 groups, 1 red\n");

    // A table that cannot be written is told; a folder is never replaced by one.
    for (const std::string& out : {std::string("/dev/full"), dir_.string()}) {
        SCOPED_TRACE(out);
        run = RunCli({"limits", "--limits", redLimits, "--archive", archive(), "--csv", out});
        EXPECT_EQ(run.exitCode, 73);
        EXPECT_EQ(run.err.find("kestrova-cli: cannot write \"" + out + "\": "), 0u) << run.err;
    }
    // The folder given as the table must still be a folder after the failed run.
    EXPECT_TRUE(std::filesystem::is_directory(dir_));
}

TEST_F(LimitsCommand, HistoryAddsAStateColumnPerChannel) {
    addPass("old.txt", sample_, "2024-01-05T10:00:00Z");
    const std::string limits =
        write("limits.toml", "[BatAVol]\nyellow_high = 15.7\nred_high = 15.8\n");
    // Each state column follows its channel's value: red at 15.8 (meets red_high), yellow at 15.7
    // (meets yellow_high), and empty for the temperature, which has no limits in this file.
    const std::string history =
        "time,pass,file,group,battery_voltage_V,battery_voltage_V_state,"
        "structure_temp_2_C,structure_temp_2_C_state\r\n"
        "2024-01-05T10:00:00Z,1,old.txt,1,15.8,red,27.9,\r\n"
        "2024-01-05T10:00:00Z,1,old.txt,2,15.7,yellow,27.5,\r\n";
    // Channels given by section name come out under their CSV column names; "-" as output writes
    // the table to standard output.
    testing::CliRun run =
        RunCli({"history", "BatAVol", "KouTemp2", "--limits", limits, "-", "--archive", archive()});
    EXPECT_EQ(run.out, history);
    EXPECT_EQ(run.exitCode, 0);

    const std::string out = pathOf("history.csv");
    run =
        RunCli({"history", "BatAVol", "KouTemp2", "--limits", limits, out, "--archive", archive()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(out), history);

    // A limits file naming an unknown channel exits 65 before anything is written, so out keeps
    // the table written above.
    run = RunCli({"history", "BatAVol", "--limits", write("bad.toml", "[x]\n"), out, "--archive",
                  archive()});
    EXPECT_EQ(run.exitCode, 65);
    EXPECT_EQ(run.err, pathOf("bad.toml") + ":1: error: unknown channel \"x\"\n");
    EXPECT_EQ(ReadFileBytes(out), history) << "a bad limits file writes nothing";

    // Limits only add state columns to a CSV; with a picture name the request is a usage error,
    // exit 64.
    run = RunCli(
        {"history", "BatAVol", "--limits", limits, pathOf("volts.png"), "--archive", archive()});
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.err.find("kestrova-cli: --limits adds state columns to the CSV"), 0u) << run.err;
}

}  // namespace
}  // namespace kestrova
