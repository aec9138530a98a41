#pragma once

// The decode stage of the two channels that are not a byte through a formula: the spin
// period from a bit-reversed counter and the sun angle from a Gray code.

#include <string>

#include "decoder/TlmStore.h"

namespace kestrova {

// Decodes the spin period and sun angle of group g into SpinData(g) and SunData(g),
// updates MaxData slots 0 and 1 and appends the two report lines.
//
// The spin period is a 16-bit counter sent least significant bit first:
// (R(A) * 256 + R(B)) / 2 ms, with R the byte's bits reversed. The sun angle is the
// 7-bit Gray code n of the sun byte: 16.5 + n degrees. A zero code has no angle, and the
// byte's bit pattern ("0" or "10000000") stands left-aligned in its place.
void DecodeSpinAndSun(TelemetryStore& store, int g, std::string& report);

}  // namespace kestrova
