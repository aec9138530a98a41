#include "graphs/HistoryPlot.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "RecordingSurface.h"

namespace kestrova {
namespace {

constexpr PlotTime kDay = 86400;
constexpr PlotTime kMarch1 = 1772323200;  // 2026-03-01T00:00:00Z

TEST(ThinToColumns, KeepsFirstLastLowAndHighOfEachColumn) {
    // Ten seconds over five columns: two seconds a column.
    const std::vector<TimeValue> points = {
        {-5, 100}, {0, 3}, {1, 9}, {1, 1}, {1, 4}, {4, 7}, {9, -2}, {10, 50},
    };
    const std::vector<PlotColumn> columns = ThinToColumns(points, 0, 9, 5);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].x, 0);
    EXPECT_EQ(columns[0].first, 3);
    EXPECT_EQ(columns[0].last, 4);
    EXPECT_EQ(columns[0].low, 1);
    EXPECT_EQ(columns[0].high, 9);
    EXPECT_EQ(columns[0].highIndex, 2u);
    EXPECT_EQ(columns[0].lowIndex, 3u);
    EXPECT_EQ(columns[0].mean(), 4.25);
    EXPECT_EQ(columns[1].x, 2);
    EXPECT_EQ(columns[1].low, 7);
    EXPECT_EQ(columns[2].x, 4);
    EXPECT_EQ(columns[2].high, -2);

    EXPECT_TRUE(ThinToColumns(points, 20, 30, 5).empty());
    EXPECT_TRUE(ThinToColumns(points, 0, 9, 0).empty());
}

TEST(ThinToColumns, KeepsASpikeAmongAMillionPoints) {
    std::vector<TimeValue> points;
    for (PlotTime t = 0; t < 1000000; ++t) points.push_back({t, 14.0});
    points[654321].value = 99.0;
    const std::vector<PlotColumn> columns = ThinToColumns(points, 0, 999999, 800);
    ASSERT_EQ(columns.size(), 800u);
    const auto spike =
        std::max_element(columns.begin(), columns.end(),
                         [](const PlotColumn& a, const PlotColumn& b) { return a.high < b.high; });
    EXPECT_EQ(spike->high, 99.0);
    EXPECT_EQ(spike->highIndex, 654321u);
    EXPECT_EQ(spike->x, 523);
}

std::vector<std::string> labels(const std::vector<TimeTick>& ticks) {
    std::vector<std::string> result;
    for (const TimeTick& tick : ticks) result.push_back(tick.label);
    return result;
}

TEST(TimeTicks, LabelDaysMonthsOrYearsAsTheRangeNeeds) {
    using Labels = std::vector<std::string>;
    struct Case {
        const char* name;
        PlotTime from, to;
        int maxTicks;
        Labels expected;
    };
    const Case cases[] = {
        {"days", kMarch1 - 3600, kMarch1 + 3 * kDay, 10, {"1 Mar", "2 Mar", "3 Mar", "4 Mar"}},
        {"every other day",
         kMarch1,
         kMarch1 + 9 * kDay,
         5,
         {"2 Mar", "4 Mar", "6 Mar", "8 Mar", "10 Mar"}},
        {"months",
         kMarch1 + 1,
         kMarch1 + 130 * kDay,
         6,
         {"Apr 2026", "May 2026", "Jun 2026", "Jul 2026"}},
        {"quarters",
         kMarch1,
         kMarch1 + 365 * kDay,
         5,
         {"Apr 2026", "Jul 2026", "Oct 2026", "Jan 2027"}},
        {"years",
         kMarch1,
         kMarch1 + 3650 * kDay,
         12,
         {"2027", "2028", "2029", "2030", "2031", "2032", "2033", "2034", "2035", "2036"}},
        {"every other year",
         kMarch1,
         kMarch1 + 3650 * kDay,
         5,
         {"2028", "2030", "2032", "2034", "2036"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(TimeTicks(c.from, c.to, c.maxTicks)), c.expected);
    }
    EXPECT_EQ(TimeTicks(kMarch1, kMarch1 + kDay, 10).front().time, kMarch1);
}

TEST(NiceTicks, StepsOfOneTwoOrFive) {
    ValueTicks ticks = NiceTicks(13.1, 15.9, 5);
    EXPECT_EQ(ticks.values, (std::vector<double>{13.5, 14.0, 14.5, 15.0, 15.5}));
    EXPECT_EQ(ticks.decimals, 1);
    ticks = NiceTicks(-130, 1240, 6);
    EXPECT_EQ(ticks.values, (std::vector<double>{0, 500, 1000}));
    EXPECT_EQ(ticks.decimals, 0);
    EXPECT_TRUE(NiceTicks(5, 5, 5).values.empty());
}

TEST(SpanOf, FillsOpenEndsFromThePoints) {
    const std::vector<TimeValue> points = {{100, 1}, {500, 2}};
    EXPECT_EQ(SpanOf({}, {}, points, 0).from, 100);
    EXPECT_EQ(SpanOf({}, {}, points, 0).to, 500);
    EXPECT_EQ(SpanOf(50, {}, points, 0).to, 500);
    EXPECT_EQ(SpanOf({}, {}, {{100, 1}}, 0).from, 100 - kDay);
    EXPECT_EQ(SpanOf({}, {}, {}, 40 * kDay).from, 10 * kDay);
}

TEST(DrawHistoryPlot, DrawsTitleAxesAndOneStrokePerColumn) {
    std::vector<TimeValue> points;
    for (PlotTime t = 0; t < 3 * kDay; t += 60)
        points.push_back({kMarch1 + t, 14.0 + double(t % 7200) / 7200});
    RecordingSurface surface;
    HistoryPlotRequest request{
        "Battery Voltage", "V", kMarch1, kMarch1 + 3 * kDay - 1, 600, 300, 1.0};
    const HistoryFrame frame = DrawHistoryPlot(surface, request, points);

    EXPECT_EQ(surface.calls[0], "scale 0 0 600 300");
    EXPECT_NE(std::find(surface.calls.begin(), surface.calls.end(), "print 'Battery Voltage [V]'"),
              surface.calls.end());
    for (const char* day : {"print '1 Mar'", "print '2 Mar'", "print '3 Mar'"}) {
        EXPECT_NE(std::find(surface.calls.begin(), surface.calls.end(), day), surface.calls.end())
            << day;
    }
    const int columns = static_cast<int>(frame.right - frame.left);
    EXPECT_EQ(frame.columns.size(), static_cast<std::size_t>(columns));
    EXPECT_LT(frame.low, 14.0);
    EXPECT_GT(frame.high, 15.0);
    // Every column is one stroke and one join: the drawing grows with the width, not the points.
    const auto lines =
        std::count_if(surface.calls.begin(), surface.calls.end(),
                      [](const std::string& call) { return call.rfind("line", 0) == 0; });
    EXPECT_LT(lines, 2 * columns + 60);
    EXPECT_EQ(frame.timeAt(frame.xOf(kMarch1 + kDay)), kMarch1 + kDay);
}

TEST(DrawHistoryPlot, SaysWhenThereIsNothingToShow) {
    RecordingSurface surface;
    const HistoryFrame frame =
        DrawHistoryPlot(surface, {"Sun Angle", "deg", kMarch1, kMarch1 + kDay, 600, 300, 1.0}, {});
    EXPECT_TRUE(frame.columns.empty());
    EXPECT_NE(
        std::find(surface.calls.begin(), surface.calls.end(), "print 'No values in this range.'"),
        surface.calls.end());
}

}  // namespace
}  // namespace kestrova
