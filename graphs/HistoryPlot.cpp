/*
 * Draws the history plot of a few time series on a DrawingSurface, with its helpers: the span
 * shown, thinning of points to one column per pixel, time and value ticks, captions, colours and
 * the maps between pixels and times or values. DrawHistoryPlot sizes the caption, legends and
 * panels and thins each series, or takes columns from request.columnSource. For each panel it then
 * draws the legend, limit zones, value axis, grid, bands, mean lines and limit marks, and it ends
 * with the shared time axis. The returned HistoryFrame keeps the geometry, columns, panel of each
 * series and legend boxes, which xOf, timeAt, columnSpan and ColumnsNear read afterwards.
 */
#include "graphs/HistoryPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "graphs/LimitDrawing.h"
#include "graphs/PlotParts.h"
#include "graphs/TimeCells.h"

namespace kestrova {

namespace {

// Indexed by tm_mon, which is 0 for January, and by month % 12 of a month count.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Ticks every `step` units from the first whole unit at or after from.
enum class Unit { Minute, Day, Month, Year };

// Lists every tick of one unit and step from from to to inclusive, each with its label; the caller
// decides whether the count fits.
std::vector<TimeTick> ticksOf(Unit unit, int step, PlotTime from, PlotTime to) {
    std::vector<TimeTick> ticks;
    const std::tm start = UtcParts(from);
    char label[32];
    if (unit == Unit::Minute) {
        // A whole day is a whole number of steps, so ticks fall on midnight, which is
        // labelled with its day.
        const PlotTime stepSeconds = step * 60;
        // From 700 s with a 10-minute step, 700/600*600 = 600 lies before from, so the next line
        // moves the first tick to 1200, which is labelled "00:20".
        PlotTime first = from / stepSeconds * stepSeconds;
        if (first < from) first += stepSeconds;
        for (PlotTime t = first; t <= to; t += stepSeconds) {
            const std::tm parts = UtcParts(t);
            // A tick at midnight is labelled with its day of month and month name, and any other
            // tick with hour and minute.
            if (t % kSecondsPerDay == 0) {
                std::snprintf(label, sizeof label, "%d %s", parts.tm_mday, kMonths[parts.tm_mon]);
            } else {
                std::snprintf(label, sizeof label, "%02d:%02d", parts.tm_hour, parts.tm_min);
            }
            ticks.push_back({t, label});
        }
    } else if (unit == Unit::Day) {
        // Days counted from the epoch, so a step of 7 or 14 keeps its weekday.
        PlotTime day = (from + kSecondsPerDay - 1) / kSecondsPerDay;
        // The ceiling division above suits only a from that is not negative: from = -86500 gives
        // -101/86400 = 0, yet the next day start is day -1, which truncating division gives.
        if (from < 0 && from % kSecondsPerDay != 0) day = from / kSecondsPerDay;
        // Rounds the day up to a multiple of step counted from the epoch, so day 10 with a step of
        // 7 becomes day 14.
        day = (day + step - 1) / step * step;
        for (PlotTime t = day * kSecondsPerDay; t <= to; t += step * kSecondsPerDay) {
            const std::tm parts = UtcParts(t);
            std::snprintf(label, sizeof label, "%d %s", parts.tm_mday, kMonths[parts.tm_mon]);
            ticks.push_back({t, label});
        }
    } else if (unit == Unit::Month) {
        // month / 12 and month % 12 recover tm_year and tm_mon, so whole months can be counted and
        // rounded as one integer.
        int month = start.tm_year * 12 + start.tm_mon;  // months since 1900
        // When from lies after the first of its month, ticks begin with the next month.
        if (UtcDayStart(1900 + month / 12, month % 12, 1) < from) ++month;
        // A multiple of step in this count is also a multiple in tm_mon, because 12 divides by 1,
        // 2, 3 and 6; a 3-month step therefore lands on January, April, July and October.
        month = (month + step - 1) / step * step;
        // The loop ends at the first month start after to.
        for (;; month += step) {
            const PlotTime t = UtcDayStart(1900 + month / 12, month % 12, 1);
            if (t > to) break;
            std::snprintf(label, sizeof label, "%s %d", kMonths[month % 12], 1900 + month / 12);
            ticks.push_back({t, label});
        }
    } else {
        // Years work the same way: the first New Year at or after from, rounded up to a multiple
        // of step, so a 10-year step gives years ending in 0.
        int year = 1900 + start.tm_year;
        if (UtcDayStart(year, 0, 1) < from) ++year;
        year = (year + step - 1) / step * step;
        for (;; year += step) {
            const PlotTime t = UtcDayStart(year, 0, 1);
            if (t > to) break;
            std::snprintf(label, sizeof label, "%d", year);
            ticks.push_back({t, label});
        }
    }
    return ticks;
}

// The longest span whose ticks may fall between midnights.
constexpr PlotTime kHoursDays = 7;

// Over a span that crosses into another year, the first day label of each year carries it
// ("1 Jan 2027"), so that no day reads as being in the wrong year.
void nameYears(std::vector<TimeTick>& ticks, PlotTime from, PlotTime to) {
    // Within one year no label needs the year.
    if (UtcParts(from).tm_year == UtcParts(to).tm_year) return;
    int named = -1;
    for (TimeTick& tick : ticks) {
        // Ticks between midnights show a time of day and stay unchanged.
        if (tick.time % kSecondsPerDay != 0) continue;
        const int year = UtcParts(tick.time).tm_year;
        if (year == named) continue;
        named = year;
        tick.label += " " + std::to_string(1900 + year);
    }
}

}  // namespace

// With neither end and no points, the span is the last kRecentDays up to now. Otherwise a missing
// end comes from the first or last point, so points must be sorted by time, or, with no points,
// lies kRecentDays from the end that is given.
PlotSpan SpanOf(std::optional<PlotTime> from, std::optional<PlotTime> to,
                const std::vector<TimeValue>& points, PlotTime now) {
    if (!from && !to && points.empty()) return {now - kRecentDays * kSecondsPerDay, now};
    PlotSpan span;
    span.from = from             ? *from
                : points.empty() ? *to - kRecentDays * kSecondsPerDay
                                 : points.front().time;
    span.to = to ? *to : points.empty() ? *from + kRecentDays * kSecondsPerDay : points.back().time;
    // A single point gives from equal to to; it is widened to one day on each side so the scale
    // has width.
    if (span.to <= span.from) {
        span.from -= kSecondsPerDay;
        span.to += kSecondsPerDay;
    }
    return span;
}

// The span counts to inclusively (+1), so t = to never reaches columns: from 0, to 99 and 10
// columns put t = 99 at 99*10/100 = 9.9, that is column 9.
int ColumnOf(PlotTime t, PlotTime from, PlotTime to, int columns) {
    const double span = static_cast<double>(to - from) + 1.0;
    return static_cast<int>(static_cast<double>(t - from) * columns / span);
}

// Points must be sorted by time: lower_bound finds the first one at or after from, and the loop
// stops past to. Each point goes into a cell of CellLevel's size through CellMerger, which hands
// each cell to ColumnPlacer; finish passes on the last open cell before take.
std::vector<PlotColumn> ThinToColumns(const std::vector<TimeValue>& points, PlotTime from,
                                      PlotTime to, int columns) {
    // Without columns, or with a reversed span, there is nothing to place.
    if (columns <= 0 || to < from) return {};
    const int level = CellLevel(from, to, columns);
    ColumnPlacer placer(from, to, columns, level);
    CellMerger cells(0, level, [&placer](const TimeCell& cell) { placer.add(cell); });
    const auto begin = std::lower_bound(points.begin(), points.end(), from,
                                        [](const TimeValue& p, PlotTime t) { return p.time < t; });
    for (auto it = begin; it != points.end() && it->time <= to; ++it)
        cells.add(it->time, it->value);
    cells.finish();
    return placer.take();
}

// Tries the choices from finest to coarsest and returns the first whose tick count fits maxTicks,
// counting at least one; when none fits there are no ticks.
std::vector<TimeTick> TimeTicks(PlotTime from, PlotTime to, int maxTicks) {
    struct Choice {
        Unit unit;
        int step;
    };
    static constexpr Choice kChoices[] = {
        {Unit::Minute, 10},  {Unit::Minute, 15},  {Unit::Minute, 30},  {Unit::Minute, 60},
        {Unit::Minute, 120}, {Unit::Minute, 180}, {Unit::Minute, 360}, {Unit::Minute, 720},
        {Unit::Day, 1},      {Unit::Day, 2},      {Unit::Day, 7},      {Unit::Day, 14},
        {Unit::Month, 1},    {Unit::Month, 2},    {Unit::Month, 3},    {Unit::Month, 6},
        {Unit::Year, 1},     {Unit::Year, 2},     {Unit::Year, 5},     {Unit::Year, 10},
        {Unit::Year, 20},    {Unit::Year, 50},    {Unit::Year, 100},
    };
    for (const Choice& choice : kChoices) {
        // Times of day only where days alone say too little: over a week at most.
        if (choice.unit == Unit::Minute && to - from > kHoursDays * kSecondsPerDay) continue;
        // A rough count first, so that a long range never lists every day.
        const double unitDays = choice.unit == Unit::Minute  ? 1.0 / 1440
                                : choice.unit == Unit::Day   ? 1
                                : choice.unit == Unit::Month ? 30.4
                                                             : 365.25;
        // 30 days at a 1-day step is about 30 ticks, so with maxTicks 10 (limit 11) this choice is
        // skipped without listing its ticks.
        if (static_cast<double>(to - from) / kSecondsPerDay / (unitDays * choice.step) >
            maxTicks + 1)
            continue;
        std::vector<TimeTick> ticks = ticksOf(choice.unit, choice.step, from, to);
        // The exact count decides, because the rough estimate ignores where the ends fall between
        // ticks.
        if (static_cast<int>(ticks.size()) > std::max(1, maxTicks)) continue;
        // Only minute and day labels lack the year; month and year labels already carry it.
        if (choice.unit == Unit::Minute || choice.unit == Unit::Day) nameYears(ticks, from, to);
        return ticks;
    }
    return {};
}

// Picks a step of 1, 2, 5 or 10 times a power of ten. For low 0, high 37 and maxTicks 5, rough is
// 9.25 and power is 1; steps 1, 2 and 5 count 38, 19 and 8 ticks, so step 10 gives 0, 10, 20 and
// 30.
ValueTicks NiceTicks(double low, double high, int maxTicks) {
    ValueTicks ticks;
    // A reversed or empty range, a NaN, or room for fewer than two ticks gives no ticks.
    if (!(high > low) || maxTicks < 2) return ticks;
    const double rough = (high - low) / (maxTicks - 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    const auto count = [low, high](double s) {
        // The 1e-9 slack keeps an end that is a multiple of s only up to floating error, such as
        // 0.3 at a step of 0.1, inside the count.
        return std::floor(high / s + 1e-9) - std::ceil(low / s - 1e-9) + 1;
    };
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (count(step) <= maxTicks) break;
    }
    // One or two ticks say little of the scale: where three fit, a finer step of 1, 2 or 5
    // gives them.
    while (maxTicks >= 3 && count(step) < 3) {
        // mantissa is the step's leading digit, so the step walks down the 1-2-5 sequence: 5
        // becomes 2 (×0.4), 2 becomes 1 and 1 becomes 0.5 (×0.5).
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        step *= mantissa > 4 ? 0.4 : 0.5;
    }
    // The digits after the point that the step needs: 0.2 gives 1, 0.05 gives 2 and 10 gives 0.
    ticks.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    for (double v = std::ceil(low / step - 1e-9) * step; v <= high + step * 1e-9; v += step) {
        // Each value is rebuilt as a whole multiple of step, so repeated addition leaves no stray
        // digits such as 0.30000000000000004.
        ticks.values.push_back(std::round(v / step) * step);
    }
    return ticks;
}

// Only the earliest first time and the latest last time over the non-empty series matter, so they
// go to SpanOf as a two-point list; with no points anywhere, SpanOf gets an empty list.
PlotSpan SeriesSpan(std::optional<PlotTime> from, std::optional<PlotTime> to,
                    const std::vector<PlotSeries>& series, PlotTime now) {
    std::vector<TimeValue> ends;
    for (const PlotSeries& one : series) {
        if (one.points.empty()) continue;
        const PlotTime first = one.points.front().time;
        const PlotTime last = one.points.back().time;
        if (ends.empty()) {
            ends = {{first, 0}, {last, 0}};
            continue;
        }
        ends.front().time = std::min(ends.front().time, first);
        ends.back().time = std::max(ends.back().time, last);
    }
    return SpanOf(from, to, ends, now);
}

namespace {

// One day text when both ends give the same one, otherwise "first to last".
std::string datesText(PlotTime from, PlotTime to) {
    const std::string first = plot::DayText(from);
    const std::string last = plot::DayText(to);
    return first == last ? first : first + " to " + last;
}

std::string nameWithUnit(const std::string& name, const std::string& unit) {
    return name + " [" + unit + "]";
}

}  // namespace

// Without series the caption holds only the prefix and the dates.
std::string PlotCaption(const std::vector<PlotSeries>& series, PlotTime from, PlotTime to) {
    std::string caption = "KS-41 — ";
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (i > 0) caption += ", ";
        caption += nameWithUnit(series[i].name, series[i].unit);
    }
    if (!series.empty()) caption += " — ";
    return caption + datesText(from, to);
}

