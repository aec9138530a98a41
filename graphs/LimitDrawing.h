#pragma once

// The limits of a history plot's series, drawn into its panels: the zones beyond yellow
// and red tinted behind the points, each bound as a line that steps where the limits
// changed, and a red or yellow dot on every point out of limits. For HistoryPlot.cpp,
// which calls these in the order they are declared, so that Save and Print show the same.

#include "graphs/HistoryPlot.h"
#include "graphs/PlotParts.h"

namespace kestrova::plot {

// The line and dot colours of the two levels; their zones are these much lighter.
inline constexpr Rgb kLimitRed{204, 0, 0};
inline constexpr Rgb kLimitYellow{230, 170, 0};

// Widens [low, high] to the bounds in force anywhere in [from, to], so that a panel shows
// the limits its values are held against.
void WidenForLimits(const PlotLimits& limits, PlotTime from, PlotTime to, double& low,
                    double& high);

// Behind the points: per step, the rows of the values beyond yellow tinted light yellow
// and those beyond red light red, across the pixel columns of its time.
void DrawLimitZones(DrawingSurface& surface, const HistoryFrame& frame, const ValueAxis& axis,
                    const PlotLimits& limits, const Metrics& m);

// Each bound as a line in its level's colour, joined by an upright where it changed.
void DrawLimitLines(DrawingSurface& surface, const HistoryFrame& frame, const ValueAxis& axis,
                    const PlotLimits& limits, const Metrics& m);

// Over the points: a dot in its level's colour on each value limits marks, red over yellow;
// where many fall together, one dot stands for those within a third of its width.
void DrawLimitMarks(DrawingSurface& surface, const HistoryFrame& frame, const ValueAxis& axis,
                    const PlotLimits& limits, const Metrics& m);

}  // namespace kestrova::plot
