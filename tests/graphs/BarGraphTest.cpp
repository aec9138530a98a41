/*
 * Checks the text bar graphs. BarLength turns a value's text into a count of # marks using the
 * channel's scale, BuildChannelBarText lays out one channel for every loaded group, and
 * BuildAllBarText joins every channel in table order. Helpers mark groups as loaded and fill the
 * battery voltage cell, so each case sets only what it checks.
 */
#include "graphs/BarGraph.h"

#include <gtest/gtest.h>

#include <string>

#include "graphs/TlmGphA.h"

namespace kestrova {
namespace {

// A missing menu item fails the test but still returns the first channel, so the caller never
// dereferences null.
const BarChannel& channel(std::string_view menuItem) {
    const BarChannel* found = FindBarChannel(menuItem);
    EXPECT_NE(found, nullptr) << menuItem;
    return found ? *found : BarChannels.front();
}

TelemetryStore storeWithGroups(int count) {
    TelemetryStore store;
    // A filled column 1 cell at GroupRow(g, 0) is what makes a group count as loaded.
    for (int g = 0; g < count; ++g) store.TlmData(1, GroupRow(g, 0)) = "3";
    return store;
}

void setBatteryVoltage(TelemetryStore& store, int g, std::string_view value) {
    // Battery voltage lives at column 7 of row GroupRow(g, 1).
    store.TlmValue(7, GroupRow(g, 1)).setRight(value);
}

// The count is the value divided by the scale in the channel's header, rounded half to even.
// SunAngle 17.5 / 5 = 3.5 and 22.5 / 5 = 4.5 both give 4, and BatAmp -50 / -20 = 2.5 gives 2. Spin
// milliseconds use a one-second scale, so 3000.0 gives 3. BatAmp 120 / -20 = -6 gives 0, and
// pattern texts, blanks and non-numbers give 0.
TEST(BarLength, RoundsTheSensedCountHalfToEven) {
    const struct {
        const char* menuItem;
        const char* value;
        int expected;
    } cases[] = {
        {"SunAngle", "17.5", 4},     {"SunAngle", "22.5", 4},    {"SunAngle", "12.5", 2},
        {"SunAngle", "143.5", 29},   {"BatAmp", "-50.0", 2},     {"BatAmp", "-30.0", 2},
        {"BatAmp", "120.0", 0},      {"BatAmp", "-240.0", 12},   {"SunAmp", "125.0", 2},
        {"SunAmp", "175.0", 4},      {"Vol5", "4.5", 4},         {"Vol5", "5.5", 6},
        {"Vol_5", "-4.9", 5},        {"Vol_5", "0.3", 0},        {"AnalWatt", "-45.0", 2},
        {"AnalWatt", "45.0", 2},     {"DegiWatt", "75.0", 2},    {"Spin", "3000.0", 3},
        {"Spin", "32767.5", 33},     {"BatAVol", "0.4", 0},      {"BatTemp", "0.5", 0},
        {"BatTemp", "1.5", 2},       {"KouTemp1", "-3.0", 0},    {"SunAngle", "0       ", 0},
        {"SunAngle", "10000000", 0}, {"BatAVol", "        ", 0}, {"BatAVol", "n/a", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.menuItem) + " " + c.value);
        EXPECT_EQ(BarLength(channel(c.menuItem), c.value), c.expected);
    }
}

TEST(BuildChannelBarText, HeaderEmptyLineThenOneLinePerGroup) {
    TelemetryStore store = storeWithGroups(2);
    setBatteryVoltage(store, 0, "28.1");
    setBatteryVoltage(store, 1, "27.6");

    // Each line is " ( Data N )", the eight-character value, the bracketed unit, " : " and the
    // bar. Here 28.1 at 1 V per mark gives 28 marks.
    EXPECT_EQ(BuildChannelBarText(store, channel("BatAVol")),
              "Battery Voltage (# 1V)\r\n"
              "\r\n"
              " ( Data 1 )    28.1[V] : ############################\r\n"
              " ( Data 2 )    27.6[V] : ############################\r\n");
}

// The group number is padded to two characters, so Data 9 gains a blank and Data10 has none.
// Groups without a value show eight blanks and no bar.
TEST(BuildChannelBarText, GroupNumberColumnIsTwoWideUpToTwentyGroups) {
    TelemetryStore store = storeWithGroups(20);
    const std::string text = BuildChannelBarText(store, channel("BusVol"));

    EXPECT_NE(text.find("\r\n ( Data 9 )        [V] : \r\n ( Data10 )        [V] : \r\n"),
              std::string::npos);
    const std::string ending = " ( Data20 )        [V] : \r\n";
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

// Group 3 has a value but comes after the cleared group 2, so only the first two lines appear.
TEST(BuildChannelBarText, StopsAtTheFirstAbsentGroup) {
    TelemetryStore store = storeWithGroups(4);
    store.TlmData(1, GroupRow(2, 0)).clear();
    setBatteryVoltage(store, 3, "28.1");

    EXPECT_EQ(BuildChannelBarText(store, channel("BatAVol")),
              "Battery Voltage (# 1V)\r\n"
              "\r\n"
              " ( Data 1 )        [V] : \r\n"
              " ( Data 2 )        [V] : \r\n");
}

// The left-aligned pattern texts 0 and 10000000 appear as they are, with no marks, while 17.5 / 5
// = 3.5 gives 4.
TEST(BuildChannelBarText, SunPatternTextsShowWithoutBar) {
    TelemetryStore store = storeWithGroups(3);
    store.SunData[0].setLeft("0");
    store.SunData[1].setLeft("10000000");
    store.SunData[2].setRight("17.5");

    EXPECT_EQ(BuildChannelBarText(store, channel("SunAngle")),
              "Sun Angle (# 5deg)\r\n"
              "\r\n"
              " ( Data 1 )0       [deg] : \r\n"
              " ( Data 2 )10000000[deg] : \r\n"
              " ( Data 3 )    17.5[deg] : ####\r\n");
}

TEST(BuildChannelBarText, NoGroupGivesTheHeaderAndAnEmptyLine) {
    EXPECT_EQ(BuildChannelBarText(TelemetryStore{}, channel("Spin")),
              "Spin Period (# 1sec)\r\n\r\n");
}

// Unlike the single-channel text, there is no empty line after a header and one empty line
// separates sections. Units take a four-character field with short labels, so " [V]", "[mA]",
// "[ms]" and " [d]" all fill four characters.
TEST(BuildAllBarText, SectionsInTableOrderWithTheShortLabels) {
    TelemetryStore store = storeWithGroups(2);
    setBatteryVoltage(store, 0, "28.1");
    setBatteryVoltage(store, 1, "27.6");
    store.SpinData[0].setRight("3000.0");
    store.SunData[0].setRight("17.5");
    const std::string text = BuildAllBarText(store);

    const std::string opening =
        "Solar Current (# 50mA)\r\n"
        " ( Data 1 )        [mA] : \r\n"
        " ( Data 2 )        [mA] : \r\n"
        "\r\n"
        "Battery Current (# -20mA)\r\n";
    EXPECT_EQ(text.substr(0, opening.size()), opening);
    EXPECT_NE(text.find("\r\n\r\n"
                        "Battery Voltage (# 1V)\r\n"
                        " ( Data 1 )    28.1 [V] : ############################\r\n"
                        " ( Data 2 )    27.6 [V] : ############################\r\n"
                        "\r\n"
                        "Battery Middle Voltage (# 1V)\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n\r\nDigital Tx Temp. (# 1C)\r\n ( Data 1 )         [C] : \r\n"),
              std::string::npos);
    const std::string ending =
        "\r\n"
        "Spin Period (# 1sec)\r\n"
        " ( Data 1 )  3000.0[ms] : ###\r\n"
        " ( Data 2 )        [ms] : \r\n"
        "\r\n"
        "Sun Angle (# 5deg)\r\n"
        " ( Data 1 )    17.5 [d] : ####\r\n"
        " ( Data 2 )         [d] : \r\n";
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

// With no groups, the headers follow table order and the last section has no trailing empty line.
TEST(BuildAllBarText, NoGroupGivesTheHeadersSeparatedByEmptyLines) {
    EXPECT_EQ(BuildAllBarText(TelemetryStore{}),
              "Solar Current (# 50mA)\r\n\r\n"
              "Battery Current (# -20mA)\r\n\r\n"
              "Battery Voltage (# 1V)\r\n\r\n"
              "Battery Middle Voltage (# 1V)\r\n\r\n"
              "Bus Voltage (# 1V)\r\n\r\n"
              "+5V Stabilizer Voltage (# 1V)\r\n\r\n"
              "-5V Stabilizer Voltage (# -1V)\r\n\r\n"
              "+10V Stabilizer Voltage (# 1V)\r\n\r\n"
              "Analog Tx Power (# 20mW)\r\n\r\n"
              "Digital Tx Power (# 50mW)\r\n\r\n"
              "Battery Cell Temp. (# 1C)\r\n\r\n"
              "Structure Temp. 1 (# 1C)\r\n\r\n"
              "Structure Temp. 2 (# 1C)\r\n\r\n"
              "Structure Temp. 3 (# 1C)\r\n\r\n"
              "Structure Temp. 4 (# 1C)\r\n\r\n"
              "Solar Panel Temp. 1 (# 1C)\r\n\r\n"
              "Solar Panel Temp. 2 (# 1C)\r\n\r\n"
              "Solar Panel Temp. 3 (# 1C)\r\n\r\n"
              "Digital Tx Temp. (# 1C)\r\n\r\n"
              "Spin Period (# 1sec)\r\n\r\n"
              "Sun Angle (# 5deg)\r\n");
}

}  // namespace
}  // namespace kestrova
