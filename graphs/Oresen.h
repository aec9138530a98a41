#pragma once

// The line graph: every loaded group's value of one channel as a ratio of the channel's
// running maximum, drawn on a DrawingSurface. Groups 0..n stand at x = 0..n, where
// n = LastGroup; ratios stand on y = 0..1 with margins for labels around the plot area.

#include <array>
#include <string_view>

#include "decoder/ChannelCatalogue.h"
#include "decoder/TlmStore.h"
#include "graphs/DrawingSurface.h"

namespace kestrova {

struct OresenChannel {
    std::string_view caption;  // the caption of the channel's item in the window's menu
    int slot;                  // the channel in the catalogue, whose MaxData slot scales the graph

    [[nodiscard]] const ReportChannel& channel() const { return ChannelOfSlot(slot); }
    // The line graph window's menu item.
    [[nodiscard]] std::string_view menuItem() const { return channel().lineMenuItem; }
    // Printed above the graph; the bar graph window's Title.
    [[nodiscard]] std::string_view title() const { return channel().name; }
};

inline constexpr int kOresenChannelCount = 21;

// The channels that have a line graph, in the order the window's load searches them.
extern const std::array<OresenChannel, kOresenChannelCount> OresenChannels;

// The drawing area of the line graph window, in pixels at 96 dots per inch: its outer
// size of 9885 x 7320 twips less a 4-pixel sizing frame on each side, a 19-pixel caption
// and a 19-pixel menu bar.
inline constexpr int kOresenWidthPx = 651;
inline constexpr int kOresenHeightPx = 442;
// The window's font size; DrawOresenTrace leaves kOresenTraceFontPt behind.
inline constexpr double kOresenFontPt = 9.75;
inline constexpr double kOresenTraceFontPt = 10.0;

// The row whose title equals title character for character, or nullptr.
[[nodiscard]] const OresenChannel* FindOresenChannelByTitle(std::string_view title);
// The row whose menu item equals menuItem, or nullptr.
[[nodiscard]] const OresenChannel* FindOresenChannelByMenuItem(std::string_view menuItem);

// Sets the scale for n = store.LastGroup, pen width 1 and black, then draws the frame:
// ten ticks with labels 1 to 0.1 on each side, the horizontal axis, the group ticks with
// labels 1 to n + 1, and the caption. Text is printed in the surface's current font,
// which is left unchanged. Does not clear the surface. Expects n in 1..19; a larger
// LastGroup is drawn as 19.
void DrawOresenAxes(DrawingSurface& surface, const TelemetryStore& store);

// Draws the channel's title (bold, 12 points), then a red dot per group at its ratio (its
// value divided by the channel's MaxData, each text read as a number, no number reading
// 0) and a segment between neighbouring groups, in the scale DrawOresenAxes has just set. When the
// maximum reads 0 the title alone is drawn. Leaves the font at 10 points regular and, after a
// trace, foreground light red and pen width 3.
void DrawOresenTrace(DrawingSurface& surface, const TelemetryStore& store,
                     const OresenChannel& channel);

}  // namespace kestrova
