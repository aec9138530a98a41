#pragma once

// The decode stage of the switches and modes: the five status bytes of a group read bit
// by bit into 21 named items, as report lines and as items for machine-readable output.

#include <array>
#include <string>
#include <string_view>

#include "decoder/TlmStore.h"

namespace kestrova {

inline constexpr int kStatusItemCount = 21;

// One switch or mode of a group as the report shows it.
struct StatusItem {
    std::string_view key;    // unique name for machine-readable output: "main_relay"
    std::string_view label;  // "Main Relay"
    std::string_view value;  // "ON", "1200bps", "---"
    // The packet speed and the PCU level each take two bits that should never be set
    // together. When both are, value holds the first bit's text ("1200bps") and this the
    // second's ("9600bps"); otherwise it is empty.
    std::string_view alsoValue;

    // The item as one text for machine-readable output: value, or both texts joined by
    // "+" ("1200bps+9600bps") when both bits are set.
    [[nodiscard]] std::string joinedValue() const {
        std::string text(value);
        if (!alsoValue.empty()) (text += '+') += alsoValue;
        return text;
    }
};

// The status items of group g in report order: item 2i is the left and item 2i + 1 the
// right item of line i + 1; the last item, CW Telemetry, stands alone on line 11.
// Cells that are empty or not numbers read as 0.
[[nodiscard]] std::array<StatusItem, kStatusItemCount> DecodeStatusItems(
    const TelemetryStore& store, int g);

// The keys of the status items, in the order DecodeStatusItems gives them.
[[nodiscard]] std::array<std::string_view, kStatusItemCount> StatusItemKeys();

// Appends the status lines of group g to the report: eleven lines pairing a left and a
// right item, or twelve or thirteen when the two packet-speed bits or the two PCU-level
// bits are both set (the second item then stands alone on its own line).
void DecodeStatusWords(const TelemetryStore& store, int g, std::string& report);

}  // namespace kestrova
