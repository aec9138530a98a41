#include "decoder/ChannelCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "decoder/TlmDcdB.h"

namespace kestrova {
namespace {

// The two magnetometer channels are in the report only; every other one has both graphs.
TEST(ChannelCatalogue, EveryChannelButTheMagnetometersHasBothGraphs) {
    for (const ReportChannel& channel : ReportChannels()) {
        SCOPED_TRACE(std::string(channel.name));
        const bool magnetometer = channel.slot == 17 || channel.slot == 18;
        EXPECT_EQ(channel.hasBarGraph(), !magnetometer);
        EXPECT_EQ(channel.hasLineGraph(), !magnetometer);
    }
    EXPECT_EQ(ChannelOfSlot(12).barMenuItem, "BatTemp");
    EXPECT_EQ(ChannelOfSlot(12).lineMenuItem, "ButTemp");
}

TEST(ChannelCatalogue, CsvColumnsAreDistinct) {
    std::set<std::string> seen;
    for (const ReportChannel& channel : ReportChannels()) {
        SCOPED_TRACE(std::string(channel.name));
        EXPECT_TRUE(seen.insert(std::string(channel.csvColumn)).second);
    }
}

// Group 1 of the sample as the report shows it, read back from the store through the
// catalogue; GAS-X fills all eight characters and is still a value.
TEST(ChannelCatalogue, ReadsAGroupsValuesFromTheStore) {
    const std::string group =
        "9C 03 63 08 01 5B 00 01 00 00\n"
        "00 00 30 F7 78 7E 60 93 90 B0\n"
        "AB 52 A8 01 DA 88 8B 8B 8D 8D\n"
        "D5 02 00 0A 20 00 C8 40 00 00\n"
        "2E A3 EC 4E 02 08 0C 8A 89 8A\n"
        "00 00 00 83 89 B3 F7 00 00 00\n";
    TelemetryStore store;
    const DecodeResult result = DecodeTelemetryBytes(group, store);
    ASSERT_EQ(result.outcome.status, DecodeStatus::Ok);
    const struct {
        int slot;
        const char* text;
    } cases[] = {
        {kBatteryVoltageSlot, "    15.8"},
        {2, "  1235.3"},
        {kSpinSlot, " 25274.0"},
        {kSunSlot, "    19.5"},
        {17, "115686.3"},
    };
    for (const auto& c : cases) {
        const ReportChannel& channel = ChannelOfSlot(c.slot);
        SCOPED_TRACE(std::string(channel.name));
        EXPECT_EQ(ChannelValueText(store, channel, 0), c.text);
        EXPECT_EQ(ChannelValue(store, channel, 0), std::stod(c.text));
    }
}

TEST(ChannelCatalogue, ASunPatternOrABlankTextIsNoValue) {
    TelemetryStore store;
    const ReportChannel& sun = ChannelOfSlot(kSunSlot);
    EXPECT_EQ(ChannelValue(store, sun, 0), std::nullopt);  // nothing decoded
    store.SunData[0].setLeft("10000000");
    EXPECT_EQ(ChannelValue(store, sun, 0), std::nullopt);
    store.SunData[0].setRight("45.5");
    EXPECT_EQ(ChannelValue(store, sun, 0), 45.5);
}

}  // namespace
}  // namespace kestrova
