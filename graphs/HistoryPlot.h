#pragma once

// The history plot: up to four channels' values across archived passes against time, or one
// channel against another, drawn on a DrawingSurface in pixel coordinates. Points are thinned
// to the plot's width first: per pixel column the first, last, lowest and highest value, so
// spikes stay visible however many points the range holds.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphs/DrawingSurface.h"
#include "graphs/PlotLimits.h"
#include "utctime/UtcTime.h"

namespace kestrova {

// Seconds since 1970-01-01 UTC.
using PlotTime = UnixSeconds;

struct TimeValue {
    PlotTime time = 0;
    double value = 0;
};

// What one pixel column of the plot shows of the values in it.
struct PlotColumn {
    int x = 0;  // pixel column, from the plot area's left edge
    double first = 0, last = 0, low = 0, high = 0;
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

// The pixel column, of `columns` over [from, to], that time t falls in:
// floor((t - from) * columns / (to - from + 1)).
[[nodiscard]] int ColumnOf(PlotTime t, PlotTime from, PlotTime to, int columns);

// Thins points (sorted by time) in [from, to] to at most `columns` columns: summed into the
// cells of time of CellLevel (TimeCells.h), each cell whole into the column its first second
// falls in. Columns without points are left out.
[[nodiscard]] std::vector<PlotColumn> ThinToColumns(const std::vector<TimeValue>& points,
                                                    PlotTime from, PlotTime to, int columns);

struct TimeTick {
    PlotTime time = 0;
    std::string label;  // "06:30", "14 Mar", "Mar 2026" or "2026"
};

// Ticks at whole minutes, days, months or years in [from, to], whichever unit and step (10,
// 15 or 30 minutes; 1, 2, 3, 6 or 12 hours; 1, 2, 7 or 14 days; 1, 2, 3 or 6 months; 1, 2,
// 5, 10, ... years) gives no more than maxTicks; times of day only over a week or less.
// Times of day read "06:30", except midnight, which reads as its day; day labels carry the
// month ("14 Mar"), month labels the year ("Mar 2026").
[[nodiscard]] std::vector<TimeTick> TimeTicks(PlotTime from, PlotTime to, int maxTicks);

// Values for a value axis from low to high: multiples of 1, 2 or 5 times a power of ten,
// no more than maxTicks of them, and the number of decimals their labels need.
struct ValueTicks {
    std::vector<double> values;
    int decimals = 0;
};
[[nodiscard]] ValueTicks NiceTicks(double low, double high, int maxTicks);

// One channel's points (sorted by time) with its name and unit, as a plot shows it.
struct PlotSeries {
    std::string name;  // "Battery Voltage"
    std::string unit;  // "V"
    std::vector<TimeValue> points;
    // Its colour, SeriesColour(colour); none: that of its place among the series.
    std::optional<std::size_t> colour = std::nullopt;
    // Hidden: named in the legend, greyed, and neither drawn nor scaled for.
    bool hidden = false;
    // Its limits and its points out of them; none: nothing of limits is drawn.
    PlotLimits limits = {};
};

// The span covering every series' points, as SpanOf gives it for one.
[[nodiscard]] PlotSpan SeriesSpan(std::optional<PlotTime> from, std::optional<PlotTime> to,
                                  const std::vector<PlotSeries>& series, PlotTime now);

// One group's values of two channels.
struct PairValue {
    PlotTime time = 0;
    double x = 0;
    double y = 0;
};

// One channel against another: y's values over x's, a point a group, sorted by time.
struct PlotPairs {
    std::string xName, xUnit, yName, yUnit;
    std::vector<PairValue> pairs;
};

// The caption on top of every picture: "KS-41 — Battery Voltage [V], Battery Current [mA] —
// 2026-03-01 to 2026-03-31", or "KS-41 — Battery Cell Temp. [C] against Solar Current [mA] —
// ..." for pairs. The dates are UTC days; a span within one day names it once.
[[nodiscard]] std::string PlotCaption(const std::vector<PlotSeries>& series, PlotTime from,
                                      PlotTime to);
[[nodiscard]] std::string PlotCaption(const PlotPairs& pairs, PlotTime from, PlotTime to);

// The most series one time axis carries.
inline constexpr std::size_t kMostSeries = 4;

// The colour of series i (of kMostSeries): dark enough for white paper and told apart also
// with red-green colour blindness.
[[nodiscard]] Rgb SeriesColour(std::size_t i);

// The colour of a point a share of the way (0 to 1) from the oldest time to the newest.
[[nodiscard]] Rgb TimeColour(double share);

// One value axis of a drawing: the pixel rows it spans and the values at its ends.
struct ValueAxis {
    double top = 0, bottom = 0;  // pixel rows
    double low = 0, high = 0;    // values at bottom and top

