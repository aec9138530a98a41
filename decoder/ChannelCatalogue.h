#pragma once

// The channel catalogue: the 23 channels of the analysed report, in report order, the one
// table of them. For each one it names where its value text lives in the store (source,
// and the cell for an analogue channel), its MaxData slot, its unit, its report label, its
// CSV column, its items in the bar graph and line graph windows' menus (which also say
// whether it has those graphs) and the formula that converts its source byte. The graph
// tables, the names a command takes, the archive's columns and the shell completion are
// views of it: they refer to a channel by its slot and keep only what is their own.

#include <array>
#include <optional>
#include <string_view>

#include "decoder/TlmStore.h"

namespace kestrova {

enum class ChannelSource {
    SpinData,  // store.SpinData[g]
    SunData,   // store.SunData[g]
    TlmValue,  // store.TlmValue(column, GroupRow(g, rowInGroup))
};
enum class Formula { Linear, Decibel };

struct ReportChannel {
    int slot;                    // MaxData slot; also the channel's place in the catalogue
    std::string_view name;       // "Solar Current"
    std::string_view label;      // 28 characters: two spaces and the name, padded
    std::string_view unit;       // " [mA]", as the report writes it
    std::string_view csvColumn;  // "solar_current_mA"
    // The item of the bar graph window's Select menu and of the line graph window's menu
    // ("BatTemp" and "ButTemp" for the battery cell temperature); empty for a channel
    // that has no such graph (GAS-X and GAS-Z have none).
    std::string_view barMenuItem;
    std::string_view lineMenuItem;
    ChannelSource source;
    int column = 0;      // source byte in TlmData and value cell in TlmValue,
    int rowInGroup = 0;  // for ChannelSource::TlmValue
    Formula formula = Formula::Linear;
    double factor = 0.0;  // Linear: factor * x + offset;
    double offset = 0.0;  // Decibel: 10 ^ ((factor * x + offset) / 10)

    // The engineering value of the source byte x.
    [[nodiscard]] double convert(double x) const;
    [[nodiscard]] bool hasBarGraph() const { return !barMenuItem.empty(); }
    [[nodiscard]] bool hasLineGraph() const { return !lineMenuItem.empty(); }
};

inline constexpr int kReportChannelCount = kMaxSlots;
inline constexpr int kSpinSlot = 0;
inline constexpr int kSunSlot = 1;
inline constexpr int kFirstAnalogSlot = 2;
// The channel whose slow change users watch most: the history window shows it first.
inline constexpr int kBatteryVoltageSlot = 4;

// All 23 channels; entry i has slot i.
[[nodiscard]] const std::array<ReportChannel, kReportChannelCount>& ReportChannels();

// The channel of a slot; slot must be 0..22.
[[nodiscard]] const ReportChannel& ChannelOfSlot(int slot);

// The value text of group g (0..19), all eight characters as stored.
[[nodiscard]] std::string_view ChannelValueText(const TelemetryStore& store,
                                                const ReportChannel& channel, int g);

// The channel's value in group g as a number, read from its value text. Empty when the
// group holds no value of the channel: the sun sensor saw no sun (the sun angle then holds
// the sensor's bit pattern, left-aligned), or the text is blank (nothing decoded).
[[nodiscard]] std::optional<double> ChannelValue(const TelemetryStore& store,
                                                 const ReportChannel& channel, int g);

}  // namespace kestrova
