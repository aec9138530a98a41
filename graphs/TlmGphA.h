#pragma once

// The all-channel bar graph.

#include <string>

#include "decoder/TlmStore.h"

namespace kestrova {

// The bar graphs of all BarChannels in table order, each section its header directly
// followed by its bar lines (with the all-channel labels), sections separated by one empty
// line. Lines end in CR LF. With no loaded group it is the 21 headers alone. Reads only
// the store.
[[nodiscard]] std::string BuildAllBarText(const TelemetryStore& store);

}  // namespace kestrova
