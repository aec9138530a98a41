/*
 * Tests the line graph drawing by recording every call it makes on a RecordingSurface and
 * comparing the calls with literal text. The frame, labels and ticks come from DrawOresenAxes,
 * then the dots and segments from DrawOresenTrace. Helpers build a TelemetryStore of Battery
 * Voltage groups, draw it, and cut the recorded list down by prefix or by position. Other tests
 * check that the bar and line graph catalogues agree with the report channels and with each other,
 * and that title lookup is exact.
 */
#include "graphs/Oresen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "RecordingSurface.h"
#include "decoder/ChannelNames.h"
#include "graphs/BarGraph.h"

namespace kestrova {
namespace {

using Calls = std::vector<std::string>;

// An unknown menu item fails the test but still returns the catalogue's first row. The caller then
// gets a valid reference and the test goes on without dereferencing null.
const OresenChannel& oresenChannel(std::string_view menuItem) {
    const OresenChannel* found = FindOresenChannelByMenuItem(menuItem);
    EXPECT_NE(found, nullptr) << menuItem;
    return found ? *found : OresenChannels.front();
}

// Battery Voltage of groups 0..values.size()-1, with its running maximum.
TelemetryStore batteryVoltageStore(const std::vector<const char*>& values, const char* maximum) {
    TelemetryStore store;
    // LastGroup is the index of the last group, not a count, so two values give 1.
    store.LastGroup = static_cast<std::int16_t>(values.size() - 1);
    for (std::size_t g = 0; g < values.size(); ++g) {
        // Each value goes into cell 7 at row 1 of its group, the cell the Battery Voltage trace
        // reads its value text from.
        store.TlmValue(7, GroupRow(static_cast<int>(g), 1)).setRight(values[g]);
    }
    // The maximum is kept as text; callers pad it to eight characters, as in "    28.0".
    store.MaxData[4] = maximum;
    return store;
}

Calls drawn(const TelemetryStore& store, const OresenChannel& row) {
    RecordingSurface surface;
    DrawOresenAxes(surface, store);
    DrawOresenTrace(surface, store, row);
    return surface.calls;
}

// The end is clamped to the list's size, so a count running past the end gives a shorter slice.
// from itself must not exceed calls.size().
Calls slice(const Calls& calls, std::size_t from, std::size_t count) {
    return Calls(calls.begin() + static_cast<std::ptrdiff_t>(from),
                 calls.begin() + static_cast<std::ptrdiff_t>(std::min(from + count, calls.size())));
}

// The calls that start with prefix, in order.
Calls only(const Calls& calls, const std::string& prefix) {
    Calls kept;
    for (const std::string& call : calls) {
        // rfind from position 0 can only match at the start, so this is a starts-with test.
        if (call.rfind(prefix, 0) == 0) kept.push_back(call);
    }
    return kept;
}

// Each text printed, after the position it was printed at.
Calls printedLabels(const Calls& calls) {
    Calls placed;
    // Starts at 1 so that each print can look back one call; a print not directly after an "at"
    // call is skipped.
    for (std::size_t i = 1; i < calls.size(); ++i) {
        if (calls[i].rfind("print ", 0) == 0 && calls[i - 1].rfind("at ", 0) == 0) {
            // substr(6) drops "print " and keeps the quoted text, so "at -0.1 1.02" followed by
            // "print ' 1'" gives "at -0.1 1.02 ' 1'".
            placed.push_back(calls[i - 1] + " " + calls[i].substr(6));
        }
    }
    return placed;
}

// Each graph window offers every channel the catalogue gives that graph, once, under the
// item the catalogue names; the commands take the same item as a name of the channel.
TEST(GraphMenus, EachWindowOffersEveryChannelOfItsGraphOnce) {
    // Counts the bar rows naming each slot; a slot named by two rows gives a count of 2 and fails
    // the check below.
    std::map<int, int> barRows;
    for (const BarChannel& bar : BarChannels) {
        SCOPED_TRACE(std::string(bar.menuItem()));
        ++barRows[bar.slot];
        EXPECT_EQ(FindBarChannel(bar.menuItem()), &bar);
        ASSERT_NE(FindChannel(bar.menuItem()), nullptr);
        EXPECT_EQ(FindChannel(bar.menuItem())->slot, bar.slot);
    }
    std::map<int, int> lineRows;
    for (const OresenChannel& line : OresenChannels) {
        SCOPED_TRACE(std::string(line.menuItem()));
        ++lineRows[line.slot];
        EXPECT_EQ(FindOresenChannelByMenuItem(line.menuItem()), &line);
        ASSERT_NE(FindChannel(line.menuItem()), nullptr);
        EXPECT_EQ(FindChannel(line.menuItem())->slot, line.slot);
    }
    // A report channel must have exactly one row in a graph's catalogue if it has that graph, and
    // none otherwise. operator[] yields 0 for a slot that no row counted.
    for (const ReportChannel& channel : ReportChannels()) {
        SCOPED_TRACE(std::string(channel.name));
        EXPECT_EQ(barRows[channel.slot], channel.hasBarGraph() ? 1 : 0);
        EXPECT_EQ(lineRows[channel.slot], channel.hasLineGraph() ? 1 : 0);
    }
}

TEST(LineGraph, TwoGroupsDrawTheFrameTheTitleAndOneSegment) {
    const TelemetryStore store = batteryVoltageStore({"14.0", "28.0"}, "    28.0");
    const Calls calls = drawn(store, oresenChannel("BatAVol"));

    // Groups 1 and 2 stand at x = 0 and 1, ratios at y = 0 to 1, with margins for labels.
    EXPECT_EQ(calls.front(), "scale -0.1 1.1 1.1 -0.2");
    // Tick values from 1 down to 0.1 are printed on both sides, 0.02 above their ticks (1.02 for
    // 1). Group numbers sit 0.02 left of and below their ticks, followed by the caption.
    EXPECT_EQ(printedLabels(calls),
              (Calls{
                  "at -0.1 1.02 ' 1'",
                  "at 1.025 1.02 ' 1'",
                  "at -0.1 0.92 ' 0.9'",
                  "at 1.025 0.92 ' 0.9'",
                  "at -0.1 0.82 ' 0.8'",
                  "at 1.025 0.82 ' 0.8'",
                  "at -0.1 0.72 ' 0.7'",
                  "at 1.025 0.72 ' 0.7'",
                  "at -0.1 0.62 ' 0.6'",
                  "at 1.025 0.62 ' 0.6'",
                  "at -0.1 0.52 ' 0.5'",
                  "at 1.025 0.52 ' 0.5'",
                  "at -0.1 0.42 ' 0.4'",
                  "at 1.025 0.42 ' 0.4'",
                  "at -0.1 0.32 ' 0.3'",
                  "at 1.025 0.32 ' 0.3'",
                  "at -0.1 0.22 ' 0.2'",
                  "at 1.025 0.22 ' 0.2'",
                  "at -0.1 0.12 ' 0.1'",
                  "at 1.025 0.12 ' 0.1'",
                  "at -0.02 -0.02 ' 1'",
                  "at 0.98 -0.02 ' 2'",
                  "at 0.1 -0.1 'Vertical:ratio per maximum,  Horizon:data numbers'",
              }));
    const Calls lines = only(calls, "line ");
    // A tick on each side at every tenth from 1 down to 0.1, none at 0.
    for (int tenth = 1; tenth <= 10; ++tenth) {
        // %.6g prints 1 and 0.1 without trailing zeros, so the expected y text is built the same
        // way.
        const std::string y = tenth == 10 ? "1" : "0." + std::to_string(tenth);
        SCOPED_TRACE(y);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "line -0.02 " + y + " 0 " + y),
                  lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "line 1 " + y + " 1.02 " + y), lines.end());
    }
    // The axis, a tick per group, and the segment between the two dots.
    EXPECT_EQ(Calls(lines.begin() + 20, lines.end()),
              (Calls{"line 0 0 1 0", "line 0 0 0 0.04", "line 1 0 1 0.04", "line 0 0.5 1 1"}));
    // Each group's dot sits at value over maximum: 14/28 = 0.5 and 28/28 = 1, with a radius of
    // 0.01 x units.
    EXPECT_EQ(only(calls, "circle"), (Calls{"circle 0 0.5 0.01", "circle 1 1 0.01"}));

    // The frame in black with a thin pen, the title above the middle in black, bold, 12
    // points, the trace light red with a thick pen, and 10 points regular left behind.
    EXPECT_EQ(only(calls, "colour"), (Calls{"colour 0 0 0", "colour 0 0 0", "colour 255 0 0"}));
    EXPECT_EQ(only(calls, "pen"), (Calls{"pen 1", "pen 3"}));
    const auto title = std::find(calls.begin(), calls.end(), "print 'Battery Voltage'");
    ASSERT_NE(title, calls.end());
    // The four calls before the title set its position, colour, weight and size, in that order.
    EXPECT_EQ(Calls(title - 4, title), (Calls{"at 0.3 1.08", "colour 0 0 0", "bold", "size 12"}));
    EXPECT_EQ(Calls(title + 1, title + 3), (Calls{"regular", "size 10"}));
}

