// The scatter of one channel against another, declared with the history plot.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "graphs/HistoryPlot.h"
#include "graphs/PlotParts.h"

namespace kestrova {

double PairsFrame::xOf(double value) const {
    return left + (value - xLow) * (right - left) / (xHigh - xLow);
}

double PairsFrame::valueAtX(double x) const {
    return xLow + (x - left) * (xHigh - xLow) / (right - left);
}

long NearestPair(const PairsFrame& frame, const std::vector<PairValue>& pairs, double x, double y,
                 double reachPx) {
    long best = -1;
    double bestDistance = reachPx;
    // Later pairs are drawn over earlier ones: of equal distances the one on top wins.
    // Pairs outside the values shown are not drawn.
    const PairsWindow shown = frame.window();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].x < shown.xLow || pairs[i].x > shown.xHigh || pairs[i].y < shown.yLow ||
            pairs[i].y > shown.yHigh)
            continue;
        const double distance = std::hypot(frame.xOf(pairs[i].x) - x, frame.y.yOf(pairs[i].y) - y);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = static_cast<long>(i);
        }
    }
    return best;
}

namespace {

constexpr double kKeyBarPx = 90;

// The share of the way from the first time to the last; all at one time counts as newest.
double timeShare(PlotTime time, PlotTime first, PlotTime last) {
    return last > first ? static_cast<double>(time - first) / static_cast<double>(last - first)
                        : 1.0;
}

double keyWidth(const std::string& first, const std::string& last, const plot::Metrics& m) {
    return m.textWidth(first) + m.textWidth(last) + (kKeyBarPx + 12) * m.s;
}

// "2026-03-01 [old-to-new colour bar] 2026-03-31", its right end at `right`.
void drawTimeKey(DrawingSurface& surface, const std::string& first, const std::string& last,
                 double right, double top, const plot::Metrics& m) {
    double x = right - keyWidth(first, last, m);
    surface.setForeground(kBlack);
    surface.setTextPosition(x, top + m.lineHeight * 0.1);
    surface.printText(first);
    x += m.textWidth(first) + 6 * m.s;
    surface.setPenWidth(1);
    const int bar = static_cast<int>(std::round(kKeyBarPx * m.s));
    for (int i = 0; i < bar; ++i) {
        surface.setForeground(TimeColour(static_cast<double>(i) / std::max(1, bar - 1)));
        surface.drawLine(x + i + 0.5, top + m.lineHeight * 0.2, x + i + 0.5,
                         top + m.lineHeight * 0.85);
    }
    surface.setForeground(kBlack);
    surface.setTextPosition(x + bar + 6 * m.s, top + m.lineHeight * 0.1);
    surface.printText(last);
}

// Draws x's ticks: grid lines, marks and labels centred below.
void drawXAxis(DrawingSurface& surface, const PairsFrame& frame, const plot::Metrics& m) {
    const int maxTicks =
        std::max(2, static_cast<int>((frame.right - frame.left) / (m.charWidth * 10)));
    const ValueTicks ticks = NiceTicks(frame.xLow, frame.xHigh, maxTicks);
    surface.setPenWidth(1);
    for (const double value : ticks.values) {
        const double x = frame.xOf(value);
        surface.setForeground(plot::kGrid);
        surface.drawLine(x, frame.y.top, x, frame.y.bottom);
        surface.setForeground(kBlack);
        surface.drawLine(x, frame.y.bottom, x, frame.y.bottom + 4 * m.s);
        char label[40];
        std::snprintf(label, sizeof label, "%.*f", ticks.decimals, value == 0 ? 0.0 : value);
        plot::PrintCentred(surface, label, x, frame.y.bottom + 6 * m.s + m.lineHeight * 0.4, m);
    }
}

// The pairs' dots in time order, the newest on top. Of the pairs that land on one pixel
// only the newest is drawn: it is the one seen.
void drawDots(DrawingSurface& surface, const PairsFrame& frame, const std::vector<PairValue>& pairs,
              const plot::Metrics& m) {
    const auto width = static_cast<std::size_t>(frame.right - frame.left) + 1;
    const auto height = static_cast<std::size_t>(frame.y.bottom - frame.y.top) + 1;
    // Indexes as 32 bits: a picture at twice the scale has a few million pixels.
    constexpr auto kNone = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> newest(width * height, kNone);
    const auto cellOf = [&](const PairValue& pair) {
        const auto column = static_cast<std::size_t>(
            std::clamp(frame.xOf(pair.x) - frame.left, 0.0, static_cast<double>(width - 1)));
        const auto row = static_cast<std::size_t>(
            std::clamp(frame.y.yOf(pair.y) - frame.y.top, 0.0, static_cast<double>(height - 1)));
        return row * width + column;
    };
    const std::size_t count = std::min<std::size_t>(pairs.size(), kNone);
    const PairsWindow shown = frame.window();
    const auto inside = [&](const PairValue& pair) {
        return pair.x >= shown.xLow && pair.x <= shown.xHigh && pair.y >= shown.yLow &&
               pair.y <= shown.yHigh;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (inside(pairs[i])) newest[cellOf(pairs[i])] = static_cast<std::uint32_t>(i);
    }
    const PlotTime first = pairs.front().time;
    const PlotTime last = pairs.back().time;
    for (std::size_t i = 0; i < count; ++i) {
        if (!inside(pairs[i]) || newest[cellOf(pairs[i])] != i) continue;
        plot::DrawDot(surface, frame.xOf(pairs[i].x), frame.y.yOf(pairs[i].y), m.pen(5),
                      TimeColour(timeShare(pairs[i].time, first, last)));
    }
}

}  // namespace