std::string PlotCaption(const PlotPairs& pairs, PlotTime from, PlotTime to) {
    return "KS-41 — " + nameWithUnit(pairs.yName, pairs.yUnit) + " against " +
           nameWithUnit(pairs.xName, pairs.xUnit) + " — " + datesText(from, to);
}

// The index wraps round the table, so series further on repeat the colours from the start.
Rgb SeriesColour(std::size_t i) {
    // Blue, vermillion, bluish green and reddish purple of the Okabe-Ito set: the ones of
    // its eight that stay dark enough on white.
    static constexpr Rgb kColours[kMostSeries] = {
        {0, 114, 178}, {213, 94, 0}, {0, 158, 115}, {204, 121, 167}};
    return kColours[i % kMostSeries];
}

// share is clamped to 0..1 and spread over the four gaps between the five stops, then mixed
// linearly per channel: 0.5 gives at = 2.0, i = 2 and f = 0, the third stop exactly.
Rgb TimeColour(double share) {
    // Stops along viridis, which reads in order for every kind of colour vision; its last
    // yellow is left out, as it fades on white.
    static constexpr Rgb kStops[] = {
        {68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {170, 220, 50}};
    constexpr int kLast = static_cast<int>(std::size(kStops)) - 1;
    const double at = std::clamp(share, 0.0, 1.0) * kLast;
    // For share 1, at is 4; capping i at 3 with f = 1 keeps i + 1 inside the table and gives the
    // last stop.
    const int i = std::min(kLast - 1, static_cast<int>(at));
    const double f = at - i;
    const auto mix = [f](std::uint8_t a, std::uint8_t b) {
        // a and b are promoted to int, so a falling channel gives a negative difference and does
        // not wrap.
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * f));
    };
    const Rgb a = kStops[i];
    const Rgb b = kStops[i + 1];
    return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)};
}