TEST(LineGraph, TwentyGroupsLabelTicksOneToTwentyAndDrawNineteenSegments) {
    TelemetryStore store;
    store.LastGroup = 19;
    // Spin values of 100, 200 and so on up to 2000, over a maximum of 2000, give ratios from 0.05
    // to 1 in steps of 0.05.
    for (int g = 0; g < 20; ++g) store.SpinData[g].setRight(std::to_string((g + 1) * 100) + ".0");
    store.MaxData[0] = "  2000.0";
    const Calls calls = drawn(store, oresenChannel("Spin"));

    // With 20 groups x runs from 0 to 19, and the margins grow with that span: 0 - 0.1*19 = -1.9
    // and 19 + 0.1*19 = 20.9.
    EXPECT_EQ(calls.front(), "scale -1.9 1.1 20.9 -0.2");
    const auto axis = std::find(calls.begin(), calls.end(), "line 0 0 19 0");
    ASSERT_NE(axis, calls.end());
    // Index of the first call after the axis line, where the group ticks begin.
    const std::size_t groupTicks = static_cast<std::size_t>(axis - calls.begin()) + 1;
    // Each group adds three calls: a tick, a position and a label. The label stands 0.02*19 = 0.38
    // left of its tick.
    EXPECT_EQ(slice(calls, groupTicks, 6),
              (Calls{"line 0 0 0 0.04", "at -0.38 -0.02", "print ' 1'", "line 1 0 1 0.04",
                     "at 0.62 -0.02", "print ' 2'"}));
    // Skipping 19 groups of three calls reaches the last group's tick. The caption follows at
    // 0.1*19 = 1.9.
    EXPECT_EQ(slice(calls, groupTicks + 19 * 3, 5),
              (Calls{"line 19 0 19 0.04", "at 18.62 -0.02", "print ' 20'", "at 1.9 -0.1",
                     "print 'Vertical:ratio per maximum,  Horizon:data numbers'"}));

    const auto trace = std::find(calls.begin(), calls.end(), "pen 3");
    ASSERT_NE(trace, calls.end());
    // Seven calls before the trace's pen is the title position, at 0.3*19 = 5.7, where one group
    // step gave 0.3.
    EXPECT_EQ(*(trace - 7), "at 5.7 1.08");
    const Calls segments(trace + 1, calls.end());
    // Each of the 19 segments takes four calls: colour, start dot, line and end dot. Every inner
    // dot is therefore drawn twice, and the radius grows to 0.01*19 = 0.19.
    ASSERT_EQ(segments.size(), 19u * 4);
    EXPECT_EQ(
        slice(segments, 0, 8),
        (Calls{"colour 255 0 0", "circle 0 0.05 0.19", "line 0 0.05 1 0.1", "circle 1 0.1 0.19",
               "colour 255 0 0", "circle 1 0.1 0.19", "line 1 0.1 2 0.15", "circle 2 0.15 0.19"}));
    EXPECT_EQ(segments.back(), "circle 19 1 0.19");
}

