#pragma once

#include <string>

#include "TlmStore.h"

namespace kestrova {

// Appends the status lines of group g to the report: eleven lines pairing a left and a
// right item, or twelve or thirteen when the two packet-speed bits or the two PCU-level
// bits are both set (the second item then stands alone on its own line).
void DecodeStatusWords(const TelemetryStore& store, int g, std::string& report);

}  // namespace kestrova
