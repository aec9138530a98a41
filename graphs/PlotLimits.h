#pragma once

// What a history plot knows of a series' limits: the bounds in force from a time on, and
// the values out of them. Plain values, so the plot needs no limits file.

#include <limits>
#include <optional>
#include <vector>

#include "utctime/UtcTime.h"

namespace kestrova {

// The first second of limits that hold from the beginning.
inline constexpr UnixSeconds kEverSince = std::numeric_limits<UnixSeconds>::min();

// A series' bounds from since until the next step's since; a bound left out is drawn not.
struct PlotLimitStep {
    UnixSeconds since = kEverSince;
    std::optional<double> redLow;
    std::optional<double> yellowLow;
    std::optional<double> yellowHigh;
    std::optional<double> redHigh;
};

enum class PlotMarkLevel { Yellow, Red };

// A value of a series out of limits: its time, the value and how far out.
struct PlotMark {
    UnixSeconds time = 0;
    double value = 0;
    PlotMarkLevel level = PlotMarkLevel::Yellow;
};

// A series' limits as a plot draws them: steps ordered by since, marks by time.
struct PlotLimits {
    std::vector<PlotLimitStep> steps;
    std::vector<PlotMark> marks;

    [[nodiscard]] bool empty() const { return steps.empty() && marks.empty(); }
};

}  // namespace kestrova
