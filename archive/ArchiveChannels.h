#pragma once

// The channels the archive keeps for every group, named after the channel catalogue, and
// the one place where the archive takes a decoded group's status items and values.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/ChannelCatalogue.h"
#include "decoder/StatusWords.h"
#include "decoder/TlmStore.h"

namespace kestrova::archive {

// Every channel of the catalogue (spin period, sun angle and the analogue channels), in
// report order. The group table's frozen columns must follow it: a catalogue of another
// size does not compile against them.
inline constexpr int kArchiveChannelCount = kReportChannelCount;

struct ArchiveChannel {
    std::string key;        // column name, as the CSV output names it: "battery_voltage_V"
    std::string_view name;  // "Battery Voltage"
    std::string_view unit;  // "V"
};

// Every archived channel; entry i is the report channel of MaxData slot i.
[[nodiscard]] const std::array<ArchiveChannel, kArchiveChannelCount>& ArchiveChannels();

// The channel that one of its names calls text (ChannelNames.h: menu item, CSV column or
// report name, case ignored), or nullptr.
[[nodiscard]] const ArchiveChannel* FindArchiveChannel(std::string_view text);

// Index of channel in ArchiveChannels().
[[nodiscard]] int ChannelIndex(const ArchiveChannel& channel);

// One group as the archive keeps it.
struct GroupRecord {
    int number = 0;  // 1-based, as the report numbers groups
    // The status items as the report shows them ("ON", "1200bps"); two texts joined by
    // "+" when both bits of the packet speed or of the PCU level are set.
    std::array<std::string, kStatusItemCount> status;
    // Values in the channel's unit; empty for a sun angle when the sensor saw no sun.
    std::array<std::optional<double>, kArchiveChannelCount> values;
};

// Group g (0-based) of a decoded store.
[[nodiscard]] GroupRecord RecordOfGroup(const TelemetryStore& store, int g);

}  // namespace kestrova::archive
