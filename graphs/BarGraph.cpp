/*
 * Builds the text bar graph of one channel. The table ties each graphable channel to its catalogue
 * slot, to how its value is sensed, to the size of one '#' and to its header and unit labels.
 * FindBarChannel maps a Select menu item to its row. BuildChannelBarText then writes the header
 * and one line per loaded group through BuildBarLine, which reads the group's value text from the
 * store and asks BarLength how many '#' that value earns. The rows are only read, and every result
 * is a new string whose lines end in CR LF.
 */
#include "graphs/BarGraph.h"

#include <cmath>
#include <optional>

#include "decoder/ValueFormat.h"

namespace kestrova {

namespace {

// Every line of the bar text ends in CR LF, the header and the empty line after it included.
constexpr std::string_view kLineEnd = "\r\n";

// Applies the row's BarSense before the division by the step; Value breaks out of the switch and
// reaches the final return unchanged.
double sensed(BarSense sense, double v) {
    switch (sense) {
        case BarSense::Negated:
            // A battery current text of -40.0 becomes 40, which at a step of 20 earns two '#'.
            return -v;
        case BarSense::Magnitude:
            // +30 and -30 mW both become 30, which is 1.5 steps of 20 and rounds half to even to
            // two '#'.
            return std::fabs(v);
        case BarSense::Value:
            break;
    }
    return v;
}

}  // namespace

// clang-format off
const std::array<BarChannel, kBarChannelCount> BarChannels = {{
    {"Solar Current",          "Solar Current (# 50mA)",          2,  BarSense::Value,     50,   "[mA] : ",   "[mA] : "},
    {"Battery Current",        "Battery Current (# -20mA)",       3,  BarSense::Negated,   20,   "[mA] : ",   "[mA] : "},
    {"Battery Voltage",        "Battery Voltage (# 1V)",          4,  BarSense::Value,     1,    "[V] : ",    " [V] : "},
    {"Battery Middle Voltage", "Battery Middle Voltage (# 1V)",   5,  BarSense::Value,     1,    "[V] : ",    " [V] : "},
    {"Bus Voltage",            "Bus Voltage (# 1V)",              6,  BarSense::Value,     1,    "[V] : ",    " [V] : "},
    {"+5V Stabilizer Voltage", "+5V Stabilizer Voltage (# 1V)",   7,  BarSense::Value,     1,    "[V] : ",    " [V] : "},
    {"-5V Stabilizer Voltage", "-5V Stabilizer Voltage (# -1V)",  8,  BarSense::Negated,   1,    "[V] : ",    " [V] : "},
    {"+10V Stabilizer Votage", "+10V Stabilizer Voltage (# 1V)",  9,  BarSense::Value,     1,    "[V] : ",    " [V] : "},
    {"Analog  Tx Power",       "Analog Tx Power (# 20mW)",        10, BarSense::Magnitude, 20,   "[mW] : ",   "[mW] : "},
    {"Degital Tx Power",       "Digital Tx Power (# 50mW)",       11, BarSense::Value,     50,   "[mW] : ",   "[mW] : "},
    {"Battery Cell Temp.",     "Battery Cell Temp. (# 1C)",       12, BarSense::Value,     1,    "[C] : ",    " [C] : "},
    {"Structure Temp. 1",      "Structure Temp. 1 (# 1C)",        13, BarSense::Value,     1,    "[C] : ",    " [C] : "},
    {"Structure Temp. 2",      "Structure Temp. 2 (# 1C)",        14, BarSense::Value,     1,    "[C] : ",    " [C] : "},
    {"Structure Temp. 3",      "Structure Temp. 3 (# 1C)",        15, BarSense::Value,     1,    "[C] : ",    " [C] : "},
    {"Structure Temp. 4",      "Structure Temp. 4 (# 1C)",        16, BarSense::Value,     1,    "[C] : ",    " [C] : "},
    {"Solar Panel Temp. 1",    "Solar Panel Temp. 1 (# 1C)",      19, BarSense::Value,     1,    "[C] : ",    " [C] : "},
    {"Solar Panel Temp. 2",    "Solar Panel Temp. 2 (# 1C)",      20, BarSense::Value,     1,    "[C] : ",    " [C] : "},
    {"Solar Panel Temp. 3",    "Solar Panel Temp. 3 (# 1C)",      21, BarSense::Value,     1,    "[C] : ",    " [C] : "},
    {"Digital Tx Temp.",       "Digital Tx Temp. (# 1C)",         22, BarSense::Value,     1,    "[C] : ",    " [C] : "},
    {"Spin Period",            "Spin Period (# 1sec)",            0,  BarSense::Value,     1000, "[msec] : ", "[ms] : "},
    {"Sun Angle",              "Sun Angle (# 5deg)",              1,  BarSense::Value,     5,    "[deg] : ",  " [d] : "},
}};
// clang-format on

const BarChannel* FindBarChannel(std::string_view menuItem) {
    // Linear search over the rows, comparing with the catalogue's bar menu item and not with
    // caption; the match is exact and case sensitive, and the first match wins.
    for (const BarChannel& channel : BarChannels) {
        if (channel.menuItem() == menuItem) return &channel;
    }
    return nullptr;
}

// Spin Period "1500.0" with a step of 1000 gives 1.5, which rounds to 2; "2500.0" gives 2.5, which
// also rounds to 2.
int BarLength(const BarChannel& channel, std::string_view valueText) {
    // Value texts carry one decimal, so halves are exact and the double division by the
    // step rounds the same way as the decimal value would.
    const std::optional<std::int16_t> count =
        RoundHalfEven16(sensed(channel.sense, NumericValue(valueText)) / channel.step);
    // Negative counts and an empty optional both give 0, so the append in BuildBarLine never sees
    // a negative length.
    return count && *count > 0 ? *count : 0;
}

// g=4 gives " ( Data 5 )" and g=12 gives " ( Data13 )": a one-digit k gets a leading space so the
// numbers take two columns.
std::string BuildBarLine(const TelemetryStore& store, const BarChannel& channel, int g,
                         std::string_view label) {
    // The same stored text is written as it is and parsed again for the bar length.
    const std::string_view value = ChannelValueText(store, channel.channel(), g);
    const int k = g + 1;
    std::string line = " ( Data";
    if (k < 10) line += ' ';
    line += std::to_string(k);
    line += " )";
    line += value;
    line += label;
    // The label comes from the caller, so another graph can pass allLabel while the bar still uses
    // this row's sense and step.
    line.append(static_cast<std::size_t>(BarLength(channel, value)), '#');
    line += kLineEnd;
    return line;
}

// Groups are read from 0 upwards until hasGroup first fails, so a missing group ends the text; a
// store without group 0 gives only the header and one empty line.
std::string BuildChannelBarText(const TelemetryStore& store, const BarChannel& channel) {
    std::string text(channel.header);
    text += kLineEnd;
    text += kLineEnd;
    for (int g = 0; store.hasGroup(g); ++g) text += BuildBarLine(store, channel, g, channel.label);
    return text;
}

}  // namespace kestrova