// low maps to bottom and high to top, and high must differ from low: with low 0, high 100, top 10
// and bottom 210, the value 25 gives 210 - 25*200/100 = 160.
double ValueAxis::yOf(double value) const {
    return bottom - (value - low) * (bottom - top) / (high - low);
}

// The inverse of yOf.
double ValueAxis::valueAt(double y) const {
    return low + (bottom - y) * (high - low) / (bottom - top);
}

// Uses the same inclusive span as ColumnOf, so t = to lands just short of right.
double HistoryFrame::xOf(PlotTime t) const {
    return left +
           static_cast<double>(t - from) * (right - left) / (static_cast<double>(to - from) + 1.0);
}

// The inverse of xOf, truncated toward zero to whole seconds.
PlotTime HistoryFrame::timeAt(double x) const {
    return from + static_cast<PlotTime>((x - left) * (static_cast<double>(to - from) + 1.0) /
                                        (right - left));
}

// Both edges are 0 when no panel was set up, as after the early return for a picture that is too
// small.
double HistoryFrame::top() const {
    return panels.empty() ? 0 : panels.front().top;
}

double HistoryFrame::bottom() const {
    return panels.empty() ? 0 : panels.back().bottom;
}

// The first and last second of the cells that column x holds, following how ThinToColumns places
// whole cells.
PlotSpan HistoryFrame::columnSpan(int x) const {
    const double span = static_cast<double>(to - from) + 1.0;
    const double width = right - left;
    // The level ThinToColumns gets for max(1, width) columns, which is the count DrawHistoryPlot
    // thins to.
    const int level = CellLevel(from, to, std::max(1, static_cast<int>(width)));
    // The first time of the first cell whose first second falls in column x, as
    // ThinToColumns places cells; the cell begun before from goes into the first column.
    const auto firstOf = [&](int column) {
        if (column <= 0) return from;
        // The first second whose ColumnOf is column.
        const PlotTime first = from + static_cast<PlotTime>(std::ceil(column * span / width));
        // The start of the cell after the one holding first - 1, which is the first cell start at
        // or after first, capped at to + 1 so that the last column ends at to.
        return std::min(CellStart(CellIndex(first - 1, level) + 1, level), to + 1);
    };
    // Column x ends one second before column x + 1 begins.
    return {firstOf(x), firstOf(x + 1) - 1};
}

