/*
 * Draws the line graph on a DrawingSurface in two passes, and the trace must come second.
 * DrawOresenAxes sets the scale from LastGroup and draws the frame and labels; DrawOresenTrace
 * then draws one channel's title and per-group ratios in that scale. Both clamp LastGroup the same
 * way, so their x positions agree. A fixed table pairs each graphed channel with its catalogue
 * slot, and two linear searches find a row by the title or menu item that slot's catalogue channel
 * gives.
 */
#include "graphs/Oresen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "decoder/ValueFormat.h"

namespace kestrova {

namespace {

constexpr std::string_view kCaption = "Vertical:ratio per maximum,  Horizon:data numbers";
constexpr double kTitleFontPt = 12.0;
constexpr int kTracePenWidthPx = 3;

// A number as the labels show it: general format, at most 15 significant digits, after
// one blank that stands where a minus sign would, so 0.7000000000000001 prints " 0.7".
std::string numberLabel(double value) {
    // Thirty-two bytes hold the blank, a sign, fifteen digits, a point and an exponent of up to
    // three digits.
    char buf[32];
    std::snprintf(buf, sizeof buf, " %.15g", value);
    return buf;
}

// LastGroup as drawn: the store's groups end at index 19.
int lastGroupOf(const TelemetryStore& store) {
    // A LastGroup above kMaxGroups - 1 is drawn as kMaxGroups - 1, and a negative one as 0.
    return std::clamp<int>(store.LastGroup, 0, kMaxGroups - 1);
}

void printAt(DrawingSurface& surface, double x, double y, std::string_view text) {
    surface.setTextPosition(x, y);
    surface.printText(text);
}

}  // namespace

// clang-format off
const std::array<OresenChannel, kOresenChannelCount> OresenChannels = {{
    {"Spin Period",            0},
    {"Sun Angle",              1},
    {"Solar Current",          2},
    {"Battery Current",        3},
    {"Battery Voltage",        4},
    {"Battery Middle Voltage", 5},
    {"Bus Voltage",            6},
    {"+5V Stabilizer Voltage", 7},
    {"-5V Stabilizer Voltage", 8},
    {"+10V Stabilizer Voltage",9},
    {"Analog  Tx Power",       10},
    {"Digital Tx Power",       11},
    {"Battery Cell Temp.",     12},
    {"Structure Temp. 1",      13},
    {"Structure Temp. 2",      14},
    {"Structure Temp. 3",      15},
    {"Structure Temp. 4",      16},
    {"Solar Panel Temp. 1",    19},
    {"Solar Panel Temp. 2",    20},
    {"Solar Panel Temp. 3",    21},
    {"Digital Tx Temp.",       22},
}};
// clang-format on

const OresenChannel* FindOresenChannelByTitle(std::string_view title) {
    for (const OresenChannel& channel : OresenChannels) {
        if (channel.title() == title) return &channel;
    }
    return nullptr;
}

const OresenChannel* FindOresenChannelByMenuItem(std::string_view menuItem) {
    for (const OresenChannel& channel : OresenChannels) {
        if (channel.menuItem() == menuItem) return &channel;
    }
    return nullptr;
}

void DrawOresenAxes(DrawingSurface& surface, const TelemetryStore& store) {
    const int lastGroup = lastGroupOf(store);
    const double n = lastGroup;
    // Y runs from 1.1 at the top down to -0.2, leaving room for the title above 1 and for the
    // group labels and caption below 0. X gets a tenth of n as margin on each side, so n = 10
    // spans -1 to 11.
    surface.setScale(-0.1 * n, 1.1, n + 0.1 * n, -0.2);
    surface.setPenWidth(1);
    surface.setForeground(kBlack);

    // Stepping in double leaves 0.7000000000000001 and the like; the labels hide it and
    // the last step, just above 0.1, still counts, so there are ten ticks and none at 0.
    for (double v = 1.0; v >= 0.1; v -= 0.1) {
        const std::string label = numberLabel(v);
        printAt(surface, -0.1 * n, v + 0.02, label);
        surface.drawLine(-0.02 * n, v, 0.0, v);
        surface.drawLine(n, v, n + 0.02 * n, v);
        printAt(surface, n + 0.025 * n, v + 0.02, label);
    }

    surface.drawLine(0.0, 0.0, n, 0.0);
    // Labels count from 1 while positions count from 0: with n = 4 the ticks at x = 0..4 read
    // 1..5.
    for (int k = 1; k <= lastGroup + 1; ++k) {
        const double x = k - 1;
        surface.drawLine(x, 0.0, x, 0.04);
        printAt(surface, x - 0.02 * n, -0.02, numberLabel(k));
    }
    printAt(surface, 0.1 * n, -0.1, kCaption);
}

void DrawOresenTrace(DrawingSurface& surface, const TelemetryStore& store,
                     const OresenChannel& channel) {
    const int lastGroup = lastGroupOf(store);
    const double n = lastGroup;
    surface.setTextPosition(n / 2 - 0.2 * n, 1.08);
    surface.setForeground(kBlack);
    surface.setFontBold(true);
    surface.setFontSize(kTitleFontPt);
    surface.printText(channel.title());
    surface.setFontBold(false);
    surface.setFontSize(kOresenTraceFontPt);
    surface.setPenWidth(kTracePenWidthPx);

    const double maximum = NumericValue(store.MaxData[static_cast<std::size_t>(channel.slot)]);
    // A maximum of 0 leaves every ratio undefined: the title stands alone.
    if (maximum == 0.0) return;
    // A group whose value reads 3.2 against a maximum of 4 stands at y = 0.8.
    const auto ratio = [&](int g) {
        return NumericValue(ChannelValueText(store, channel.channel(), g)) / maximum;
    };
    const double radius = 0.01 * n;
    // Each pass joins group i - 1 to group i, so inner dots are drawn twice. With n = 0 no pass
    // runs and only the title shows.
    for (int i = 1; i <= lastGroup; ++i) {
        const double left = ratio(i - 1);
        const double right = ratio(i);
        surface.setForeground(kLightRed);
        surface.drawCircle(i - 1, left, radius);
        surface.drawLine(i - 1, left, i, right);
        surface.drawCircle(i, right, radius);
    }
}

}  // namespace kestrova
