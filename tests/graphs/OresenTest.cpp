#include "graphs/Oresen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RecordingSurface.h"
#include "decoder/ChannelNames.h"
#include "graphs/BarGraph.h"

namespace kestrova {
namespace {

using Calls = std::vector<std::string>;

const OresenChannel& channel(std::string_view menuItem) {
    const OresenChannel* found = FindOresenChannelByMenuItem(menuItem);
    EXPECT_NE(found, nullptr) << menuItem;
    return found ? *found : OresenChannels.front();
}

// Battery Voltage of groups 0..values.size()-1, with its running maximum.
TelemetryStore batteryVoltageStore(const std::vector<const char*>& values, const char* maximum) {
    TelemetryStore store;
    store.LastGroup = static_cast<std::int16_t>(values.size() - 1);
    for (std::size_t g = 0; g < values.size(); ++g) {
        store.TlmValue(7, GroupRow(static_cast<int>(g), 1)).setRight(values[g]);
    }
    store.MaxData[4] = maximum;
    return store;
}

Calls drawn(const TelemetryStore& store, const OresenChannel& row) {
    RecordingSurface surface;
    DrawOresenAxes(surface, store);
    DrawOresenTrace(surface, store, row);
    return surface.calls;
}

Calls slice(const Calls& calls, std::size_t from, std::size_t count) {
    return Calls(calls.begin() + static_cast<std::ptrdiff_t>(from),
                 calls.begin() + static_cast<std::ptrdiff_t>(std::min(from + count, calls.size())));
}

// The calls that start with prefix, in order.
Calls only(const Calls& calls, const std::string& prefix) {
    Calls kept;
    for (const std::string& call : calls) {
        if (call.rfind(prefix, 0) == 0) kept.push_back(call);
    }
    return kept;
}

// Each text printed, after the position it was printed at.
Calls labels(const Calls& calls) {
    Calls placed;
    for (std::size_t i = 1; i < calls.size(); ++i) {
        if (calls[i].rfind("print ", 0) == 0 && calls[i - 1].rfind("at ", 0) == 0) {
            placed.push_back(calls[i - 1] + " " + calls[i].substr(6));
        }
    }
    return placed;
}

// The commands take a channel by any of its names; the windows' menu items must be among
// them, each naming the channel its window graphs.
TEST(GraphMenus, EveryMenuItemIsANameOfItsChannel) {
    for (const BarChannel& bar : BarChannels) {
        SCOPED_TRACE(bar.menuItem);
        const ReportChannel* channel = FindChannel(bar.menuItem);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->slot, bar.slot);
    }
    for (const OresenChannel& line : OresenChannels) {
        SCOPED_TRACE(line.menuItem);
        const ReportChannel* channel = FindChannel(line.menuItem);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->slot, line.slot);
    }
}

TEST(LineGraph, TwoGroupsDrawTheFrameTheTitleAndOneSegment) {
    const TelemetryStore store = batteryVoltageStore({"14.0", "28.0"}, "    28.0");
    const Calls calls = drawn(store, channel("BatAVol"));

    // Groups 1 and 2 stand at x = 0 and 1, ratios at y = 0 to 1, with margins for labels.
    EXPECT_EQ(calls.front(), "scale -0.1 1.1 1.1 -0.2");
    EXPECT_EQ(labels(calls), (Calls{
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
        const std::string y = tenth == 10 ? "1" : "0." + std::to_string(tenth);
        SCOPED_TRACE(y);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "line -0.02 " + y + " 0 " + y),
                  lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "line 1 " + y + " 1.02 " + y), lines.end());
    }
    // The axis, a tick per group, and the segment between the two dots.
    EXPECT_EQ(Calls(lines.begin() + 20, lines.end()),
              (Calls{"line 0 0 1 0", "line 0 0 0 0.04", "line 1 0 1 0.04", "line 0 0.5 1 1"}));
    EXPECT_EQ(only(calls, "circle"), (Calls{"circle 0 0.5 0.01", "circle 1 1 0.01"}));

    // The frame in black with a thin pen, the title above the middle in black, bold, 12
    // points, the trace light red with a thick pen, and 10 points regular left behind.
    EXPECT_EQ(only(calls, "colour"), (Calls{"colour 0 0 0", "colour 0 0 0", "colour 255 0 0"}));
    EXPECT_EQ(only(calls, "pen"), (Calls{"pen 1", "pen 3"}));
    const auto title = std::find(calls.begin(), calls.end(), "print 'Battery Voltage'");
    ASSERT_NE(title, calls.end());
    EXPECT_EQ(Calls(title - 4, title), (Calls{"at 0.3 1.08", "colour 0 0 0", "bold", "size 12"}));
    EXPECT_EQ(Calls(title + 1, title + 3), (Calls{"regular", "size 10"}));
}

