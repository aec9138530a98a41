#pragma once

// Where the values out of limits stand in an analysed report, and the line that sums
// them up above it. Plain C++, so that the analysis window only shows what this finds.

#include <string>
#include <string_view>
#include <vector>

#include "limits/Limits.h"

namespace kestrova::limits {

// The line of the report (from 0, lines ended by CR LF) that shows each violation's value:
// the line of its channel's label in the section of its group (" Data N"). -1 for a
// violation whose line the report does not hold.
[[nodiscard]] std::vector<int> ReportLinesOf(std::string_view report,
                                             const std::vector<Violation>& violations);

// "2 values out of limits — Battery Voltage 11.2 V below red 11.5 V": the count and the
// first violation in words; empty for none.
[[nodiscard]] std::string ViolationsCaption(const std::vector<Violation>& violations);

}  // namespace kestrova::limits