// For each series, the column nearest x within reachPx, or nullptr.
std::vector<const PlotColumn*> ColumnsNear(const HistoryFrame& frame, double x, double reachPx) {
    std::vector<const PlotColumn*> near;
    const double at = x - frame.left - 0.5;  // columns are drawn through their middles
    for (const std::vector<PlotColumn>& columns : frame.columns) {
        const auto after = std::lower_bound(
            columns.begin(), columns.end(), at,
            [](const PlotColumn& column, double wanted) { return column.x < wanted; });
        const PlotColumn* best = nullptr;
        double bestDistance = reachPx;
        // The column on the right is tried first; one on the left at an equal or smaller distance
        // replaces it.
        if (after != columns.end() && after->x - at <= bestDistance) {
            best = &*after;
            bestDistance = after->x - at;
        }
        if (after != columns.begin() && at - std::prev(after)->x <= bestDistance) {
            best = &*std::prev(after);
        }
        near.push_back(best);
    }
    // The result never has fewer entries than panelOf, so it can be indexed by series.
    near.resize(std::max(near.size(), frame.panelOf.size()), nullptr);
    return near;
}

// snprintf cuts any longer text at 159 characters.
std::string ReadingText(const PlotSeries& series, const PlotColumn& column) {
    char text[160];
    // The range is shown only when the column merges values that differ.
    if (column.count > 1 && column.high > column.low) {
        std::snprintf(text, sizeof text, "%s: %.1f %s (%.1f to %.1f)", series.name.c_str(),
                      column.mean(), series.unit.c_str(), column.low, column.high);
    } else {
        std::snprintf(text, sizeof text, "%s: %.1f %s", series.name.c_str(), column.mean(),
                      series.unit.c_str());
    }
    return text;
}

