#pragma once

// The pieces the history drawings share: sizes that grow with the scale, the caption, the
// value axis and a dot in any colour. For HistoryPlot.cpp, PairsPlot.cpp and LimitDrawing.cpp
// only.

#include <string>
#include <string_view>
#include <vector>

#include "graphs/DrawingSurface.h"
#include "graphs/HistoryPlot.h"

namespace kestrova::plot {

inline constexpr Rgb kGrid{220, 220, 220};
inline constexpr double kLabelFontPt = 9.0;
inline constexpr double kCaptionFontPt = 11.0;

// Sizes in device pixels at a scale.
struct Metrics {
    explicit Metrics(double scale);

    double s;           // device pixels per logical pixel
    double charWidth;   // of a label character
    double lineHeight;  // of a label line
    double captionCharWidth;
    double captionLineHeight;

    // Width of a label's text; UTF-8 sequences count as one character.
    [[nodiscard]] double textWidth(std::string_view text) const;
    // Whole pixels for a pen, at least one.
    [[nodiscard]] int pen(double logicalPx) const;
};

// The caption broken at spaces into lines no wider than widthPx (a word longer than that
// stands alone).
[[nodiscard]] std::vector<std::string> CaptionLines(std::string_view caption, double widthPx,
                                                    const Metrics& m);

// Clears the surface, sets the pixel scale and draws the caption lines from the top; returns
// the pixel row below them.
double StartPicture(DrawingSurface& surface, int widthPx, int heightPx, const Metrics& m,
                    const std::string& caption);

// Grid lines across [left, right] and labels right-aligned left of `left`, at nice values.
void DrawValueAxis(DrawingSurface& surface, const ValueAxis& axis, double left, double right,
                   const Metrics& m);

// The axis of values from low to high with a little room above and below; a flat run of
// values stands in the middle.
[[nodiscard]] ValueAxis PaddedAxis(double low, double high, double top, double bottom);

// Text centred on (x, y), each of its lines ("\n") on its own.
void PrintCentred(DrawingSurface& surface, std::string_view text, double x, double y,
                  const Metrics& m);

// A round dot of diameterPx in colour; the pen width is left at diameterPx.
void DrawDot(DrawingSurface& surface, double x, double y, int diameterPx, Rgb colour);

// Colour mixed with white: share 0 keeps it, 1 gives white.
[[nodiscard]] Rgb Lighter(Rgb colour, double share);

// "2026-03-14".
[[nodiscard]] std::string DayText(PlotTime time);

}  // namespace kestrova::plot
