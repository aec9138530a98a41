#pragma once

// The history plot: one channel's values across archived passes against time, drawn on a
// DrawingSurface in pixel coordinates. Points are thinned to the plot's width first: per
// pixel column the first, last, lowest and highest value, so spikes stay visible however
// many points the range holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphs/DrawingSurface.h"
#include "utctime/UtcTime.h"

namespace kestrova {

// Seconds since 1970-01-01 UTC.
using PlotTime = UnixSeconds;

struct TimeValue {
    PlotTime time = 0;
    double value = 0;
};

// What one pixel column of the plot shows; indexes point into the thinned points.
struct PlotColumn {
    int x = 0;  // pixel column, from the plot area's left edge
    double first = 0, last = 0, low = 0, high = 0;
    std::size_t firstIndex = 0, lastIndex = 0, lowIndex = 0, highIndex = 0;
    double sum = 0;  // of the column's values, for their mean
    std::size_t count = 0;

    double mean() const { return sum / static_cast<double>(count); }
};

// The span a plot shows: the given ends, an open end taken from the first or last point,
// a day either side of a lone instant, and the last 30 days before `now` when there is
// nothing at all to go by.
struct PlotSpan {
    PlotTime from = 0;
    PlotTime to = 0;
};
[[nodiscard]] PlotSpan SpanOf(std::optional<PlotTime> from, std::optional<PlotTime> to,
                              const std::vector<TimeValue>& points, PlotTime now);

// Thins points (sorted by time) in [from, to] to at most `columns` columns; a point at
// time t falls in column floor((t - from) * columns / (to - from + 1)). Columns without
// points are left out.
[[nodiscard]] std::vector<PlotColumn> ThinToColumns(const std::vector<TimeValue>& points,
                                                    PlotTime from, PlotTime to, int columns);

struct TimeTick {
    PlotTime time = 0;
    std::string label;  // "14 Mar", "Mar 2026" or "2026"
};

// Ticks at whole days, months or years in [from, to], whichever unit and step (1, 2, 7
// or 14 days; 1, 2, 3 or 6 months; 1, 2, 5, 10, ... years) gives no more than maxTicks.
// Day labels carry the month ("14 Mar"), month labels the year ("Mar 2026").
[[nodiscard]] std::vector<TimeTick> TimeTicks(PlotTime from, PlotTime to, int maxTicks);

// Values for a value axis from low to high: multiples of 1, 2 or 5 times a power of ten,
// no more than maxTicks of them, and the number of decimals their labels need.
struct ValueTicks {
    std::vector<double> values;
    int decimals = 0;
};
[[nodiscard]] ValueTicks NiceTicks(double low, double high, int maxTicks);

// The placement a drawing used, for turning a mouse position back into a time and value.
struct HistoryFrame {
    double left = 0, top = 0, right = 0, bottom = 0;  // the plot area, in pixels
    PlotTime from = 0, to = 0;                        // times at its left and right edges
    double low = 0, high = 0;                         // values at its bottom and top edges
    std::vector<PlotColumn> columns;                  // what was drawn, by pixel column

    // The plot area's pixel column of time t, and the time at pixel x.
    [[nodiscard]] double xOf(PlotTime t) const;
    [[nodiscard]] PlotTime timeAt(double x) const;
    [[nodiscard]] double yOf(double value) const;
};

struct HistoryPlotRequest {
    std::string_view title;  // "Battery Voltage"
    std::string_view unit;   // "V"
    PlotTime from = 0;       // the time range shown, both ends inclusive
    PlotTime to = 0;
    int widthPx = 0;
    int heightPx = 0;
    double scale = 1;  // device pixels per logical pixel: fonts, margins and pens grow with it
};

// Clears the surface and draws the title with the unit, the value axis with its labels and
// grid, the time axis, and the points in range: per pixel column a light stroke from the
// lowest to the highest value and a line through the columns' means. With no points it
// says so in the middle.
HistoryFrame DrawHistoryPlot(DrawingSurface& surface, const HistoryPlotRequest& request,
                             const std::vector<TimeValue>& points);

}  // namespace kestrova