namespace {

// Where one legend entry stands within its panel's legend.
struct LegendEntry {
    std::size_t series = 0;
    double x = 0;  // of the swatch, from the plot area's left edge
    int line = 0;  // of the panel's legend
};

constexpr double kSwatchPx = 18;

// Places the legend entries of a panel's series in lines as wide as the plot area.
std::vector<LegendEntry> placeLegend(const std::vector<PlotSeries>& series,
                                     const std::vector<std::size_t>& members, double width,
                                     const plot::Metrics& m) {
    std::vector<LegendEntry> entries;
    double x = 0;
    int line = 0;
    for (const std::size_t i : members) {
        const double entryWidth = kSwatchPx * m.s + m.charWidth * 0.5 +
                                  m.textWidth(nameWithUnit(series[i].name, series[i].unit));
        // An entry that would pass the width starts a new line unless it is first on its line, so
        // an entry wider than the area still gets a line of its own.
        if (x > 0 && x + entryWidth > width) {
            x = 0;
            ++line;
        }
        entries.push_back({i, x, line});
        x += entryWidth + m.charWidth * 3;
    }
    return entries;
}

// A set colour index picks the SeriesColour entry; otherwise the series' position does.
Rgb colourOf(const std::vector<PlotSeries>& series, std::size_t i) {
    return SeriesColour(series[i].colour.value_or(i));
}

// A hidden series' entry is greyed: it says the series is there to be shown again.
void drawLegend(DrawingSurface& surface, const std::vector<PlotSeries>& series,
                const std::vector<LegendEntry>& entries, double left, double top,
                const plot::Metrics& m, std::vector<HistoryFrame::LegendBox>& boxes) {
    constexpr Rgb kHiddenGrey = {160, 160, 160};
    for (const LegendEntry& entry : entries) {
        const PlotSeries& one = series[entry.series];
        const double x = left + entry.x;
        const double y = top + entry.line * m.lineHeight;
        surface.setForeground(one.hidden ? kHiddenGrey : colourOf(series, entry.series));
        surface.setPenWidth(m.pen(one.hidden ? 1 : 3));
        surface.drawLine(x, y + m.lineHeight * 0.5, x + kSwatchPx * m.s, y + m.lineHeight * 0.5);
        surface.setForeground(one.hidden ? kHiddenGrey : kBlack);
        const double textX = x + kSwatchPx * m.s + m.charWidth * 0.5;
        surface.setTextPosition(textX, y + m.lineHeight * 0.1);
        const std::string name = nameWithUnit(one.name, one.unit);
        surface.printText(name);
        // Each box spans the swatch and the name and is one line high; boxes from all panels
        // collect in frame.legend in drawing order.
        boxes.push_back({entry.series, x, y, textX + m.textWidth(name), y + m.lineHeight});
    }
}

// The series of each panel: one each, or those of each unit in the order the units first
// come.
std::vector<std::vector<std::size_t>> panelsOf(const std::vector<PlotSeries>& series,
                                               bool perSeries) {
    // Units compare as exact strings, and a panel's first series stands for the whole panel.
    std::vector<std::vector<std::size_t>> panels;
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (perSeries) {
            panels.push_back({i});
            continue;
        }
        const auto same = std::find_if(panels.begin(), panels.end(), [&](const auto& panel) {
            return series[panel.front()].unit == series[i].unit;
        });
        if (same == panels.end()) {
            panels.push_back({i});
        } else {
            same->push_back(i);
        }
    }
    return panels;
}

