#pragma once

// The conversion of the 21 analogue channels of the catalogue, their report lines and the
// running maxima of every channel.

#include <string>
#include <string_view>

#include "decoder/ChannelCatalogue.h"
#include "decoder/TlmStore.h"

namespace kestrova {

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
