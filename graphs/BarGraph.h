#pragma once

// Text bar graphs of one channel: per loaded group one line with the group number, the
// value text and a bar of '#' whose length counts the value in steps of the channel's size.

#include <array>
#include <string>
#include <string_view>

#include "decoder/ChannelCatalogue.h"
#include "decoder/TlmStore.h"

namespace kestrova {

// What the bar counts, before division by the step: the value, its negation (the bars of
// Battery Current and -5 V grow with negative values) or its magnitude.
enum class BarSense { Value, Negated, Magnitude };

struct BarChannel {
    std::string_view caption;  // the caption of the channel's item in the Select menu
    std::string_view header;
    int slot;  // the channel in the catalogue
    BarSense sense;
    double step;                // one '#' per step of the sensed value
    std::string_view label;     // unit label in the channel graph
    std::string_view allLabel;  // unit label in the all-channel graph

    [[nodiscard]] const ReportChannel& channel() const { return ChannelOfSlot(slot); }
    // The bar graph window's Select menu item.
    [[nodiscard]] std::string_view menuItem() const { return channel().barMenuItem; }
    // The window's Title; names the line graph's channel.
    [[nodiscard]] std::string_view title() const { return channel().name; }
};

inline constexpr int kBarChannelCount = 21;

// The graphable channels in the order of the all-channel graph.
extern const std::array<BarChannel, kBarChannelCount> BarChannels;

// The row whose menu item is exactly menuItem, or nullptr.
[[nodiscard]] const BarChannel* FindBarChannel(std::string_view menuItem);

// Number of '#' for a value text: the sensed value divided by the step, rounded half to
// even. 0 when that is below 1, when the text holds no number, or when the count does not
// fit a signed 16-bit integer (the sun pattern text "10000000").
[[nodiscard]] int BarLength(const BarChannel& channel, std::string_view valueText);

// One line of group g (0-based) ending in CR LF: " ( Data", the group number k = g + 1 in
// two columns, " )", the value text, the label and the bar.
[[nodiscard]] std::string BuildBarLine(const TelemetryStore& store, const BarChannel& channel,
                                       int g, std::string_view label);

// The channel's header, an empty line, then one bar line (with the channel-graph label)
// per loaded group. Lines end in CR LF. Reads only the store.
[[nodiscard]] std::string BuildChannelBarText(const TelemetryStore& store,
                                              const BarChannel& channel);

}  // namespace kestrova