TEST(LineGraph, TwentyGroupsLabelTicksOneToTwentyAndDrawNineteenSegments) {
    TelemetryStore store;
    store.LastGroup = 19;
    for (int g = 0; g < 20; ++g) store.SpinData[g].setRight(std::to_string((g + 1) * 100) + ".0");
    store.MaxData[0] = "  2000.0";
    const Calls calls = drawn(store, channel("Spin"));

    EXPECT_EQ(calls.front(), "scale -1.9 1.1 20.9 -0.2");
    const auto axis = std::find(calls.begin(), calls.end(), "line 0 0 19 0");
    ASSERT_NE(axis, calls.end());
    const std::size_t groupTicks = static_cast<std::size_t>(axis - calls.begin()) + 1;
    EXPECT_EQ(slice(calls, groupTicks, 6),
              (Calls{"line 0 0 0 0.04", "at -0.38 -0.02", "print ' 1'", "line 1 0 1 0.04",
                     "at 0.62 -0.02", "print ' 2'"}));
    EXPECT_EQ(slice(calls, groupTicks + 19 * 3, 5),
              (Calls{"line 19 0 19 0.04", "at 18.62 -0.02", "print ' 20'", "at 1.9 -0.1",
                     "print 'Vertical:ratio per maximum,  Horizon:data numbers'"}));

    const auto trace = std::find(calls.begin(), calls.end(), "pen 3");
    ASSERT_NE(trace, calls.end());
    EXPECT_EQ(*(trace - 7), "at 5.7 1.08");
    const Calls segments(trace + 1, calls.end());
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Calls calls =
            drawn(batteryVoltageStore({c.value, "0.0"}, c.maximum), channel("BatAVol"));
        const auto firstDot = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("circle", 0) == 0;
        });
        ASSERT_NE(firstDot, calls.end());
        EXPECT_EQ(*firstDot, c.expectedDot);
    }
}

TEST(LineGraph, MaximumOfZeroDrawsTheTitleWithoutTrace) {
    const Calls calls = drawn(batteryVoltageStore({"0.0", "0.0"}, "     0.0"), channel("BatAVol"));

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const OresenChannel* row = FindOresenChannelByTitle(c.title);
        if (c.expectedMenuItem == nullptr) {
            EXPECT_EQ(row, nullptr);
        } else {
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->menuItem, c.expectedMenuItem);
        }
    }
}

// The line graph window picks its channel by the title the bar graph window kept.
TEST(OresenChannelTitles, EveryBarChannelTitleNamesALineGraphOfTheSameCell) {
    for (const BarChannel& bar : BarChannels) {
        SCOPED_TRACE(std::string(bar.title));
        const OresenChannel* row = FindOresenChannelByTitle(bar.title);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->slot, bar.slot);
    }
}

// Each graph table names its channel by slot and keeps the title it shows; a wrong slot
// would draw another channel's values or scale by another channel's maximum, and shows as
// a title that is not its channel's name.
TEST(GraphChannelTables, EveryRowIsTheCatalogueChannelItsTitleNames) {
    for (const BarChannel& bar : BarChannels) {
        SCOPED_TRACE(std::string(bar.menuItem));
        ASSERT_GE(bar.slot, 0);
        ASSERT_LT(bar.slot, kReportChannelCount);
        EXPECT_EQ(bar.channel().name, bar.title);
    }
    for (const OresenChannel& line : OresenChannels) {
        SCOPED_TRACE(std::string(line.menuItem));
        ASSERT_GE(line.slot, 0);
        ASSERT_LT(line.slot, kReportChannelCount);
        EXPECT_EQ(line.channel().name, line.title);
        EXPECT_EQ(line.channel().slot, line.slot);
    }
}

}  // namespace
}  // namespace kestrova
