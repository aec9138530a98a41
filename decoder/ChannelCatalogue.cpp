/*
 * Holds the one table of the 23 report channels and reads a channel's value out of a
 * TelemetryStore. Each entry pairs a slot with its label, unit, CSV column, menu items, source
 * and, for a TlmValue channel, its cell and conversion formula; a compile-time check keeps entry i
 * at slot i, so a slot lookup is plain indexing into the array. ChannelValueText picks the stored
 * eight-character text by the channel's source, and ChannelValue builds on it, turning that text
 * into a number or into nothing when the group holds no value.
 */
#include "decoder/ChannelCatalogue.h"

#include <cmath>

#include "decoder/ValueFormat.h"

namespace kestrova {

namespace {

using S = ChannelSource;
// Shared by several rows below, so a change here moves all of them at once: the temperature pair
// by slots 12 to 16 and 22, the panel pair by slots 19 to 21, the magnetometer factor by slots 17
// and 18. With the negative temperature factor a larger source byte gives a lower value: x = 100
// gives -38.8375 + 81.883 = 43.0455.
constexpr double kTempFactor = -0.388375;
constexpr double kTempOffset = 81.883;
constexpr double kPanelFactor = 2.26778;
constexpr double kPanelOffset = -283.67;
constexpr double kMagnetometerFactor = 490.196;

// clang-format off
constexpr std::array<ReportChannel, kReportChannelCount> kReportChannels{{
    {0, "Spin Period", "  Spin Period               ", " [msec]", "spin_period_msec", "Spin", "Spin", S::SpinData},
    {1, "Sun Angle", "  Sun Angle                 ", " [deg]", "sun_angle_deg", "SunAngle", "SunAngle", S::SunData},
    {2, "Solar Current", "  Solar Current             ", " [mA]", "solar_current_mA", "SunAmp", "SunAmp", S::TlmValue, 5, 1, Formula::Linear, 9.804, 0},
    {3, "Battery Current", "  Battery Current           ", " [mA]", "battery_current_mA", "BatAmp", "BatAmp", S::TlmValue, 6, 1, Formula::Linear, 19.6, -2000},
    {4, "Battery Voltage", "  Battery Voltage           ", " [V]", "battery_voltage_V", "BatAVol", "BatAVol", S::TlmValue, 7, 1, Formula::Linear, 0.10761, 0},
    {5, "Battery Middle Voltage", "  Battery Middle Voltage    ", " [V]", "battery_middle_voltage_V", "BatBVol", "BatBVol", S::TlmValue, 8, 1, Formula::Linear, 0.04817, 0},
    {6, "Bus Voltage", "  Bus Voltage               ", " [V]", "bus_voltage_V", "BusVol", "BusVol", S::TlmValue, 9, 1, Formula::Linear, 0.09804, 0},
    {7, "+5V Stabilizer Voltage", "  +5V Stabilizer Voltage    ", " [V]", "plus5v_stabilizer_voltage_V", "Vol5", "Vol5", S::TlmValue, 0, 2, Formula::Linear, 0.02978, 0},
    {8, "-5V Stabilizer Voltage", "  -5V Stabilizer Voltage    ", " [V]", "minus5v_stabilizer_voltage_V", "Vol_5", "Vol_5", S::TlmValue, 1, 2, Formula::Linear, -0.05956, 0},
    {9, "+10V Stabilizer Voltage", "  +10V Stabilizer Voltage   ", " [V]", "plus10v_stabilizer_voltage_V", "Vol10", "Vol10", S::TlmValue, 2, 2, Formula::Linear, 0.059881, 0},
    {10, "Analog Tx Power", "  Analog  Tx Power          ", " [mW]", "analog_tx_power_mW", "AnalWatt", "AnalWatt", S::TlmValue, 3, 2, Formula::Linear, 6.4997, -98.0863},
    {11, "Digital Tx Power", "  Digital Tx Power          ", " [mW]", "digital_tx_power_mW", "DegiWatt", "DegiWatt", S::TlmValue, 4, 2, Formula::Decibel, 0.04586, 21.865},
    {12, "Battery Cell Temp.", "  Battery Cell Temp.        ", " [C]", "battery_cell_temp_C", "BatTemp", "ButTemp", S::TlmValue, 5, 2, Formula::Linear, kTempFactor, kTempOffset},
    {13, "Structure Temp. 1", "  Structure Temp. 1         ", " [C]", "structure_temp_1_C", "KouTemp1", "KouTemp1", S::TlmValue, 6, 2, Formula::Linear, kTempFactor, kTempOffset},
    {14, "Structure Temp. 2", "  Structure Temp. 2         ", " [C]", "structure_temp_2_C", "KouTemp2", "KouTemp2", S::TlmValue, 7, 2, Formula::Linear, kTempFactor, kTempOffset},
    {15, "Structure Temp. 3", "  Structure Temp. 3         ", " [C]", "structure_temp_3_C", "KouTemp3", "KouTemp3", S::TlmValue, 8, 2, Formula::Linear, kTempFactor, kTempOffset},
    {16, "Structure Temp. 4", "  Structure Temp. 4         ", " [C]", "structure_temp_4_C", "KouTemp4", "KouTemp4", S::TlmValue, 9, 2, Formula::Linear, kTempFactor, kTempOffset},
    {17, "GAS-X", "  GAS-X                     ", " [nT]", "gas_x_nT", "", "", S::TlmValue, 2, 4, Formula::Linear, kMagnetometerFactor, 0},
    {18, "GAS-Z", "  GAS-Z                     ", " [nT]", "gas_z_nT", "", "", S::TlmValue, 3, 4, Formula::Linear, kMagnetometerFactor, 0},
    {19, "Solar Panel Temp. 1", "  Solar Panel Temp. 1       ", " [C]", "solar_panel_temp_1_C", "SunTemp1", "SunTemp1", S::TlmValue, 8, 4, Formula::Linear, kPanelFactor, kPanelOffset},
    {20, "Solar Panel Temp. 2", "  Solar Panel Temp. 2       ", " [C]", "solar_panel_temp_2_C", "SunTemp2", "SunTemp2", S::TlmValue, 9, 4, Formula::Linear, kPanelFactor, kPanelOffset},
    {21, "Solar Panel Temp. 3", "  Solar Panel Temp. 3       ", " [C]", "solar_panel_temp_3_C", "SunTemp3", "SunTemp3", S::TlmValue, 4, 5, Formula::Linear, kPanelFactor, kPanelOffset},
    {22, "Digital Tx Temp.", "  Digital Tx Temp.          ", " [C]", "digital_tx_temp_C", "DegiTemp", "DegiTemp", S::TlmValue, 3, 5, Formula::Linear, kTempFactor, kTempOffset},
}};
// clang-format on

// Entry i has slot i: ChannelOfSlot and the MaxData slots rely on it.
constexpr bool slotsInOrder() {
    // Runs at compile time over every entry; one row inserted or moved without renumbering makes
    // the static_assert below fail the build.
    for (int i = 0; i < kReportChannelCount; ++i) {
        if (kReportChannels[static_cast<std::size_t>(i)].slot != i) return false;
    }
    return true;
}
static_assert(slotsInOrder());

}  // namespace

// Both formulas start from the same linear step, so factor and offset mean the same for a Decibel
// channel before the power is taken.
double ReportChannel::convert(double x) const {
    // Battery Current (factor 19.6, offset -2000) with x = 100 gives 1960 - 2000 = -40.
    const double linear = factor * x + offset;
    // Digital Tx Power (factor 0.04586, offset 21.865) with x = 0 gives 10 ^ (21.865 / 10), about
    // 153.6.
    return formula == Formula::Decibel ? std::pow(10.0, linear / 10.0) : linear;
}

const std::array<ReportChannel, kReportChannelCount>& ReportChannels() {
    // The table has static storage, so the returned reference stays valid for the whole run.
    return kReportChannels;
}

const ReportChannel& ChannelOfSlot(int slot) {
    // std::array::at throws std::out_of_range for a slot outside 0..22 instead of reading past the
    // table.
    return kReportChannels.at(static_cast<std::size_t>(slot));
}

std::string_view ChannelValueText(const TelemetryStore& store, const ReportChannel& channel,
                                  int g) {
    // g is not range-checked here; the same index serves the per-group SpinData and SunData
    // arrays.
    const auto group = static_cast<std::size_t>(g);
    // SpinData and SunData keep one text per group; only a TlmValue channel needs a cell computed
    // from its column and row.
    switch (channel.source) {
        case ChannelSource::SpinData:
            return store.SpinData[group].view();
        case ChannelSource::SunData:
            return store.SunData[group].view();
        case ChannelSource::TlmValue:
            // Leaves the switch so the shared cell lookup below serves TlmValue.
            break;
    }
    // The cell's row comes from the group and the channel's rowInGroup: Solar Current reads column
    // 5 at GroupRow(g, 1).
    return store.TlmValue(channel.column, GroupRow(g, channel.rowInGroup)).view();
}

std::optional<double> ChannelValue(const TelemetryStore& store, const ReportChannel& channel,
                                   int g) {
    // The text is all eight stored characters, spaces included, so front() below always has a
    // character to read.
    const std::string_view text = ChannelValueText(store, channel, g);
    // An angle stands right-aligned; a left-aligned text is the sun sensor's bit pattern
    // when it saw no sun, which is no angle at all.
    if (channel.source == ChannelSource::SunData && text.front() != ' ') return std::nullopt;
    // A text of only spaces means nothing was decoded for this group; only a text holding at least
    // one non-space reaches NumericValue.
    if (text.find_first_not_of(' ') == std::string_view::npos) return std::nullopt;
    return NumericValue(text);
}

}  // namespace kestrova
