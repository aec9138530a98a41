#pragma once

// The times the tests of every layer place their made-up passes at.

#include "utctime/UtcTime.h"

namespace kestrova::testing {

inline constexpr UnixSeconds kDay = 86400;
inline constexpr UnixSeconds kMarch1 = 1772323200;  // 2026-03-01T00:00:00Z

}  // namespace kestrova::testing
