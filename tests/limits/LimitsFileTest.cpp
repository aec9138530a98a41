/*
 * Tests the limits file from text to disk. ReadLimits turns TOML text and a file name into a
 * LimitsResult: either a LimitSet keyed by channel slot and start time, or an Invalid status with
 * a "name:line: error:" message and no limits. FindLimitsFile picks a path from the command line,
 * then KESTROVA_LIMITS, then the XDG or HOME config folder. LoadFoundLimits and LoadLimitsFile
 * read that path, and SaveLimitsFile parses text before it writes it. The fixture clears the three
 * variables around each test, so the search sees only what a case sets.
 */
#include "limits/LimitsFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "TempFolderTest.h"
#include "decoder/ChannelNames.h"

namespace kestrova::limits {
namespace {

// Every name of every channel must select that channel's one slot with the exact bounds and
// persistence given. A table with no since key has since unset.
TEST(ReadLimits, ATableNamedByAnyNameOfItsChannelHoldsItsBounds) {
    for (const ReportChannel& channel : ReportChannels()) {
        for (const std::string_view name : NamesOfChannel(channel)) {
            SCOPED_TRACE(std::string(name));
            // The name is quoted as a TOML key, so names with spaces or dots still parse.
            const std::string text = "[\"" + std::string(name) +
                                     "\"]\nred_low = -5\nyellow_low = 1.5\nyellow_high = 2\n"
                                     "red_high = 300\npersistence = 3\n";
            const LimitsResult result = ReadLimits(text, "limits.toml");
            ASSERT_TRUE(result.ok()) << result.message;
            EXPECT_EQ(result.limits.channels(), std::vector<int>{channel.slot});
            const ChannelLimits* limits = result.limits.at(channel.slot, 0);
            ASSERT_NE(limits, nullptr);
            EXPECT_EQ(limits->redLow, -5.0);
            EXPECT_EQ(limits->yellowLow, 1.5);
            EXPECT_EQ(limits->yellowHigh, 2.0);
            EXPECT_EQ(limits->redHigh, 300.0);
            EXPECT_EQ(limits->persistence, 3);
            EXPECT_EQ(limits->since, std::nullopt);
        }
    }
}

TEST(ReadLimits, TakesBareNamesLeftOutBoundsAndPeriodsOfOneChannel) {
    const LimitsResult result = ReadLimits(
        "# battery\n"
        "[BatAVol]\n"
        "red_low = 11\n"
        "\n"
        "[[KouTemp1]]\n"
        "yellow_high = 40\n"
        "[[structure_temp_1_C]]\n"
        "since = 2024-03-01\n"
        "yellow_high = 35.5\n"
        "[[\"Structure Temp. 1\"]]\n"
        "since = 2025-01-01T12:00:00+02:00\n"
        "red_high = 50\n",
        "limits.toml");
    ASSERT_TRUE(result.ok()) << result.message;
    // The three temperature names all land in slot 13, so their three array tables are periods of
    // one channel. The plain [BatAVol] table gives that channel a single period.
    EXPECT_EQ(result.limits.channels(), (std::vector<int>{kBatteryVoltageSlot, 13}));
    const ChannelLimits* volts = result.limits.at(kBatteryVoltageSlot, 0);
    ASSERT_NE(volts, nullptr);
    EXPECT_EQ(volts->redLow, 11.0);
    EXPECT_EQ(volts->yellowLow, std::nullopt);
    // Bounds left out stay empty and persistence defaults to 1.
    EXPECT_EQ(volts->persistence, 1);

    // The first table has no since, so it covers everything before 2024-03-01. 12:00 at +02:00 is
    // 10:00 UTC, so 09:59:59Z still sees 35.5. 10:00:00Z sees only red_high 50, with no
    // yellow_high carried over from the earlier period.
    const struct {
        const char* time;
        std::optional<double> yellowHigh;
        std::optional<double> redHigh;
    } periods[] = {
        {"2024-02-29T23:59:59Z", 40.0, std::nullopt},
        {"2024-03-01T00:00:00Z", 35.5, std::nullopt},
        {"2025-01-01T09:59:59Z", 35.5, std::nullopt},
        {"2025-01-01T10:00:00Z", std::nullopt, 50.0},
    };
    for (const auto& period : periods) {
        SCOPED_TRACE(period.time);
        const ChannelLimits* inForce = result.limits.at(13, *ParseIsoTime(period.time));
        ASSERT_NE(inForce, nullptr);
        EXPECT_EQ(inForce->yellowHigh, period.yellowHigh);
        EXPECT_EQ(inForce->redHigh, period.redHigh);
    }
}

TEST(ReadLimits, ABadFileIsToldWithItsNameAndLine) {
    // The line named is the one that completes the fault. For red inside yellow it is the second
    // bound's line; for a repeated period it is the later table's, with the first one's line in
    // the text. 2024-03-01 and 2024-03-01T00:00:00Z are one moment, so they clash. A quoted
    // string, nan and inf all count as not a number.
    const struct {
        const char* name;
        const char* text;
        const char* message;
    } cases[] = {
        {"unknown channel", "[BatAVol]\nred_low = 11\n\n[battery]\nred_low = 1\n",
         "limits.toml:4: error: unknown channel \"battery\""},
        {"red inside yellow, low", "[BatAVol]\nred_low = 12.5\nyellow_low = 12\n",
         "limits.toml:3: error: red_low 12.5 is above yellow_low 12: red must lie outside "
         "yellow"},
        {"red inside yellow, high", "[BatAVol]\nred_high = 15\nyellow_high = 16\n",
         "limits.toml:3: error: yellow_high 16 is above red_high 15: red must lie outside "
         "yellow"},
        {"low not below high", "[BatAVol]\nyellow_low = 12\nred_high = 12\n",
         "limits.toml:3: error: yellow_low 12 is not below red_high 12"},
        {"not a number", "[BatAVol]\nred_low = \"eleven\"\n",
         "limits.toml:2: error: red_low is not a number"},
        {"nan", "[BatAVol]\nyellow_high = nan\n",
         "limits.toml:2: error: yellow_high is not a number"},
        {"infinity", "[BatAVol]\nred_high = inf\n",
         "limits.toml:2: error: red_high is not a number"},
        {"unknown key", "[BatAVol]\nred_lo = 11\n",
         "limits.toml:2: error: unknown key \"red_lo\" in \"BatAVol\"; one of red_low, "
         "yellow_low, yellow_high, red_high, persistence, since"},
        {"persistence zero", "[BatAVol]\npersistence = 0\n",
         "limits.toml:2: error: persistence is not a whole number of groups from 1 to 20"},
        {"persistence a fraction", "[BatAVol]\npersistence = 1.5\n",
         "limits.toml:2: error: persistence is not a whole number of groups from 1 to 20"},
        {"since not a date", "[BatAVol]\nsince = \"March\"\n",
         "limits.toml:2: error: since is not a date (since = 2024-03-01)"},
        {"not a table", "BatAVol = 11\n",
         "limits.toml:1: error: the limits of \"BatAVol\" go in a table: [BatAVol]"},
        {"two tables for one period",
         "[[BatAVol]]\nred_low = 11\n[[battery_voltage_V]]\nred_low = 10\n",
         "limits.toml:3: error: a second table of \"battery_voltage_V\" with no since (the "
         "first is at line 1)"},
        {"two tables for one day",
         "[[BatAVol]]\nsince = 2024-03-01\n[[BatAVol]]\nsince = 2024-03-01T00:00:00Z\n",
         "limits.toml:3: error: a second table of \"BatAVol\" since 2024-03-01T00:00:00Z (the "
         "first is at line 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LimitsResult result = ReadLimits(c.text, "limits.toml");
        // Any fault discards every table read so far, even the valid [BatAVol] read before an
        // unknown channel.
        EXPECT_EQ(result.status, LimitsResult::Status::Invalid);
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(result.limits.empty());
    }
}

TEST(ReadLimits, ASyntaxErrorIsToldAtItsLine) {
    // Only the location prefix is fixed here; the rest of the message is left to the TOML parser.
    // A missing '=', an unclosed bracket, a comma in a number and a repeated plain table are all
    // caught as syntax.
    const struct {
        const char* text;
        const char* start;
    } cases[] = {
        {"[BatAVol]\nred_low = 11\nyellow_low 12\n", "limits.toml:3: error: "},
        {"[BatAVol\n", "limits.toml:1: error: "},
        {"[BatAVol]\nred_low = 11,5\n", "limits.toml:2: error: "},
        {"[BatAVol]\nred_low = 11\n[BatAVol]\n", "limits.toml:3: error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const LimitsResult result = ReadLimits(c.text, "limits.toml");
        EXPECT_EQ(result.status, LimitsResult::Status::Invalid);
        EXPECT_EQ(result.message.rfind(c.start, 0), 0u) << result.message;
        // The message must carry text past the prefix, so a bare location fails the test.
        EXPECT_GT(result.message.size(), std::string_view(c.start).size());
    }
}

// The example with the comment marks taken off the lines that hold a table or a key.
std::string uncommented(std::string_view example) {
    std::istringstream lines{std::string(example)};
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        // "# red_low = 11" and "# [BatAVol]" lose their "# ". "# battery" stays a comment, since
        // it has neither a bracket nor " = ".
        const bool setting = line.rfind("# [", 0) == 0 ||
                             (line.rfind("# ", 0) == 0 && line.find(" = ") != std::string::npos);
        text += (setting ? line.substr(2) : line) + '\n';
    }
    return text;
}

TEST(ExampleLimits, SetsNoLimitAsShippedAndIsAValidFileUncommented) {
    // The example as shipped must parse to no limits. With its settings uncommented it must give
    // battery voltage with persistence 2 and slot 13, which keeps the example in step with the
    // reader.
    const LimitsResult shipped = ReadLimits(ExampleLimits(), "limits.toml");
    ASSERT_TRUE(shipped.ok()) << shipped.message;
    EXPECT_TRUE(shipped.limits.empty());

    const LimitsResult used = ReadLimits(uncommented(ExampleLimits()), "limits.toml");
    ASSERT_TRUE(used.ok()) << used.message;
    EXPECT_EQ(used.limits.channels(), (std::vector<int>{kBatteryVoltageSlot, 13}));
    EXPECT_EQ(used.limits.at(kBatteryVoltageSlot, 0)->persistence, 2);
}

class LimitsFileTest : public testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // Each variable is saved if set and then removed, so every test starts with none of them.
        for (const char* name : {"KESTROVA_LIMITS", "XDG_CONFIG_HOME", "HOME"}) {
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        // The variables are unset first, so one that was absent before the test stays absent; then
        // the saved values are put back.
        for (const char* name : {"KESTROVA_LIMITS", "XDG_CONFIG_HOME", "HOME"}) ::unsetenv(name);
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
        TempFolderTest::TearDown();
    }
    // Holds names and values as they were before the test; a variable that was unset has no entry.
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(LimitsFileTest, IsLookedForOnTheCommandLineThenInTheVariableThenInTheConfigFolder) {
    using Source = LimitsPlace::Source;
    // Each case sets all three variables, and an empty value acts as unset. A relative
    // XDG_CONFIG_HOME falls through to HOME's .config. With no place at all, the source is None
    // and the path is empty.
    const struct {
        const char* name;
        std::optional<std::string> commandLine;
        const char* variable;
        const char* configHome;
        const char* home;
        Source source;
        const char* path;
    } cases[] = {
        {"command line first", "given.toml", "var.toml", "/cfg", "/home/u", Source::CommandLine,
         "given.toml"},
        {"an empty command line value counts as none", "", "var.toml", "", "/home/u",
         Source::Variable, "var.toml"},
        {"then the variable", std::nullopt, "var.toml", "/cfg", "/home/u", Source::Variable,
         "var.toml"},
        {"then XDG_CONFIG_HOME", std::nullopt, "", "/cfg", "/home/u", Source::Default,
         "/cfg/kestrova/limits.toml"},
        {"a relative XDG_CONFIG_HOME is ignored", std::nullopt, "", "cfg", "/home/u",
         Source::Default, "/home/u/.config/kestrova/limits.toml"},
        {"then HOME", std::nullopt, "", "", "/home/u", Source::Default,
         "/home/u/.config/kestrova/limits.toml"},
        {"no place at all", std::nullopt, "", "", "", Source::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("KESTROVA_LIMITS", c.variable, 1);
        ::setenv("XDG_CONFIG_HOME", c.configHome, 1);
        ::setenv("HOME", c.home, 1);
        const LimitsPlace place = FindLimitsFile(c.commandLine);
        EXPECT_EQ(place.source, c.source);
        EXPECT_EQ(place.path, c.path);
    }
}

TEST_F(LimitsFileTest, NoFileInTheConfigFolderIsNoFaultButANamedOneMustBeThere) {
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    // The default file is absent. That is marked missing but is still ok, with no limits.
    FoundLimits found = LoadFoundLimits(std::nullopt);
    EXPECT_EQ(found.place.source, LimitsPlace::Source::Default);
    EXPECT_TRUE(found.missing);
    EXPECT_TRUE(found.result.ok());
    EXPECT_TRUE(found.result.limits.empty());

    std::filesystem::create_directories(dir_ / "kestrova");
    write("kestrova/limits.toml", "[BatAVol]\nred_low = 11\n");
    found = LoadFoundLimits(std::nullopt);
    EXPECT_FALSE(found.missing);
    ASSERT_TRUE(found.result.ok()) << found.result.message;
    EXPECT_EQ(found.result.limits.channels(), std::vector<int>{kBatteryVoltageSlot});

    // A file named by the variable that does not exist is Unreadable, not missing, and the message
    // carries the system's reason.
    const std::string missing = pathOf("missing.toml");
    ::setenv("KESTROVA_LIMITS", missing.c_str(), 1);
    found = LoadFoundLimits(std::nullopt);
    EXPECT_FALSE(found.missing);
    EXPECT_EQ(found.result.status, LimitsResult::Status::Unreadable);
    EXPECT_EQ(found.result.message,
              "cannot read the limits file \"" + missing + "\": No such file or directory");
}

TEST_F(LimitsFileTest, AFileThatCannotBeReadIsNamedWithTheReason) {
    const std::string folder = pathOf("folder.toml");
    std::filesystem::create_directories(folder);
    // The file is one byte past kMaxLimitsFileBytes, so it is refused for size before any parsing.
    const std::string large = write("large.toml", std::string(kMaxLimitsFileBytes + 1, '#'));
    const std::string bad = write("bad.toml", "[BatAVol]\nred_low = x\n");
    // Only the start of each message is compared. The invalid file is named by its path at the
    // front of the parse error.
    const struct {
        std::string path;
        LimitsResult::Status status;
        std::string message;
    } cases[] = {
        {folder, LimitsResult::Status::Unreadable,
         "cannot read the limits file \"" + folder + "\": not a regular file"},
        {large, LimitsResult::Status::Unreadable,
         "cannot read the limits file \"" + large + "\": larger than 1 MiB"},
        {bad, LimitsResult::Status::Invalid, bad + ":2: error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const LimitsResult result = LoadLimitsFile(c.path);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.message.substr(0, c.message.size()), c.message);
    }
}

TEST_F(LimitsFileTest, ASavedFileIsCheckedFirstAndABadOneLeavesTheOldInPlace) {
    const std::string path = pathOf("config/kestrova/limits.toml");
    const std::string good = "[BatAVol]\nred_low = 11\n";
    // The folder is made as the file is first saved.
    const SavedLimits saved = SaveLimitsFile(good, path);
    ASSERT_TRUE(saved.saved) << saved.message;
    EXPECT_EQ(saved.limits.channels(), std::vector<int>{kBatteryVoltageSlot});
    // The saved text reads back as a valid file.
    EXPECT_TRUE(LoadLimitsFile(path).ok());

    // Reads the file's bytes, to show that each failed save left the good text in place.
    const auto fileText = [&] {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    // The first two cases fail before writing because the text is invalid. The last two fail at
    // writing: in one the target is a folder, in the other its parent is a regular file.
    const struct {
        const char* name;
        std::string text;
        std::string path;
        std::string message;
    } cases[] = {
        {"red inside yellow", "[BatAVol]\nred_low = 13\nyellow_low = 12\n", path,
         path + ":3: error: red_low 13 is above yellow_low 12: red must lie outside yellow"},
        {"a syntax error", "[BatAVol\n", path, path + ":1: error: "},
        {"a folder in the file's place", good, pathOf("config"),
         "cannot write the limits file \"" + pathOf("config") + "\": "},
        {"a file in the folder's place", good, path + "/limits.toml",
         "cannot write the limits file \"" + path + "/limits.toml\": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SavedLimits result = SaveLimitsFile(c.text, c.path);
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(result.message.substr(0, c.message.size()), c.message) << result.message;
        // Every failure leaves the earlier good text untouched.
        EXPECT_EQ(fileText(), good);
    }
}

}  // namespace
}  // namespace kestrova::limits