    [[nodiscard]] double yOf(double value) const;
    [[nodiscard]] double valueAt(double y) const;
};

// The placement a drawing of series used, for turning a mouse position back into a time.
// Series that share a unit share a panel; panels are stacked from top to bottom.
struct HistoryFrame {
    double left = 0, right = 0;  // the plot area's pixel columns, the same in every panel
    PlotTime from = 0, to = 0;   // times at its left and right edges
    std::vector<ValueAxis> panels;
    std::vector<std::size_t> panelOf;              // per series, its panel
    std::vector<std::vector<PlotColumn>> columns;  // per series, what was drawn by pixel column
    std::vector<std::size_t> valueCounts;          // per series, its values in the span, hidden too
    // Where each series' legend entry stands, swatch and name, for a click on it.
    struct LegendBox {
        std::size_t series = 0;
        double left = 0, top = 0, right = 0, bottom = 0;
    };
    std::vector<LegendBox> legend;

    // The pixel column of time t, and the time at pixel column x.
    [[nodiscard]] double xOf(PlotTime t) const;
    [[nodiscard]] PlotTime timeAt(double x) const;
    // The top of the first panel and the bottom of the last: where the plot area starts
    // and ends.
    [[nodiscard]] double top() const;
    [[nodiscard]] double bottom() const;
    // The times pixel column x of the plot area (from its left edge) covers, both ends
    // inclusive: those of the cells of time that go into it.
    [[nodiscard]] PlotSpan columnSpan(int x) const;
};

// Per series, the column drawn nearest the picture's pixel column x, when no farther than
// reachPx; nullptr for a series without one (hidden ones have none).
[[nodiscard]] std::vector<const PlotColumn*> ColumnsNear(const HistoryFrame& frame, double x,
                                                         double reachPx);

// What a crosshair reads of a series' column: "Battery Voltage: 8.2 V", with the lowest and
// the highest value where the column holds several that differ: "Battery Voltage: 8.2 V
// (8.0 to 8.4)". The value is the column's mean, as the line is drawn through it.
[[nodiscard]] std::string ReadingText(const PlotSeries& series, const PlotColumn& column);

// The values a plot of pairs shows: x's from xLow to xHigh, y's from yLow to yHigh.
struct PairsWindow {
    double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;

    friend bool operator==(const PairsWindow& a, const PairsWindow& b) {
        return a.xLow == b.xLow && a.xHigh == b.xHigh && a.yLow == b.yLow && a.yHigh == b.yHigh;
    }
    friend bool operator!=(const PairsWindow& a, const PairsWindow& b) { return !(a == b); }
};

// Per series, its values in [from, to] thinned to `columns` pixel columns as ThinToColumns
// thins points: for series whose values are read as they are drawn rather than held.
using ColumnSource =
    std::function<std::vector<std::vector<PlotColumn>>(PlotTime from, PlotTime to, int columns)>;

struct HistoryPlotRequest {
    PlotTime from = 0;  // the time range shown, both ends inclusive
    PlotTime to = 0;
    int widthPx = 0;
    int heightPx = 0;
    double scale = 1;  // device pixels per logical pixel: fonts, margins and pens grow with it
    std::string_view emptyText = "No values in this range.";  // said where there is nothing
    // A panel for each series, or one for each unit, shared by its series.
    bool panelPerSeries = false;
    // Pairs: the values shown; none shows every pair with a little room around.
    std::optional<PairsWindow> pairsWindow = std::nullopt;
    // Series: where their columns come from; none thins their points.
    ColumnSource columnSource = nullptr;
};

// Clears the surface and draws the caption, then a panel for each unit of the series, or
// for each series as request asks (up to kMostSeries; more are left out), each with its value axis,
// its grid and a legend line above it naming its series in their colours, and the one time axis
// below the last. A series' points in range are drawn per pixel column: a light stroke from the
// lowest to the highest value and a line through the columns' means. A series with limits has
// them drawn in its panel, whose scale reaches to them (LimitDrawing.h). A panel with no points
// says emptyText in its middle.
HistoryFrame DrawHistoryPlot(DrawingSurface& surface, const HistoryPlotRequest& request,
                             const std::vector<PlotSeries>& series);

// The placement a drawing of pairs used.
struct PairsFrame {
    double left = 0, right = 0;  // pixel columns of the plot area
    double xLow = 0, xHigh = 0;  // x values at its left and right edges
    ValueAxis y;

    [[nodiscard]] double xOf(double value) const;
    [[nodiscard]] double valueAtX(double x) const;
    // The values shown.
    [[nodiscard]] PairsWindow window() const { return {xLow, xHigh, y.low, y.high}; }
};

// The index of the pair drawn nearest to pixel (x, y), when no farther than reachPx; -1
// when there is none.
[[nodiscard]] long NearestPair(const PairsFrame& frame, const std::vector<PairValue>& pairs,
                               double x, double y, double reachPx);

// Clears the surface and draws the caption, a scatter of the pairs with named axes, each
// pair a dot coloured by its time from the oldest to the newest, and a colour key naming
// the first and the last date ("2026-03-01 05:00" when both are on one day). With no pairs
// it says emptyText in the middle. With a window asked, its values alone are shown: pairs
// outside it are left out.
PairsFrame DrawPairsPlot(DrawingSurface& surface, const HistoryPlotRequest& request,
                         const PlotPairs& pairs);

}  // namespace kestrova