// Per pixel column a light stroke from the lowest to the highest value, so that no spike
// is lost.
void drawBand(DrawingSurface& surface, const std::vector<PlotColumn>& columns,
              const ValueAxis& axis, double left, Rgb colour, const plot::Metrics& m) {
    // A column whose low equals its high gets no stroke; its mean line or dot shows it, and the
    // +0.5 puts the stroke through the pixel's middle.
    surface.setForeground(plot::Lighter(colour, 0.65));
    surface.setPenWidth(m.pen(1));
    for (const PlotColumn& column : columns) {
        if (column.high > column.low) {
            const double x = left + column.x + 0.5;
            surface.drawLine(x, axis.yOf(column.low), x, axis.yOf(column.high));
        }
    }
}

// A line through the columns' means, which shows the trend; few columns get a dot each.
void drawMeans(DrawingSurface& surface, const std::vector<PlotColumn>& columns,
               const ValueAxis& axis, double left, double width, Rgb colour,
               const plot::Metrics& m) {
    surface.setForeground(colour);
    surface.setPenWidth(m.pen(1.5));
    const PlotColumn* previous = nullptr;
    for (const PlotColumn& column : columns) {
        if (previous != nullptr) {
            surface.drawLine(left + previous->x + 0.5, axis.yOf(previous->mean()),
                             left + column.x + 0.5, axis.yOf(column.mean()));
        }
        previous = &column;
    }
    // Dots only when the columns average more than 6 pixels apart: 50 columns over 400 pixels (300
    // < 400) get them.
    if (static_cast<double>(columns.size()) * 6 < width) {
        for (const PlotColumn& column : columns) {
            plot::DrawDot(surface, left + column.x + 0.5, axis.yOf(column.mean()), m.pen(5),
                          colour);
        }
    }
}

}  // namespace

