#include "AnalogChannels.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "ValueFormat.h"

namespace kestrova {

namespace {

using S = ChannelSource;
constexpr double kTempFactor = -0.388375;
constexpr double kTempOffset = 81.883;
constexpr double kPanelFactor = 2.26778;
constexpr double kPanelOffset = -283.67;
constexpr double kMagnetometerFactor = 490.196;

// clang-format off
constexpr std::array<ReportChannel, kReportChannelCount> kReportChannels{{
    {0, "Spin Period", "  Spin Period               ", " [msec]", S::SpinData},
    {1, "Sun Angle", "  Sun Angle                 ", " [deg]", S::SunData},
    {2, "Solar Current", "  Solar Current             ", " [mA]", S::TlmValue, 5, 1, Formula::Linear, 9.804, 0},
    {3, "Battery Current", "  Battery Current           ", " [mA]", S::TlmValue, 6, 1, Formula::Linear, 19.6, -2000},
    {4, "Battery Voltage", "  Battery Voltage           ", " [V]", S::TlmValue, 7, 1, Formula::Linear, 0.10761, 0},
    {5, "Battery Middle Voltage", "  Battery Middle Voltage    ", " [V]", S::TlmValue, 8, 1, Formula::Linear, 0.04817, 0},
    {6, "Bus Voltage", "  Bus Voltage               ", " [V]", S::TlmValue, 9, 1, Formula::Linear, 0.09804, 0},
    {7, "+5V Stabilizer Voltage", "  +5V Stabilizer Voltage    ", " [V]", S::TlmValue, 0, 2, Formula::Linear, 0.02978, 0},
    {8, "-5V Stabilizer Voltage", "  -5V Stabilizer Voltage    ", " [V]", S::TlmValue, 1, 2, Formula::Linear, -0.05956, 0},
    {9, "+10V Stabilizer Voltage", "  +10V Stabilizer Voltage   ", " [V]", S::TlmValue, 2, 2, Formula::Linear, 0.059881, 0},
    {10, "Analog Tx Power", "  Analog  Tx Power          ", " [mW]", S::TlmValue, 3, 2, Formula::Linear, 6.4997, -98.0863},
    {11, "Digital Tx Power", "  Digital Tx Power          ", " [mW]", S::TlmValue, 4, 2, Formula::Decibel, 0.04586, 21.865},
    {12, "Battery Cell Temp.", "  Battery Cell Temp.        ", " [C]", S::TlmValue, 5, 2, Formula::Linear, kTempFactor, kTempOffset},
    {13, "Structure Temp. 1", "  Structure Temp. 1         ", " [C]", S::TlmValue, 6, 2, Formula::Linear, kTempFactor, kTempOffset},
    {14, "Structure Temp. 2", "  Structure Temp. 2         ", " [C]", S::TlmValue, 7, 2, Formula::Linear, kTempFactor, kTempOffset},
    {15, "Structure Temp. 3", "  Structure Temp. 3         ", " [C]", S::TlmValue, 8, 2, Formula::Linear, kTempFactor, kTempOffset},
    {16, "Structure Temp. 4", "  Structure Temp. 4         ", " [C]", S::TlmValue, 9, 2, Formula::Linear, kTempFactor, kTempOffset},
    {17, "GAS-X", "  GAS-X                     ", " [nT]", S::TlmValue, 2, 4, Formula::Linear, kMagnetometerFactor, 0},
    {18, "GAS-Z", "  GAS-Z                     ", " [nT]", S::TlmValue, 3, 4, Formula::Linear, kMagnetometerFactor, 0},
    {19, "Solar Panel Temp. 1", "  Solar Panel Temp. 1       ", " [C]", S::TlmValue, 8, 4, Formula::Linear, kPanelFactor, kPanelOffset},
    {20, "Solar Panel Temp. 2", "  Solar Panel Temp. 2       ", " [C]", S::TlmValue, 9, 4, Formula::Linear, kPanelFactor, kPanelOffset},
    {21, "Solar Panel Temp. 3", "  Solar Panel Temp. 3       ", " [C]", S::TlmValue, 4, 5, Formula::Linear, kPanelFactor, kPanelOffset},
    {22, "Digital Tx Temp.", "  Digital Tx Temp.          ", " [C]", S::TlmValue, 3, 5, Formula::Linear, kTempFactor, kTempOffset},
}};
// clang-format on

constexpr int kFirstAnalogSlot = 2;
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

double ReportChannel::convert(double x) const {
    const double linear = factor * x + offset;
    return formula == Formula::Decibel ? std::pow(10.0, linear / 10.0) : linear;
}

const std::array<ReportChannel, kReportChannelCount>& ReportChannels() {
    return kReportChannels;
}

namespace {

// A channel's report line with its value left blank.
std::string blankLine(const ReportChannel& channel) {
    std::string line(channel.label);
    line.append(kValueTextWidth, ' ').append(channel.unit).append(kLineEnd);
    return line;
}

// The lines of the analogue channels of one group with their values left blank, and where
// each value goes: a group's 21 lines are appended at once and the values copied in.
struct AnalogBlock {
    std::string text;
    std::array<std::size_t, kReportChannelCount> valueAt{};
};

const AnalogBlock& analogBlock() {
    static const AnalogBlock block = [] {
        AnalogBlock made;
        for (int slot = kFirstAnalogSlot; slot < kReportChannelCount; ++slot) {
            const ReportChannel& channel = kReportChannels[static_cast<std::size_t>(slot)];
            made.valueAt[static_cast<std::size_t>(slot)] = made.text.size() + channel.label.size();
            made.text += blankLine(channel);
        }
        return made;
    }();
    return block;
}

// A value text's eight characters as one number whose order is the texts' order: the
// characters read as a big-endian integer.
std::uint64_t orderKey(std::string_view text) {
    std::uint64_t key = 0;
    std::memcpy(&key, text.data(), sizeof key);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    key = __builtin_bswap64(key);
#endif
    return key;
}

}  // namespace

void AppendChannelLine(const ReportChannel& channel, std::string_view valueText,
                       std::string& report) {
    static const auto lines = [] {
        std::array<std::string, kReportChannelCount> made;
        for (const ReportChannel& c : kReportChannels) {
            made[static_cast<std::size_t>(c.slot)] = blankLine(c);
        }
        return made;
    }();
    const std::size_t valueAt = report.size() + channel.label.size();
    report += lines[static_cast<std::size_t>(channel.slot)];
    valueText.substr(0, kValueTextWidth).copy(report.data() + valueAt, kValueTextWidth);
}

void UpdateMaximum(TelemetryStore& store, int slot, int g, std::string_view valueText) {
    std::string& maximum = store.MaxData[static_cast<std::size_t>(slot)];
    if (valueText.size() == kValueTextWidth && maximum.size() == kValueTextWidth) {
        // The usual case, two value texts: compared as numbers and copied in place.
        if (g == 0 || orderKey(valueText) > orderKey(maximum)) {
            std::memcpy(maximum.data(), valueText.data(), kValueTextWidth);
        }
        return;
    }
    if (g == 0 || valueText > std::string_view(maximum)) maximum.assign(valueText);
}

void ConvertAnalogChannels(TelemetryStore& store, int g, std::string& report) {
    const AnalogBlock& block = analogBlock();
    const std::size_t blockAt = report.size();
    report += block.text;
    for (int slot = kFirstAnalogSlot; slot < kReportChannelCount; ++slot) {
        const ReportChannel& channel = kReportChannels[static_cast<std::size_t>(slot)];
        const int row = GroupRow(g, channel.rowInGroup);
        const double x = NumericValue(store.TlmData(channel.column, row));
        ValueText& value = store.TlmValue(channel.column, row);
        SetFormattedValue(value, channel.convert(x));
        value.view().copy(report.data() + blockAt + block.valueAt[static_cast<std::size_t>(slot)],
                          kValueTextWidth);
        UpdateMaximum(store, slot, g, value.view());
    }
}

}  // namespace kestrova
