/*
 * Tests the csv command, which writes a header line and then one CR LF record per decoded group:
 * the file, the group number within it, and one field per channel. Helpers split the output into
 * lines and fields and pull the report's printed values out of fixed columns. The first test uses
 * them to require that the CSV hold exactly the report's values. The others edit single bytes to
 * check two-bit items and a missing sun angle, check how file names are quoted, and check that
 * files that fail are skipped and named.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "RunCli.h"
#include "TempFolderTest.h"

namespace kestrova {
namespace {

using testing::ReadFileBytes;
using testing::RunCli;

using testing::kSample;
const std::string kSampleReport = std::string(KESTROVA_FIXTURES) + "/sample12.report";

using Fields = std::vector<std::string>;

// The lines of a CR LF text.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    // Each line, the last too, is taken to end in CR LF, whose two characters pos = end + 2 skips;
    // an empty text gives no lines.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = text.find("\r\n", pos);
        result.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return result;
}

// The records of CSV output whose fields hold no quotes, commas or line breaks.
std::vector<Fields> records(const std::string& csv) {
    std::vector<Fields> result;
    for (const std::string& line : lines(csv)) {
        // Starts with one empty field so that every comma opens the next: "a,,b" gives "a", "" and
        // "b", and an empty line gives one empty field.
        Fields fields(1);
        for (const char c : line) {
            if (c == ',') {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        result.push_back(fields);
    }
    return result;
}

std::string trimmed(const std::string& text) {
    // Strips spaces at both ends only: "  19.5 " gives "19.5", and a text of spaces alone gives
    // "".
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Every value the report shows, group by group, in the order of the report: the left and
// right status values of each line, then the value of each channel line.
std::vector<Fields> reportValues(const std::string& report) {
    std::vector<Fields> groups;
    for (const std::string& line : lines(report)) {
        // A line starting " Data " opens a new group, and every value line after it belongs to
        // that group.
        if (line.rfind(" Data ", 0) == 0) {
            groups.emplace_back();
        } else if (line.size() > 29 && line[28] == ' ' && line[26] == ':') {
            groups.back().push_back(trimmed(line.substr(20, 6)));
            groups.back().push_back(line.substr(29 + 18));
        } else if (line.size() == 29 && line[26] == ':') {
            groups.back().push_back(trimmed(line.substr(20, 6)));
        } else if (line.size() > 36) {
            groups.back().push_back(trimmed(line.substr(28, 8)));
        }
    }
    return groups;
}

class CsvCommand : public testing::TempFolderTest {};

TEST_F(CsvCommand, WritesEveryValueOfTheSampleAsTheReportShowsIt) {
    const auto run = RunCli({"csv", kSample});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<Fields> rows = records(run.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(lines(run.out)[0],
              "file,group,main_relay,dcm,sram,packet,jta,jtd,gas,sas,uvc,uvc_level,pcu_mode,"
              "pcu_level,battery_mode,battery_logic,data_collect_mode,data_replay_mode,"
              "packet_mode_hk,packet_mode_data,digitalker_mode,digital_tx,cw_telemetry,"
              "spin_period_msec,sun_angle_deg,solar_current_mA,battery_current_mA,"
              "battery_voltage_V,battery_middle_voltage_V,bus_voltage_V,"
              "plus5v_stabilizer_voltage_V,minus5v_stabilizer_voltage_V,"
              "plus10v_stabilizer_voltage_V,analog_tx_power_mW,digital_tx_power_mW,"
              "battery_cell_temp_C,structure_temp_1_C,structure_temp_2_C,structure_temp_3_C,"
              "structure_temp_4_C,gas_x_nT,gas_z_nT,solar_panel_temp_1_C,solar_panel_temp_2_C,"
              "solar_panel_temp_3_C,digital_tx_temp_C");

    const std::vector<Fields> shown = reportValues(ReadFileBytes(kSampleReport));
    ASSERT_EQ(shown.size(), 2u);
    for (std::size_t g = 0; g < shown.size(); ++g) {
        SCOPED_TRACE("group " + std::to_string(g + 1));
        const Fields& row = rows[g + 1];
        // Each group has 44 values, matching the 44 names after file and group in the header; row
        // 0 is the header, so group g is rows[g + 1].
        ASSERT_EQ(shown[g].size(), 44u);
        EXPECT_EQ(row[0], kSample);
        EXPECT_EQ(row[1], std::to_string(g + 1));
        EXPECT_EQ(Fields(row.begin() + 2, row.end()), shown[g]);
    }
}

// Bytes of the sample's first group changed: status byte 1 at (0, 0), status byte 3 at
// (2, 0) and the sun byte at (4, 4).
TEST_F(CsvCommand, JoinsBothBitsOfAnItemAndLeavesAMissingSunAngleEmpty) {
    const struct {
        const char* name;
        const char* byte1;
        const char* byte3;
        const char* sun;
        std::string packet;
        std::string pcuLevel;
        std::string sunAngle;
    } cases[] = {
        {"sample", "9C", "63", "02", "1200bps", "1", "19.5"},
        {"second bits only", "AC", "73", "02", "9600bps", "3", "19.5"},
        {"both bits", "BC", "7B", "02", "1200bps+9600bps", "2+3", "19.5"},
        {"no sun", "9C", "63", "00", "1200bps", "1", ""},
        {"no sun, bit 7 set", "9C", "63", "80", "1200bps", "1", ""},
        {"bit 7 ignored", "9C", "63", "81", "1200bps", "1", "17.5"},
    };
    const std::string sample = ReadFileBytes(kSample);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string data = sample;
        // Each byte takes three characters and each row 31 with its CR LF, so offset 0 is the
        // first byte of the first row, 6 its third, and 4 * 31 + 12 = 136 the fifth byte of the
        // fifth row.
        data.replace(0, 2, c.byte1);
        data.replace(6, 2, c.byte3);
        data.replace(4 * 31 + 12, 2, c.sun);
        const auto run = RunCli({"csv", write("edited.txt", data)});
        EXPECT_EQ(run.exitCode, 0);
        const std::vector<Fields> rows = records(run.out);
        ASSERT_EQ(rows.size(), 3u);
        // Fields 5, 13 and 24 are packet, pcu_level and sun_angle_deg in the header. Sun bytes 00
        // and 80 both leave the last one empty, so bit 7 plays no part in whether it is written.
        EXPECT_EQ(rows[1][5], c.packet);
        EXPECT_EQ(rows[1][13], c.pcuLevel);
        EXPECT_EQ(rows[1][24], c.sunAngle);
    }
}

TEST_F(CsvCommand, QuotesAFileNameThatHoldsACommaOrAQuote) {
    const std::string sample = ReadFileBytes(kSample);
    const struct {
        std::string name;
        std::string field;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"pass 3, Tokyo.txt", "\"pass 3, Tokyo.txt\""},
        {"the \"good\" pass.txt", "\"the \"\"good\"\" pass.txt\""},
    };
    // Named relative to the working folder, so that the name is all the field holds.
    const std::filesystem::path previous = std::filesystem::current_path();
    // Works in the temporary folder so that a relative name is passed and the field holds the name
    // alone; the previous folder is restored after the loop.
    std::filesystem::current_path(dir_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, sample);
        const auto run = RunCli({"csv", c.name});
        EXPECT_EQ(run.exitCode, 0);
        const std::vector<std::string> rows = lines(run.out);
        ASSERT_EQ(rows.size(), 3u);
        // A quoted field can hold a comma, so this checks the raw line prefix rather than using
        // records(); a quote inside a field is doubled, as CSV quoting does.
        EXPECT_EQ(rows[1].substr(0, c.field.size() + 3), c.field + ",1,");
        EXPECT_EQ(rows[2].substr(0, c.field.size() + 3), c.field + ",2,");
    }
    std::filesystem::current_path(previous);
}

TEST_F(CsvCommand, SkipsTheFilesThatFailAndSaysWhich) {
    const std::string sample = ReadFileBytes(kSample);
    const std::string good = write("good.txt", sample);
    const std::string empty = write("empty.txt", "");
    const std::string bad = write("bad.txt", testing::WithBadFrameOrder(sample));
    const std::string missing = (dir_ / "missing.txt").string();
    const std::string badError =
        "kestrova-cli: \"" + bad + "\": Data Error: group 1: both frames start with an even byte\n";
    const std::string missingError =
        "kestrova-cli: cannot open \"" + missing + "\": No such file or directory\n";
    // An empty file adds no record and no error; with both a missing and a bad file, the exit code
    // is 66 and the errors follow argument order.
    const struct {
        const char* name;
        std::vector<std::string> files;
        int exitCode;
        std::vector<std::string> rowFiles;
        std::string err;
    } cases[] = {
        {"all good", {good, empty, good}, 0, {good, good, good, good}, ""},
        {"a bad file", {bad, good}, 65, {good, good}, badError},
        {"only a bad file", {bad}, 65, {}, badError},
        {"bad and missing",
         {good, missing, bad, good},
         66,
         {good, good, good, good},
         missingError + badError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"csv"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        const auto run = RunCli(args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        const std::vector<Fields> rows = records(run.out);
        ASSERT_EQ(rows.size(), c.rowFiles.size() + 1);
        EXPECT_EQ(rows[0][0], "file");
        for (std::size_t i = 0; i < c.rowFiles.size(); ++i) {
            EXPECT_EQ(rows[i + 1][0], c.rowFiles[i]);
            // Every file that decodes here is the sample with its two groups, so the group number
            // alternates 1, 2 along the records.
            EXPECT_EQ(rows[i + 1][1], std::to_string(i % 2 + 1));
        }
    }
}

TEST(CsvUsage, NeedsAFile) {
    const auto run = RunCli({"csv"});
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kestrova-cli: usage: kestrova-cli csv FILE...\n");
}

}  // namespace
}  // namespace kestrova
