/*
 * Checks how analogue channel bytes become report values. convertAllAt writes one byte into the
 * source cell of every TlmValue channel of a group, and ConvertAnalogChannels turns those cells
 * into value texts in the store and lines in a report. valueOf then reads a value text back
 * through the channel's column and row. The last test ranks value texts through UpdateMaximum,
 * which keeps a maximum in MaxData at the given index.
 */
#include "decoder/AnalogChannels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova {
namespace {

// Matches the exact name in ReportChannels. An unknown name throws invalid_argument, so a misspelt
// case name stops the test instead of reading some other cell.
const ReportChannel& channel(std::string_view name) {
    for (const ReportChannel& c : ReportChannels()) {
        if (c.name == name) return c;
    }
    throw std::invalid_argument(std::string(name));
}

// Converts every analogue channel of group g with its source byte set to x.
std::string convertAllAt(TelemetryStore& store, int g, int x) {
    // Only channels fed from a TlmValue cell get the byte, and every other cell stays as it was.
    for (const ReportChannel& c : ReportChannels()) {
        if (c.source == ChannelSource::TlmValue) {
            store.TlmData(c.column, GroupRow(g, c.rowInGroup)) = std::to_string(x);
        }
    }
    std::string report;
    ConvertAnalogChannels(store, g, report);
    return report;
}

// Reads the text rather than a number, so the tests check the eight-character, right-aligned
// layout as well as the value. Group 0 unless given.
std::string valueOf(const TelemetryStore& store, std::string_view name, int g = 0) {
    const ReportChannel& c = channel(name);
    return store.TlmValue(c.column, GroupRow(g, c.rowInGroup)).str();
}

// Bytes 0 and 255 are the ends of each channel's range: the temperatures fall as the byte rises,
// and Analog Tx Power is already negative at 0. Two stores keep one run's values from being read
// as the other's.
TEST(ConvertAnalogChannels, CoversTheByteRangeOfEveryChannel) {
    const struct {
        const char* name;
        const char* atZero;
        const char* at255;
    } cases[] = {
        {"Solar Current", "     0.0", "  2500.0"},
        {"Battery Current", " -2000.0", "  2998.0"},
        {"Battery Voltage", "     0.0", "    27.4"},
        {"Battery Middle Voltage", "     0.0", "    12.3"},
        {"Bus Voltage", "     0.0", "    25.0"},
        {"+5V Stabilizer Voltage", "     0.0", "     7.6"},
        {"-5V Stabilizer Voltage", "     0.0", "   -15.2"},
        {"+10V Stabilizer Voltage", "     0.0", "    15.3"},
        {"Analog Tx Power", "   -98.1", "  1559.3"},
        {"Digital Tx Power", "   153.6", "  2269.5"},
        {"Battery Cell Temp.", "    81.9", "   -17.2"},
        {"Structure Temp. 1", "    81.9", "   -17.2"},
        {"Structure Temp. 4", "    81.9", "   -17.2"},
        {"GAS-X", "     0.0", "125000.0"},
        {"GAS-Z", "     0.0", "125000.0"},
        {"Solar Panel Temp. 1", "  -283.7", "   294.6"},
        {"Solar Panel Temp. 3", "  -283.7", "   294.6"},
        {"Digital Tx Temp.", "    81.9", "   -17.2"},
    };
    TelemetryStore atZero;
    TelemetryStore at255;
    (void)convertAllAt(atZero, 0, 0);
    (void)convertAllAt(at255, 0, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(valueOf(atZero, c.name), c.atZero);
        EXPECT_EQ(valueOf(at255, c.name), c.at255);
    }
}

TEST(ConvertAnalogChannels, RoundsTheDecimalValueNotTheBinaryOne) {
    TelemetryStore store;
    (void)convertAllAt(store, 0, 152);
    EXPECT_EQ(valueOf(store, "Battery Cell Temp."), "    22.9");
    (void)convertAllAt(store, 0, 102);
    EXPECT_EQ(valueOf(store, "Battery Current"), "    -0.8");
    (void)convertAllAt(store, 0, 103);
    EXPECT_EQ(valueOf(store, "Battery Current"), "    18.8");
}

// Group 3 puts every cell away from the store's first rows. The Analog Tx Power label has two
// spaces where the channel name has one.
TEST(ConvertAnalogChannels, WritesOneLinePerChannelWithTheValueInColumns29To36) {
    TelemetryStore store;
    const std::string report = convertAllAt(store, 3, 255);
    EXPECT_EQ(report.substr(0, report.find("\r\n")), "  Solar Current               2500.0 [mA]");
    EXPECT_NE(report.find("\r\n  Analog  Tx Power            1559.3 [mW]\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n  GAS-X                     125000.0 [nT]\r\n"), std::string::npos);
    // 42 characters is the whole last line with its CR LF, so the report ends on Digital Tx Temp.
    EXPECT_EQ(report.substr(report.size() - 42), "  Digital Tx Temp.             -17.2 [C]\r\n");
    EXPECT_EQ(store.TlmValue(4, 20).str(), "  2269.5");  // Digital Tx Power of group 3
}

// An untouched cell counts as byte 0, so the values match the atZero column of the range test.
TEST(ConvertAnalogChannels, AnEmptyCellCountsZero) {
    TelemetryStore store;
    std::string report;
    ConvertAnalogChannels(store, 0, report);
    EXPECT_EQ(valueOf(store, "Battery Current"), " -2000.0");
    EXPECT_EQ(valueOf(store, "Solar Panel Temp. 1"), "  -283.7");
}

// Texts are compared character by character from the left, not as numbers. '-' sorts above ' ', so
// "  -118.4" beats "   254.0" at the third character, while "  1253.6" wins there with '1'; "
// -5.1" beats "    -4.9" at the sixth.
TEST(UpdateMaximum, RanksValueTextsCharacterByCharacter) {
    const struct {
        const char* name;
        std::vector<const char*> texts;
        const char* maximum;
    } cases[] = {
        {"greater number wins", {"  1235.3", "   892.2"}, "  1235.3"},
        {"minus beats a space", {"     5.0", "    -3.2"}, "    -3.2"},
        {"a longer positive beats minus", {"    29.1", "    -3.2"}, "    29.1"},
        {"-118.4 survives 254.0", {"  -118.4", "   254.0"}, "  -118.4"},
        {"-118.4 yields to 1253.6", {"  -118.4", "   254.0", "  1253.6"}, "  1253.6"},
        {"farthest below zero", {"    -4.9", "    -5.1"}, "    -5.1"},
        {"group 0 resets", {"  9999.9"}, "  9999.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TelemetryStore store;
        // This maximum is above every case's text. The group 0 case shows that the call for group
        // 0 replaces it instead of comparing against it.
        store.MaxData[2] = "99999999";
        for (std::size_t g = 0; g < c.texts.size(); ++g) {
            UpdateMaximum(store, 2, static_cast<int>(g), c.texts[g]);
        }
        EXPECT_EQ(store.MaxData[2], c.maximum);
    }
}

}  // namespace
}  // namespace kestrova
