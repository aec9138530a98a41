#include "graphs/LimitDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kestrova::plot {

namespace {

// A step's span in pixel columns, clipped to the plot area; empty (left >= right) when its
// time lies outside the span shown.
struct StepColumns {
    double left = 0;
    double right = 0;
};

StepColumns columnsOf(const HistoryFrame& frame, const std::vector<PlotLimitStep>& steps,
                      std::size_t i) {
    const PlotTime since = steps[i].since;
    const bool last = i + 1 == steps.size();
    const PlotTime until = last ? frame.to : steps[i + 1].since - 1;
    if (since > frame.to || until < frame.from) return {};
    return {since <= frame.from ? frame.left : frame.xOf(since),
            until >= frame.to ? frame.right : frame.xOf(until + 1)};
}

using Bound = std::optional<double> PlotLimitStep::*;
struct BoundKind {
    Bound bound;
    Rgb colour;
};
constexpr std::array<BoundKind, 4> kBounds = {{{&PlotLimitStep::redLow, kLimitRed},
                                               {&PlotLimitStep::yellowLow, kLimitYellow},
                                               {&PlotLimitStep::yellowHigh, kLimitYellow},
                                               {&PlotLimitStep::redHigh, kLimitRed}}};

// Tints the pixel rows from y1 to y2 (either order), clipped to the axis, across columns.
void tintRows(DrawingSurface& surface, const ValueAxis& axis, const StepColumns& columns, double y1,
              double y2, Rgb colour) {
    const double top = std::max(axis.top, std::min(y1, y2));
    const double bottom = std::min(axis.bottom, std::max(y1, y2));
    if (bottom <= top) return;
    surface.setForeground(Lighter(colour, colour == kLimitRed ? 0.88 : 0.8));
    surface.setPenWidth(1);
    for (double row = std::floor(top); row < bottom; ++row) {
        surface.drawLine(columns.left, row + 0.5, columns.right, row + 0.5);
    }
}

bool onAxis(const ValueAxis& axis, double y) {
    return y >= axis.top && y <= axis.bottom;
}

}  // namespace

void WidenForLimits(const PlotLimits& limits, PlotTime from, PlotTime to, double& low,
                    double& high) {
    const std::vector<PlotLimitStep>& steps = limits.steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        if (steps[i].since > to || (!last && steps[i + 1].since <= from)) continue;
        for (const BoundKind& kind : kBounds) {
            if (const std::optional<double>& value = steps[i].*kind.bound) {
                low = std::min(low, *value);
                high = std::max(high, *value);
            }
        }
    }
}

void DrawLimitZones(DrawingSurface& surface, const HistoryFrame& frame, const ValueAxis& axis,
                    const PlotLimits& limits, const Metrics&) {
    for (std::size_t i = 0; i < limits.steps.size(); ++i) {
        const StepColumns columns = columnsOf(frame, limits.steps, i);
        if (columns.left >= columns.right) continue;
        const PlotLimitStep& step = limits.steps[i];
        // Beyond red is red; between yellow and red (or beyond yellow with no red) yellow.
        if (step.redLow)
            tintRows(surface, axis, columns, axis.yOf(*step.redLow), axis.bottom, kLimitRed);
        if (step.yellowLow) {
            tintRows(surface, axis, columns, axis.yOf(*step.yellowLow),
                     step.redLow ? axis.yOf(*step.redLow) : axis.bottom, kLimitYellow);
        }
        if (step.redHigh)
            tintRows(surface, axis, columns, axis.top, axis.yOf(*step.redHigh), kLimitRed);
        if (step.yellowHigh) {
            tintRows(surface, axis, columns, step.redHigh ? axis.yOf(*step.redHigh) : axis.top,
                     axis.yOf(*step.yellowHigh), kLimitYellow);
        }
    }
}

void DrawLimitLines(DrawingSurface& surface, const HistoryFrame& frame, const ValueAxis& axis,
                    const PlotLimits& limits, const Metrics& m) {
    surface.setPenWidth(m.pen(1.5));
    for (const BoundKind& kind : kBounds) {
        surface.setForeground(kind.colour);
        std::optional<double> before;  // the bound's row in the step drawn last
        for (std::size_t i = 0; i < limits.steps.size(); ++i) {
            const StepColumns columns = columnsOf(frame, limits.steps, i);
            if (columns.left >= columns.right) {
                before.reset();
                continue;
            }
            const std::optional<double>& value = limits.steps[i].*kind.bound;
            if (!value) {
                before.reset();
                continue;
            }
            const double y = axis.yOf(*value);
            if (onAxis(axis, y)) surface.drawLine(columns.left, y, columns.right, y);
            if (before && *before != y) {
                const double clippedFrom = std::clamp(*before, axis.top, axis.bottom);
                const double clippedTo = std::clamp(y, axis.top, axis.bottom);
                if (clippedFrom != clippedTo) {
                    surface.drawLine(columns.left, clippedFrom, columns.left, clippedTo);
                }
            }
            before = y;
        }
    }
}

void DrawLimitMarks(DrawingSurface& surface, const HistoryFrame& frame, const ValueAxis& axis,
                    const PlotLimits& limits, const Metrics& m) {
    // Ten years hold many points on one pixel: each pixel gets one dot of each level,
    // yellow first, so that red lies on top.
    const int diameter = m.pen(6);
    // A dot is drawn where none of its level lies within a third of its width: the same
    // picture, with far fewer dots over years of values.
    const double cell = std::max(1.0, diameter / 3.0);
    for (const PlotMarkLevel level : {PlotMarkLevel::Yellow, PlotMarkLevel::Red}) {
        // Marks come in time order, so a column's are together: the rows drawn are kept
        // for the column at hand only.
        long column = 0;
        std::vector<long> rowsDrawn;
        const auto first =
            std::lower_bound(limits.marks.begin(), limits.marks.end(), frame.from,
                             [](const PlotMark& mark, PlotTime time) { return mark.time < time; });
        for (auto it = first; it != limits.marks.end() && it->time <= frame.to; ++it) {
            const PlotMark& mark = *it;
            if (mark.level != level) continue;
            const double y = axis.yOf(mark.value);
            if (!onAxis(axis, y)) continue;
            const double x = frame.xOf(mark.time);
            if (std::lround(x / cell) != column) {
                column = std::lround(x / cell);
                rowsDrawn.clear();
            }
            const long row = std::lround(y / cell);
            if (std::find(rowsDrawn.begin(), rowsDrawn.end(), row) != rowsDrawn.end()) continue;
            rowsDrawn.push_back(row);
            DrawDot(surface, x, y, diameter,
                    level == PlotMarkLevel::Red ? kLimitRed : kLimitYellow);
        }
    }
}

}  // namespace kestrova::plot