PairsFrame DrawPairsPlot(DrawingSurface& surface, const HistoryPlotRequest& request,
                         const PlotPairs& pairs) {
    const plot::Metrics m(request.scale);
    const std::vector<PairValue>& values = pairs.pairs;
    PairsFrame frame;
    frame.left = std::round(m.charWidth * 9 + 8 * m.s);
    frame.right = request.widthPx - std::round(24 * m.s);
    double y = plot::StartPicture(surface, request.widthPx, request.heightPx, m,
                                  PlotCaption(pairs, request.from, request.to));

    // Above the plot area y's name on the left and the colour key on the right; the key
    // gets a line of its own when both do not fit on one.
    const std::string yName = pairs.yName + " [" + pairs.yUnit + "]";
    std::string first;
    std::string last;
    if (!values.empty()) {
        first = plot::DayText(values.front().time);
        last = plot::DayText(values.back().time);
        // Within one day the key tells the times of day.
        if (first == last) {
            first = FormatMinuteTime(values.front().time).substr(0, 16);
            last = FormatMinuteTime(values.back().time).substr(0, 16);
        }
    }
    surface.setForeground(kBlack);
    surface.setTextPosition(m.charWidth, y + m.lineHeight * 0.1);
    surface.printText(yName);
    if (!values.empty()) {
        const bool ownLine =
            m.charWidth + m.textWidth(yName) + m.charWidth * 3 + keyWidth(first, last, m) >
            frame.right;
        if (ownLine) y += m.lineHeight;
        drawTimeKey(surface, first, last, frame.right, y, m);
    }
    y += m.lineHeight * 1.4;
    const double bottom = request.heightPx - std::round(m.lineHeight * 3);
    if (frame.right - frame.left < 10 || bottom - y < 10) return frame;

    double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
    if (!values.empty()) {
        const auto [xMin, xMax] = std::minmax_element(
            values.begin(), values.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        const auto [yMin, yMax] = std::minmax_element(
            values.begin(), values.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
        xLow = xMin->x;
        xHigh = xMax->x;
        yLow = yMin->y;
        yHigh = yMax->y;
    }
    const ValueAxis xAxis = plot::PaddedAxis(xLow, xHigh, 0, 0);
    frame.xLow = xAxis.low;
    frame.xHigh = xAxis.high;
    frame.y = plot::PaddedAxis(yLow, yHigh, y, bottom);
    if (const auto& window = request.pairsWindow;
        window && window->xHigh > window->xLow && window->yHigh > window->yLow) {
        frame.xLow = window->xLow;
        frame.xHigh = window->xHigh;
        frame.y.low = window->yLow;
        frame.y.high = window->yHigh;
    }

    // Without values there is no scale to show.
    if (!values.empty()) {
        plot::DrawValueAxis(surface, frame.y, frame.left, frame.right, m);
        drawXAxis(surface, frame, m);
    }
    surface.setPenWidth(1);
    surface.setForeground(kBlack);
    surface.drawLine(frame.left, frame.y.top, frame.left, frame.y.bottom);
    surface.drawLine(frame.left, frame.y.bottom, frame.right, frame.y.bottom);
    plot::PrintCentred(surface, pairs.xName + " [" + pairs.xUnit + "]",
                       (frame.left + frame.right) / 2, bottom + m.lineHeight * 2.3, m);

    if (values.empty()) {
        plot::PrintCentred(surface, request.emptyText, (frame.left + frame.right) / 2,
                           (frame.y.top + frame.y.bottom) / 2, m);
        return frame;
    }
    drawDots(surface, frame, values, m);
    return frame;
}

}  // namespace kestrova
