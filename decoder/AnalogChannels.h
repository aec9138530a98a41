#pragma once

// The channel catalogue: every channel of the analysed report, in report order, with its
// label, unit, source cell and MaxData slot; and the conversion of the 21 analogue ones.

#include <array>
#include <string>
#include <string_view>

#include "TlmStore.h"

namespace kestrova {

enum class ChannelSource { SpinData, SunData, TlmValue };
enum class Formula { Linear, Decibel };

struct ReportChannel {
    int slot;                // MaxData slot
    std::string_view name;   // "Solar Current"
    std::string_view label;  // 28 characters: two spaces and the name, padded
    std::string_view unit;   // " [mA]"
    ChannelSource source;
    int column = 0;      // source byte in TlmData and value cell in TlmValue,
    int rowInGroup = 0;  // for ChannelSource::TlmValue
    Formula formula = Formula::Linear;
    double factor = 0.0;  // Linear: factor * x + offset;
    double offset = 0.0;  // Decibel: 10 ^ ((factor * x + offset) / 10)

    // The engineering value of the source byte x.
    [[nodiscard]] double convert(double x) const;
};

inline constexpr int kReportChannelCount = kMaxSlots;

// All 23 report channels; entry i has slot i.
[[nodiscard]] const std::array<ReportChannel, kReportChannelCount>& ReportChannels();

// Converts the 21 analogue channels of group g (slots 2 to 22) into TlmValue, appends
// one report line each and updates their maxima.
void ConvertAnalogChannels(TelemetryStore& store, int g, std::string& report);

// The running maximum of a slot: group 0 sets it, later groups replace it with a text
// that compares greater character by character (a space sorts before "-", "." and the
// digits), which is the numeric order for non-negative right-aligned texts.
void UpdateMaximum(TelemetryStore& store, int slot, int g, std::string_view valueText);

// Appends one report line: label, the 8-character value text, unit, CR LF.
void AppendChannelLine(const ReportChannel& channel, std::string_view valueText,
                       std::string& report);

}  // namespace kestrova