TEST(LineGraph, RatioIsTheValueTextOverTheMaximumTextUnlimited) {
    const struct {
        const char* name;
        const char* value;
        const char* maximum;
        const char* expectedDot;
    } cases[] = {
        {"half", "14.0", "    28.0", "circle 0 0.5 0.01"},
        {"no number", "        ", "    28.0", "circle 0 0 0.01"},
        {"above the area", "56.0", "    28.0", "circle 0 2 0.01"},
        {"negative maximum", "14.0", "   -28.0", "circle 0 -0.5 0.01"},
    };
    // The second group is 0.0 in every case, so the first circle is always the first group's. A
    // blank value gives ratio 0, 56 over 28 gives 2 unclamped, and a negative maximum gives -0.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Calls calls =
            drawn(batteryVoltageStore({c.value, "0.0"}, c.maximum), oresenChannel("BatAVol"));
        const auto firstDot = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("circle", 0) == 0;
        });
        ASSERT_NE(firstDot, calls.end());
        EXPECT_EQ(*firstDot, c.expectedDot);
    }
}

// With a maximum of 0 only the font reset and the trace's pen follow the title: no colour, dot or
// line is drawn.
TEST(LineGraph, MaximumOfZeroDrawsTheTitleWithoutTrace) {
    const Calls calls =
        drawn(batteryVoltageStore({"0.0", "0.0"}, "     0.0"), oresenChannel("BatAVol"));

    const auto title = std::find(calls.begin(), calls.end(), "print 'Battery Voltage'");
    ASSERT_NE(title, calls.end());
    EXPECT_EQ(Calls(title + 1, calls.end()), (Calls{"regular", "size 10", "pen 3"}));
}

TEST(OresenChannelTitles, LookupIsExactAndCaseSensitive) {
    const struct {
        const char* title;
        const char* expectedMenuItem;  // nullptr: no row
    } cases[] = {
        {"Analog Tx Power", "AnalWatt"},
        {"Analog  Tx Power", nullptr},
        {"Battery Cell Temp.", "ButTemp"},
        {"sun angle", nullptr},
        {"", nullptr},
    };
    // A doubled space, lower case or an empty title finds no row; only the exact title text
    // matches.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const OresenChannel* row = FindOresenChannelByTitle(c.title);
        if (c.expectedMenuItem == nullptr) {
            EXPECT_EQ(row, nullptr);
        } else {
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->menuItem(), c.expectedMenuItem);
        }
    }
}

// The line graph window picks its channel by the title the bar graph window kept.
TEST(OresenChannelTitles, EveryBarChannelTitleNamesALineGraphOfTheSameCell) {
    // Every bar title must find a line graph row of the same slot, because the line graph window
    // looks its channel up by that title.
    for (const BarChannel& bar : BarChannels) {
        SCOPED_TRACE(std::string(bar.title()));
        const OresenChannel* row = FindOresenChannelByTitle(bar.title());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->slot, bar.slot);
    }
}

}  // namespace
}  // namespace kestrova