HistoryFrame DrawHistoryPlot(DrawingSurface& surface, const HistoryPlotRequest& request,
                             const std::vector<PlotSeries>& allSeries) {
    const plot::Metrics m(request.scale);
    // Series beyond the most a plot shows are left out; the usual plot takes no copy.
    std::vector<PlotSeries> firstSeries;
    // Only the first kMostSeries are drawn, so frame.columns, valueCounts and panelOf cover only
    // those.
    if (allSeries.size() > kMostSeries) {
        firstSeries.assign(allSeries.begin(), allSeries.begin() + kMostSeries);
    }
    const std::vector<PlotSeries>& series =
        allSeries.size() > kMostSeries ? firstSeries : allSeries;
    HistoryFrame frame;
    frame.from = request.from;
    // A to before from is raised to from, so the span is never reversed.
    frame.to = std::max(request.to, request.from);
    // Nine character widths plus 8 scaled pixels, rounded to a whole pixel, for the area left of
    // the plot.
    frame.left = std::round(m.charWidth * 9 + 8 * m.s);
    frame.right = request.widthPx - std::round(24 * m.s);
    const double width = frame.right - frame.left;
    // StartPicture returns the y just below the caption, where the first legend begins.
    const double captionBottom = plot::StartPicture(surface, request.widthPx, request.heightPx, m,
                                                    PlotCaption(series, frame.from, frame.to));

    std::vector<std::vector<std::size_t>> members = panelsOf(series, request.panelPerSeries);
    if (members.empty()) members.emplace_back();  // an empty panel to say there is nothing
    std::vector<std::vector<LegendEntry>> legends;
    int legendLines = 0;
    for (const auto& panel : members) {
        legends.push_back(placeLegend(series, panel, width, m));
        // A legend's line count is its last entry's line index plus one; an empty legend takes
        // none.
        legendLines += legends.back().empty() ? 0 : legends.back().back().line + 1;
    }
    // Below the caption: per panel its legend lines, a little room, the panel; more room
    // between a panel and the next one's legend, so that the legend reads with its own
    // panel; below the last panel the time labels.
    const double gap = std::round(m.lineHeight * 0.3);
    const double between = std::round(m.lineHeight * 0.6);
    const auto panels = static_cast<double>(members.size());
    // 1.8 line heights at the foot leave room for the time labels. Height 600, captionBottom 40,
    // two legend lines of 20 and two panels leave 600-40-40-12-12-36 = 460, so each panel is 230
    // high.
    const double panelsHeight = request.heightPx - captionBottom - legendLines * m.lineHeight -
                                panels * gap - (panels - 1) * between -
                                std::round(m.lineHeight * 1.8);
    const double panelHeight = std::floor(panelsHeight / static_cast<double>(members.size()));

    // The values are counted even where there is no room to draw them.
    const int columnCount = std::max(1, static_cast<int>(width));
    std::vector<std::vector<PlotColumn>> thinned;
    // A columnSource gives the lists of all series in one call; resize then fills missing lists
    // with empty ones and drops extra ones.
    if (request.columnSource) thinned = request.columnSource(frame.from, frame.to, columnCount);
    thinned.resize(series.size());
    frame.panelOf.resize(series.size());
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (!request.columnSource)
            thinned[i] = ThinToColumns(series[i].points, frame.from, frame.to, columnCount);
        std::size_t count = 0;
        for (const PlotColumn& column : thinned[i]) count += column.count;
        frame.valueCounts.push_back(count);
        // A hidden series keeps its value count but draws no columns, and its thinned list is
        // moved rather than copied.
        frame.columns.push_back(series[i].hidden ? std::vector<PlotColumn>()
                                                 : std::move(thinned[i]));
    }
    // Too small to draw: the frame still holds counts and columns, but no panels.
    if (width < 10 || panelHeight < 10) return frame;

    // About eleven character widths per time label.
    const int maxTimeTicks = std::max(1, static_cast<int>(width / (m.charWidth * 11)));
    const std::vector<TimeTick> timeTicks = TimeTicks(frame.from, frame.to, maxTimeTicks);
    double y = captionBottom;
    for (std::size_t p = 0; p < members.size(); ++p) {
        if (p > 0) y += between;
        drawLegend(surface, series, legends[p], frame.left, y, m, frame.legend);
        if (!legends[p].empty()) y += (legends[p].back().line + 1) * m.lineHeight;
        y += gap;

        bool any = false;
        double low = 0, high = 0;
        for (const std::size_t i : members[p]) {
            frame.panelOf[i] = p;
            for (const PlotColumn& column : frame.columns[i]) {
                // low and high span the lows and highs of every visible column; hidden series have
                // no columns and do not widen the scale.
                low = any ? std::min(low, column.low) : column.low;
                high = any ? std::max(high, column.high) : column.high;
                any = true;
            }
        }
        const auto limitsShown = [&](std::size_t i) {
            return any && !series[i].hidden && !series[i].limits.empty();
        };
        for (const std::size_t i : members[p]) {
            // Widening comes before PaddedAxis, so the padding is added around the limits as well.
            if (limitsShown(i))
                plot::WidenForLimits(series[i].limits, frame.from, frame.to, low, high);
        }
        const ValueAxis axis = plot::PaddedAxis(low, high, y, y + panelHeight);
        // Panels are pushed in drawing order, so frame.panels[p] belongs to panel p.
        frame.panels.push_back(axis);
        y += panelHeight;

        for (const std::size_t i : members[p]) {
            // The zones come first, so the grid, bands, lines and marks are drawn over them.
            if (limitsShown(i)) plot::DrawLimitZones(surface, frame, axis, series[i].limits, m);
        }
        // A panel without values has no scale to show.
        if (any) plot::DrawValueAxis(surface, axis, frame.left, frame.right, m);
        surface.setPenWidth(1);
        // The grid marks every time tick in every panel.
        surface.setForeground(plot::kGrid);
        for (const TimeTick& tick : timeTicks) {
            const double x = frame.xOf(tick.time);
            surface.drawLine(x, axis.top, x, axis.bottom);
        }
        surface.setForeground(kBlack);
        surface.drawLine(frame.left, axis.top, frame.left, axis.bottom);
        surface.drawLine(frame.left, axis.bottom, frame.right, axis.bottom);

        if (!any) {
            // A panel whose series are all hidden is empty by choice: it says nothing.
            const bool hidden =
                !members[p].empty() && std::all_of(members[p].begin(), members[p].end(),
                                                   [&](std::size_t i) { return series[i].hidden; });
            // A plot without series, or a panel whose visible series have no values in the span,
            // shows emptyText in its middle.
            if (!hidden) {
                plot::PrintCentred(surface, request.emptyText, (frame.left + frame.right) / 2,
                                   (axis.top + axis.bottom) / 2, m);
            }
            continue;
        }
        // Limit lines go below the data and limit marks above it, so the marks stay over the bands
        // and means.
        for (const std::size_t i : members[p]) {
            if (limitsShown(i)) plot::DrawLimitLines(surface, frame, axis, series[i].limits, m);
        }
        // Every band of the panel comes before any mean line, so no band covers another series'
        // line.
        for (const std::size_t i : members[p])
            drawBand(surface, frame.columns[i], axis, frame.left, colourOf(series, i), m);
        for (const std::size_t i : members[p])
            drawMeans(surface, frame.columns[i], axis, frame.left, width, colourOf(series, i), m);
        for (const std::size_t i : members[p]) {
            if (limitsShown(i)) {
                plot::DrawLimitMarks(surface, frame, axis, series[i].limits, m);
            }
        }
    }

    // The one time axis, below the last panel: ticks at whole days, months or years.
    surface.setPenWidth(1);
    surface.setForeground(kBlack);
    // The bottom of the last panel.
    const double axisBottom = frame.bottom();
    for (const TimeTick& tick : timeTicks) {
        const double x = frame.xOf(tick.time);
        surface.drawLine(x, axisBottom, x, axisBottom + 4 * m.s);
        // Centred under its tick, but never past the picture's edge.
        const double labelWidth = m.textWidth(tick.label);
        // At x 790 with a label 60 wide and a picture 800 wide, clamp(760, 0, 740) gives 740.
        surface.setTextPosition(std::clamp(x - labelWidth / 2, 0.0, request.widthPx - labelWidth),
                                axisBottom + 6 * m.s);
        surface.printText(tick.label);
    }
    return frame;
}

}  // namespace kestrova
