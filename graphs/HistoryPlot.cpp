#include "graphs/HistoryPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrova {

namespace {

constexpr Rgb kGrid{220, 220, 220};
constexpr Rgb kBand{255, 185, 185};
constexpr double kLabelFontPt = 9.0;
constexpr double kTitleFontPt = 11.0;
// The surfaces use a fixed-pitch font at 96 dots per inch; a character is about 0.6 em.
constexpr double kCharWidthPerPt = 0.6 * 96.0 / 72.0;
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Ticks every `step` units from the first whole unit at or after from.
enum class Unit { Day, Month, Year };

std::vector<TimeTick> ticksOf(Unit unit, int step, PlotTime from, PlotTime to) {
    std::vector<TimeTick> ticks;
    const std::tm start = UtcParts(from);
    char label[32];
    if (unit == Unit::Day) {
        // Days counted from the epoch, so a step of 7 or 14 keeps its weekday.
        PlotTime day = (from + kSecondsPerDay - 1) / kSecondsPerDay;
        if (from < 0 && from % kSecondsPerDay != 0) day = from / kSecondsPerDay;
        day = (day + step - 1) / step * step;
        for (PlotTime t = day * kSecondsPerDay; t <= to; t += step * kSecondsPerDay) {
            const std::tm parts = UtcParts(t);
            std::snprintf(label, sizeof label, "%d %s", parts.tm_mday, kMonths[parts.tm_mon]);
            ticks.push_back({t, label});
        }
    } else if (unit == Unit::Month) {
        int month = start.tm_year * 12 + start.tm_mon;  // months since 1900
        if (UtcDayStart(1900 + month / 12, month % 12, 1) < from) ++month;
        month = (month + step - 1) / step * step;
        for (;; month += step) {
            const PlotTime t = UtcDayStart(1900 + month / 12, month % 12, 1);
            if (t > to) break;
            std::snprintf(label, sizeof label, "%s %d", kMonths[month % 12], 1900 + month / 12);
            ticks.push_back({t, label});
        }
    } else {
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

std::string valueLabel(double value, int decimals) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", decimals, value == 0 ? 0.0 : value);
    return text;
}

}  // namespace

PlotSpan SpanOf(std::optional<PlotTime> from, std::optional<PlotTime> to,
                const std::vector<TimeValue>& points, PlotTime now) {
    if (!from && !to && points.empty()) return {now - kRecentDays * kSecondsPerDay, now};
    PlotSpan span;
    span.from = from             ? *from
                : points.empty() ? *to - kRecentDays * kSecondsPerDay
                                 : points.front().time;
    span.to = to ? *to : points.empty() ? *from + kRecentDays * kSecondsPerDay : points.back().time;
    if (span.to <= span.from) {
        span.from -= kSecondsPerDay;
        span.to += kSecondsPerDay;
    }
    return span;
}

std::vector<PlotColumn> ThinToColumns(const std::vector<TimeValue>& points, PlotTime from,
                                      PlotTime to, int columns) {
    std::vector<PlotColumn> result;
    if (columns <= 0 || to < from) return result;
    const auto begin = std::lower_bound(points.begin(), points.end(), from,
                                        [](const TimeValue& p, PlotTime t) { return p.time < t; });
    const double span = static_cast<double>(to - from) + 1.0;
    for (auto it = begin; it != points.end() && it->time <= to; ++it) {
        const auto index = static_cast<std::size_t>(it - points.begin());
        const int x = static_cast<int>(static_cast<double>(it->time - from) * columns / span);
        if (result.empty() || result.back().x != x) {
            result.push_back({x, it->value, it->value, it->value, it->value, index, index, index,
                              index, it->value, 1});
            continue;
        }
        PlotColumn& column = result.back();
        column.sum += it->value;
        ++column.count;
        column.last = it->value;
        column.lastIndex = index;
        if (it->value < column.low) {
            column.low = it->value;
            column.lowIndex = index;
        }
        if (it->value > column.high) {
            column.high = it->value;
            column.highIndex = index;
        }
    }
    return result;
}

std::vector<TimeTick> TimeTicks(PlotTime from, PlotTime to, int maxTicks) {
    struct Choice {
        Unit unit;
        int step;
    };
    static constexpr Choice kChoices[] = {
        {Unit::Day, 1},   {Unit::Day, 2},   {Unit::Day, 7},   {Unit::Day, 14},  {Unit::Month, 1},
        {Unit::Month, 2}, {Unit::Month, 3}, {Unit::Month, 6}, {Unit::Year, 1},  {Unit::Year, 2},
        {Unit::Year, 5},  {Unit::Year, 10}, {Unit::Year, 20}, {Unit::Year, 50}, {Unit::Year, 100},
    };
    for (const Choice& choice : kChoices) {
        // A rough count first, so that a long range never lists every day.
        const double unitDays = choice.unit == Unit::Day     ? 1
                                : choice.unit == Unit::Month ? 30.4
                                                             : 365.25;
        if (static_cast<double>(to - from) / kSecondsPerDay / (unitDays * choice.step) >
            maxTicks + 1)
            continue;
        std::vector<TimeTick> ticks = ticksOf(choice.unit, choice.step, from, to);
        if (static_cast<int>(ticks.size()) <= std::max(1, maxTicks)) return ticks;
    }
    return {};
}

ValueTicks NiceTicks(double low, double high, int maxTicks) {
    ValueTicks ticks;
    if (!(high > low) || maxTicks < 2) return ticks;
    const double rough = (high - low) / (maxTicks - 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (std::floor(high / step + 1e-9) - std::ceil(low / step - 1e-9) + 1 <= maxTicks) break;
    }
    ticks.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    for (double v = std::ceil(low / step - 1e-9) * step; v <= high + step * 1e-9; v += step) {
        ticks.values.push_back(std::round(v / step) * step);
    }
    return ticks;
}

double HistoryFrame::xOf(PlotTime t) const {
    return left +
           static_cast<double>(t - from) * (right - left) / (static_cast<double>(to - from) + 1.0);
}

PlotTime HistoryFrame::timeAt(double x) const {
    return from + static_cast<PlotTime>((x - left) * (static_cast<double>(to - from) + 1.0) /
                                        (right - left));
}

double HistoryFrame::yOf(double value) const {
    return bottom - (value - low) * (bottom - top) / (high - low);
}

HistoryFrame DrawHistoryPlot(DrawingSurface& surface, const HistoryPlotRequest& request,
                             const std::vector<TimeValue>& points) {
    const double s = request.scale;
    const double charWidth = kCharWidthPerPt * kLabelFontPt * s;
    const double lineHeight = kLabelFontPt * 96.0 / 72.0 * 1.3 * s;

    HistoryFrame frame;
    frame.from = request.from;
    frame.to = std::max(request.to, request.from);
    frame.left = std::round(charWidth * 9 + 8 * s);
    frame.right = request.widthPx - std::round(24 * s);
    frame.top = std::round(lineHeight * 2.2);
    frame.bottom = request.heightPx - std::round(lineHeight * 1.8);
    if (frame.right <= frame.left + 10 || frame.bottom <= frame.top + 10) return frame;

    const int columnCount = static_cast<int>(frame.right - frame.left);
    frame.columns = ThinToColumns(points, frame.from, frame.to, columnCount);
    double low = 0;
    double high = 0;
    if (!frame.columns.empty()) {
        low = frame.columns.front().low;
        high = frame.columns.front().high;
        for (const PlotColumn& column : frame.columns) {
            low = std::min(low, column.low);
            high = std::max(high, column.high);
        }
    }
    // A flat line stands in the middle; otherwise a little room above and below.
    const double pad = high > low ? (high - low) * 0.06 : std::max(1.0, std::fabs(high) * 0.05);
    frame.low = low - pad;
    frame.high = high + pad;

    surface.setScale(0, 0, request.widthPx, request.heightPx);
    surface.clear();
    surface.setPenWidth(1);
    surface.setFontBold(false);
    surface.setFontSize(kLabelFontPt * s);

    // Title with the unit.
    surface.setForeground(kBlack);
    surface.setFontBold(true);
    surface.setFontSize(kTitleFontPt * s);
    surface.setTextPosition(frame.left, lineHeight * 0.5);
    surface.printText(std::string(request.title) + " [" + std::string(request.unit) + "]");
    surface.setFontBold(false);
    surface.setFontSize(kLabelFontPt * s);

    // Value axis: grid lines and labels right-aligned against the plot area.
    const int maxValueTicks =
        std::max(2, static_cast<int>((frame.bottom - frame.top) / (lineHeight * 2)));
    const ValueTicks valueTicks = NiceTicks(frame.low, frame.high, maxValueTicks);
    for (const double value : valueTicks.values) {
        const double y = frame.yOf(value);
        surface.setForeground(kGrid);
        surface.drawLine(frame.left, y, frame.right, y);
        surface.setForeground(kBlack);
        surface.drawLine(frame.left - 4 * s, y, frame.left, y);
        const std::string label = valueLabel(value, valueTicks.decimals);
        surface.setTextPosition(frame.left - 7 * s - charWidth * static_cast<double>(label.size()),
                                y - lineHeight * 0.4);
        surface.printText(label);
    }

    // Time axis: ticks at whole days, months or years, labels centred under them.
    const int maxTimeTicks =
        std::max(1, static_cast<int>((frame.right - frame.left) / (charWidth * 11)));
    for (const TimeTick& tick : TimeTicks(frame.from, frame.to, maxTimeTicks)) {
        const double x = frame.xOf(tick.time);
        surface.setForeground(kGrid);
        surface.drawLine(x, frame.top, x, frame.bottom);
        surface.setForeground(kBlack);
        surface.drawLine(x, frame.bottom, x, frame.bottom + 4 * s);
        surface.setTextPosition(x - charWidth * static_cast<double>(tick.label.size()) / 2,
                                frame.bottom + 6 * s);
        surface.printText(tick.label);
    }

    // The frame of the plot area.
    surface.setForeground(kBlack);
    surface.drawLine(frame.left, frame.top, frame.left, frame.bottom);
    surface.drawLine(frame.left, frame.bottom, frame.right, frame.bottom);

    if (frame.columns.empty()) {
        const std::string_view none = "No values in this range.";
        surface.setTextPosition(
            (frame.left + frame.right - charWidth * static_cast<double>(none.size())) / 2,
            (frame.top + frame.bottom) / 2);
        surface.printText(none);
        return frame;
    }

    // The points: per column a light stroke from its lowest to its highest value, so that
    // no spike is lost, and over them a line through the columns' means, which shows the
    // trend. Few columns get a dot each.
    const bool dots = frame.columns.size() * 6 < static_cast<std::size_t>(columnCount);
    const auto xOfColumn = [&](const PlotColumn& column) { return frame.left + column.x + 0.5; };
    surface.setForeground(kBand);
    surface.setPenWidth(std::max(1, static_cast<int>(std::lround(s))));
    for (const PlotColumn& column : frame.columns) {
        if (column.high > column.low) {
            surface.drawLine(xOfColumn(column), frame.yOf(column.low), xOfColumn(column),
                             frame.yOf(column.high));
        }
    }
    surface.setForeground(kLightRed);
    surface.setPenWidth(std::max(1, static_cast<int>(std::lround(1.5 * s))));
    const PlotColumn* previous = nullptr;
    for (const PlotColumn& column : frame.columns) {
        if (previous != nullptr) {
            surface.drawLine(xOfColumn(*previous), frame.yOf(previous->mean()), xOfColumn(column),
                             frame.yOf(column.mean()));
        }
        if (dots) surface.drawCircle(xOfColumn(column), frame.yOf(column.mean()), 2.5 * s);
        previous = &column;
    }
    return frame;
}

}  // namespace kestrova
