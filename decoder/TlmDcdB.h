#pragma once

// The decode operation: a telemetry data file in, the analysed report out.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/DecodeOutcome.h"
#include "decoder/TlmStore.h"

namespace kestrova {

struct DecodeResult {
    std::string rawText;  // every line read, each ending in CR LF; empty unless Ok
    std::string report;   // the analysed report, CR LF line ends; empty unless Ok
    DecodeOutcome outcome;
};

// Called after each reported group with its index, once the group's values are in the
// store and LastGroup is set. The desktop program shows its progress window from here.
using GroupObserver = std::function<void(int group)>;

// Reads the data file at path into the store and decodes every loaded group. Both grids
// are cleared before the new file is read. Never throws for anything a file can contain.
[[nodiscard]] DecodeResult DecodeTelemetry(const std::string& path, TelemetryStore& store,
                                           const GroupObserver& onGroupDone = {});

// The same decode over the bytes of a data file already in memory (Latin-1, one byte
// per character).
[[nodiscard]] DecodeResult DecodeTelemetryBytes(std::string_view fileBytes, TelemetryStore& store,
                                                const GroupObserver& onGroupDone = {});

}  // namespace kestrova
