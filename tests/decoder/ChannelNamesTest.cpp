/*
 * Checks that FindChannel finds a channel by any of its names in any letter case, and that
 * ChannelNameList lists the names of the channels a slot test selects, one channel per line.
 */
#include "decoder/ChannelNames.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// Only whole names match: a trailing space, a prefix such as "solar", the empty text or "all"
// finds nothing.
TEST(ChannelNames, EveryKindOfNameFindsItsChannelInAnyCase) {
    const struct {
        const char* text;
        int slot;  // -1: no channel
    } cases[] = {
        {"SunAmp", 2},
        {"sunamp", 2},
        {"solar_current_mA", 2},
        {"SOLAR_CURRENT_MA", 2},
        {"Solar Current", 2},
        {"solar current", 2},
        {"BatTemp", 12},
        {"ButTemp", 12},
        {"battery_cell_temp_C", 12},
        {"Battery Cell Temp.", 12},
        {"Spin", 0},
        {"spin_period_msec", 0},
        {"SunAngle", 1},
        {"Sun Angle", 1},
        {"GAS-X", 17},
        {"gas_z_nT", 18},
        {"KouTemp1", 13},
        {"plus5v_stabilizer_voltage_V", 7},
        {"Vol_5", 8},
        {"Analog Tx Power", 10},
        {"Analog  Tx Power", -1},  // the label's spacing is no name
        {"SunAmp ", -1},
        {"solar", -1},
        {"", -1},
        {"all", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ReportChannel* channel = FindChannel(c.text);
        EXPECT_EQ(channel == nullptr ? -1 : channel->slot, c.slot);
    }
}

TEST(ChannelNames, TheListGroupsTheNamesByChannel) {
    // A name holding a space is quoted, and slot 12 lists both of its differing menu items.
    EXPECT_EQ(ChannelNameList([](int slot) { return slot == 1 || slot == 12 || slot == 17; }),
              "  SunAngle, sun_angle_deg, \"Sun Angle\"\n"
              "  BatTemp, ButTemp, battery_cell_temp_C, \"Battery Cell Temp.\"\n"
              "  gas_x_nT, GAS-X");
    EXPECT_EQ(ChannelNameList([](int) { return false; }), "");
}

}  // namespace
}  // namespace kestrova
