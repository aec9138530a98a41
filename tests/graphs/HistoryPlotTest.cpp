/*
 * Checks the plot code through what it returns and what it draws. ThinToColumns, TimeTicks,
 * NiceTicks, SpanOf, PlotCaption and ReadingText are pure functions, checked by value.
 * DrawHistoryPlot and DrawPairsPlot draw onto a RecordingSurface, which keeps each drawing call as
 * a text line such as "print '...'", "colour r g b", "pen n" or "line ...", and the tests search
 * those lines. The frames the draw calls return are then read back through xOf, timeAt,
 * columnSpan, ColumnsNear and NearestPair, which map pixels to data and data to pixels.
 */
#include "graphs/HistoryPlot.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "RecordingSurface.h"

namespace kestrova {
namespace {

constexpr PlotTime kDay = 86400;
constexpr PlotTime kMarch1 = 1772323200;       // 2026-03-01T00:00:00Z
constexpr PlotTime kNewYear2027 = 1798761600;  // 2027-01-01T00:00:00Z

// Points at -5 and 10 fall outside 0..9 and are dropped. Column 0 holds t 0 and 1, with values 3,
// 9, 1 and 4, so its mean is 17 / 4 = 4.25. Columns 1 and 3 get no points and are left out rather
// than returned empty, which is why only three come back.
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
    EXPECT_EQ(columns[0].mean(), 4.25);
    EXPECT_EQ(columns[1].x, 2);
    EXPECT_EQ(columns[1].low, 7);
    EXPECT_EQ(columns[2].x, 4);
    EXPECT_EQ(columns[2].high, -2);

    // A range holding no point, and a request for zero columns, both give no columns.
    EXPECT_TRUE(ThinToColumns(points, 20, 30, 5).empty());
    EXPECT_TRUE(ThinToColumns(points, 0, 9, 0).empty());
}

// A million seconds over 800 columns is 1250 seconds a column. The spike at 654321 therefore lands
// in column 654321 / 1250 = 523, and its value survives as that column's high instead of being
// averaged away.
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
    EXPECT_EQ(spike->x, 523);
}

// Collects only the label texts, so the cases below can compare whole label lists at once.
std::vector<std::string> labels(const std::vector<TimeTick>& ticks) {
    std::vector<std::string> result;
    for (const TimeTick& tick : ticks) result.push_back(tick.label);
    return result;
}

// Each case gives a range and a most number of ticks, and expects the step and the label form that
// fit. A tick at midnight names its day in place of a clock time. The first tick of a new year
// adds the year. Month ticks always carry the year.
TEST(TimeTicks, LabelDaysMonthsOrYearsAsTheRangeNeeds) {
    using Labels = std::vector<std::string>;
    struct Case {
        const char* name;
        PlotTime from, to;
        int maxTicks;
        Labels expected;
    };
    const Case cases[] = {
        {"quarter hours",
         kMarch1 - 1800,
         kMarch1 + 1800,
         5,
         {"23:30", "23:45", "1 Mar", "00:15", "00:30"}},
        {"hours", kMarch1 + 3600 + 1, kMarch1 + 10 * 3600, 4, {"03:00", "06:00", "09:00"}},
        {"days", kMarch1 - 3600, kMarch1 + 3 * kDay, 5, {"1 Mar", "2 Mar", "3 Mar", "4 Mar"}},
        {"hours over a few days",
         kMarch1 - 3600,
         kMarch1 + 3 * kDay,
         10,
         {"1 Mar", "12:00", "2 Mar", "12:00", "3 Mar", "12:00", "4 Mar"}},
        {"days into a new year",
         kNewYear2027 - 3 * kDay,
         kNewYear2027 + 3 * kDay,
         7,
         {"29 Dec 2026", "30 Dec", "31 Dec", "1 Jan 2027", "2 Jan", "3 Jan", "4 Jan"}},
        {"hours into a new year",
         kNewYear2027 - 3600 * 5,
         kNewYear2027 + 3600 * 5,
         4,
         {"21:00", "1 Jan 2027", "03:00"}},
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
    // SCOPED_TRACE names the failing case, since all cases run in one loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(TimeTicks(c.from, c.to, c.maxTicks)), c.expected);
    }
    // The range's start counts as inside it, so a range starting exactly on midnight gets its
    // first tick there.
    EXPECT_EQ(TimeTicks(kMarch1, kMarch1 + kDay, 10).front().time, kMarch1);
}

TEST(NiceTicks, GivesThreeTicksAtLeastWhereThreeFit) {
    const struct {
        double low, high;
        int maxTicks;
        std::size_t count;
        double first, last;
    } cases[] = {
        {0.05, 0.95, 3, 4, 0.2, 0.8},
        {13.92, 14.41, 3, 3, 14.0, 14.4},
        {-5, 95, 3, 5, 0, 80},
        {0.05, 0.95, 2, 1, 0.5, 0.5},  // room for two labels alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.low);
        SCOPED_TRACE(c.maxTicks);
        const ValueTicks ticks = NiceTicks(c.low, c.high, c.maxTicks);
        ASSERT_EQ(ticks.values.size(), c.count);
        EXPECT_NEAR(ticks.values.front(), c.first, 1e-9);
        EXPECT_NEAR(ticks.values.back(), c.last, 1e-9);
    }
}

// 13.1..15.9 with five allowed takes steps of 0.5, so labels need one decimal. -130..1240 with six
// takes steps of 500, since steps of 200 would give seven ticks. A range of zero width gets no
// ticks.
TEST(NiceTicks, StepsOfOneTwoOrFive) {
    ValueTicks ticks = NiceTicks(13.1, 15.9, 5);
    EXPECT_EQ(ticks.values, (std::vector<double>{13.5, 14.0, 14.5, 15.0, 15.5}));
    EXPECT_EQ(ticks.decimals, 1);
    ticks = NiceTicks(-130, 1240, 6);
    EXPECT_EQ(ticks.values, (std::vector<double>{0, 500, 1000}));
    EXPECT_EQ(ticks.decimals, 0);
    EXPECT_TRUE(NiceTicks(5, 5, 5).values.empty());
}

// An open end takes the time of the first or last point. A single point gets a span reaching a day
// before it. With no points, from falls 30 days before the fourth argument: 40 days gives 10.
TEST(SpanOf, FillsOpenEndsFromThePoints) {
    const std::vector<TimeValue> points = {{100, 1}, {500, 2}};
    EXPECT_EQ(SpanOf({}, {}, points, 0).from, 100);
    EXPECT_EQ(SpanOf({}, {}, points, 0).to, 500);
    EXPECT_EQ(SpanOf(50, {}, points, 0).to, 500);
    EXPECT_EQ(SpanOf({}, {}, {{100, 1}}, 0).from, 100 - kDay);
    EXPECT_EQ(SpanOf({}, {}, {}, 40 * kDay).from, 10 * kDay);
}

// Matches a whole print call, so the text must equal a printed line exactly, not just appear
// inside one.
bool printed(const RecordingSurface& surface, const std::string& text) {
    return std::find(surface.calls.begin(), surface.calls.end(), "print '" + text + "'") !=
           surface.calls.end();
}

std::size_t countOf(const RecordingSurface& surface, const std::string& call) {
    return static_cast<std::size_t>(std::count(surface.calls.begin(), surface.calls.end(), call));
}

// Three days of one-minute points, 4320 in all. Each value climbs from base towards base + 1 over
// every two hours and then drops back, so each series has a known range just under one unit wide.
PlotSeries seriesOf(std::string name, std::string unit, double base) {
    PlotSeries series{std::move(name), std::move(unit), {}};
    for (PlotTime t = 0; t < 3 * kDay; t += 60)
        series.points.push_back({kMarch1 + t, base + double(t % 7200) / 7200});
    return series;
}

// The caption lists each series as name [unit] and ends with the UTC days the range touches.
TEST(PlotCaption, NamesTheChannelsAndTheDays) {
    const std::vector<PlotSeries> two = {{"Battery Voltage", "V", {}},
                                         {"Battery Current", "mA", {}}};
    EXPECT_EQ(PlotCaption(two, kMarch1, kMarch1 + 30 * kDay + 5),
              "KS-41 — Battery Voltage [V], Battery Current [mA] — 2026-03-01 to 2026-03-31");
    // Within one UTC day the day is named once.
    EXPECT_EQ(PlotCaption({two[0]}, kMarch1 + 10, kMarch1 + kDay - 1),
              "KS-41 — Battery Voltage [V] — 2026-03-01");
    // One second before midnight is enough to name two days.
    EXPECT_EQ(PlotCaption({two[0]}, kMarch1 - 1, kMarch1),
              "KS-41 — Battery Voltage [V] — 2026-02-28 to 2026-03-01");
    // For pairs, the second channel is named first, against the first.
    const PlotPairs pairs{"Solar Current", "mA", "Battery Cell Temp.", "C", {}};
    EXPECT_EQ(PlotCaption(pairs, kMarch1, kMarch1 + 2 * kDay),
              "KS-41 — Battery Cell Temp. [C] against Solar Current [mA] — 2026-03-01 to "
              "2026-03-03");
}

// Four names are too wide for 900 pixels. The line breaks after the third name's comma, and the
// dash before the days starts the second line's tail.
TEST(DrawHistoryPlot, BreaksALongCaptionAfterACommaOrBeforeADash) {
    std::vector<PlotSeries> series;
    for (int i = 1; i <= 4; ++i)
        series.push_back({"Structure Temp. " + std::to_string(i), "C", {}});
    RecordingSurface surface;
    // The five request fields, in order, are from, to, width, height and a last value of 1.0;
    // LimitDrawingTest builds its request from the first four alone.
    DrawHistoryPlot(surface, {kMarch1, kMarch1 + 3 * kDay, 900, 400, 1.0}, series);
    EXPECT_TRUE(printed(surface,
                        "KS-41 — Structure Temp. 1 [C], Structure Temp. 2 [C], "
                        "Structure Temp. 3 [C],"));
    EXPECT_TRUE(printed(surface, "Structure Temp. 4 [C] — 2026-03-01 to 2026-03-04"));

    // Narrower than a name: between its words.
    surface.calls.clear();
    DrawHistoryPlot(surface, {kMarch1, kMarch1 + 3 * kDay, 100, 400, 1.0}, {series[0]});
    EXPECT_TRUE(printed(surface, "Structure"));
    EXPECT_TRUE(printed(surface, "Temp. 1"));
}

// The first call scales the drawing to the request's width and height. The legend prints the
// series name again beside the caption.
TEST(DrawHistoryPlot, DrawsCaptionAxesAndOneStrokePerColumn) {
    RecordingSurface surface;
    HistoryPlotRequest request{kMarch1, kMarch1 + 3 * kDay - 1, 600, 300, 1.0};
    const HistoryFrame frame =
        DrawHistoryPlot(surface, request, {seriesOf("Battery Voltage", "V", 14.0)});

    EXPECT_EQ(surface.calls[0], "scale 0 0 600 300");
    EXPECT_TRUE(printed(surface, "KS-41 — Battery Voltage [V] — 2026-03-01 to 2026-03-03"));
    EXPECT_TRUE(printed(surface, "Battery Voltage [V]"));  // the legend
    for (const char* day : {"1 Mar", "2 Mar", "3 Mar"}) EXPECT_TRUE(printed(surface, day)) << day;
    ASSERT_EQ(frame.panels.size(), 1u);
    ASSERT_EQ(frame.columns.size(), 1u);
    // One thinned column per pixel between the plot's left and right edges, whatever the number of
    // points.
    const int columns = static_cast<int>(frame.right - frame.left);
    EXPECT_EQ(frame.columns[0].size(), static_cast<std::size_t>(columns));
    EXPECT_LT(frame.panels[0].low, 14.0);
    EXPECT_GT(frame.panels[0].high, 15.0);
    // The panel starts below the top and ends at least 20 pixels above the bottom, leaving room
    // for the time labels.
    EXPECT_GT(frame.panels[0].top, 0);
    EXPECT_LE(frame.panels[0].bottom, 300 - 20);
    // Every column is one stroke and one join: the drawing grows with the width, not the points.
    const auto lines =
        std::count_if(surface.calls.begin(), surface.calls.end(),
                      [](const std::string& call) { return call.rfind("line", 0) == 0; });
    // 4320 points would give thousands of segments. The bound allows two per column plus a fixed
    // number for axes and ticks.
    EXPECT_LT(lines, 2 * columns + 60);
    // xOf and timeAt are inverses for a time that falls on a pixel.
    EXPECT_EQ(frame.timeAt(frame.xOf(kMarch1 + kDay)), kMarch1 + kDay);
}

// Two currents of one unit: one panel, or a panel each when asked, so that neither is
// flattened beside the other; a series keeps the colour it is given; a hidden one is named
// in the legend and not drawn.
TEST(DrawHistoryPlot, GivesAPanelEachWhenAskedKeepsColoursAndLeavesHiddenSeriesOut) {
    std::vector<PlotSeries> series = {seriesOf("Battery Current", "mA", -100),
                                      seriesOf("Solar Current", "mA", 500),
                                      seriesOf("Spin Period", "msec", 19000)};
    series[0].colour = 2;
    series[2].hidden = true;
    HistoryPlotRequest request{kMarch1, kMarch1 + 3 * kDay - 1, 800, 600, 1.0};
    RecordingSurface byUnit;
    // panelOf maps each series index to its panel. By unit, the two mA series share panel 0 and
    // msec gets panel 1.
    EXPECT_EQ(DrawHistoryPlot(byUnit, request, series).panelOf,
              (std::vector<std::size_t>{0, 0, 1}));
    request.panelPerSeries = true;
    RecordingSurface surface;
    const HistoryFrame frame = DrawHistoryPlot(surface, request, series);
    EXPECT_EQ(frame.panelOf, (std::vector<std::size_t>{0, 1, 2}));
    // Battery current runs from -100 to just under -99, so on its own panel the scale stays below
    // zero instead of stretching to the solar current's 500.
    EXPECT_LT(frame.panels[0].high, 0);  // battery current alone: its own scale
    EXPECT_FALSE(frame.columns[0].empty());
    // A hidden series is not thinned or drawn, but it keeps a legend entry of non-zero width.
    EXPECT_TRUE(frame.columns[2].empty());
    ASSERT_EQ(frame.legend.size(), 3u);
    EXPECT_EQ(frame.legend[2].series, 2u);
    EXPECT_LT(frame.legend[2].left, frame.legend[2].right);
    EXPECT_TRUE(printed(surface, "Spin Period [msec]"));
    const auto colour = [](Rgb rgb) {
        return "colour " + std::to_string(rgb.red) + " " + std::to_string(rgb.green) + " " +
               std::to_string(rgb.blue);
    };
    const auto uses = [&](Rgb rgb) {
        return std::count(surface.calls.begin(), surface.calls.end(), colour(rgb));
    };
    EXPECT_GT(uses(SeriesColour(2)), 0);  // the battery current's, given
    EXPECT_GT(uses(SeriesColour(1)), 0);  // the solar current's, by its place
    EXPECT_EQ(uses(SeriesColour(0)), 0);  // no series has the first
}

// Panels follow the order in which each unit first appears: C takes 0, V takes 1 and mA takes 2.
TEST(DrawHistoryPlot, SharesAPanelPerUnitAndStacksTheOthers) {
    std::vector<PlotSeries> series = {
        seriesOf("Structure Temp. 1", "C", 10), seriesOf("Battery Voltage", "V", 14),
        seriesOf("Structure Temp. 2", "C", 30), seriesOf("Solar Current", "mA", 500)};
    // The spike must widen the mA panel's scale past 2000, because it is kept as a column high.
    series[3].points.front().value = 2000;  // a spike
    RecordingSurface surface;
    const HistoryFrame frame =
        DrawHistoryPlot(surface, {kMarch1, kMarch1 + 3 * kDay - 1, 800, 600, 1.0}, series);

    EXPECT_EQ(frame.panelOf, (std::vector<std::size_t>{0, 1, 0, 2}));
    ASSERT_EQ(frame.panels.size(), 3u);
    // The temperatures' panel spans both; each panel its own scale.
    EXPECT_LT(frame.panels[0].low, 10);
    EXPECT_GT(frame.panels[0].high, 31);
    EXPECT_LT(frame.panels[1].high, 16);
    EXPECT_GT(frame.panels[2].high, 2000);
    for (std::size_t p = 1; p < frame.panels.size(); ++p) {
        EXPECT_GT(frame.panels[p].top, frame.panels[p - 1].bottom);  // stacked, not overlapping
    }
    // The frame's top and bottom are those of its outer panels.
    EXPECT_EQ(frame.top(), frame.panels[0].top);
    EXPECT_EQ(frame.bottom(), frame.panels[2].bottom);
    // Each series in its own colour; the time labels once, below the last panel.
    for (std::size_t i = 0; i < series.size(); ++i) {
        const Rgb c = SeriesColour(i);
        EXPECT_GT(countOf(surface, "colour " + std::to_string(c.red) + " " +
                                       std::to_string(c.green) + " " + std::to_string(c.blue)),
                  0u)
            << i;
    }
    // Each time label is printed only once, under the last panel, even with three panels stacked.
    EXPECT_EQ(countOf(surface, "print '2 Mar'"), 1u);
}

// Five series are given; extra series beyond kMostSeries get no columns, and the fifth's name is
// not printed.
TEST(DrawHistoryPlot, DrawsNoMoreThanFourSeries) {
    std::vector<PlotSeries> series;
    for (int i = 0; i < 5; ++i) series.push_back(seriesOf("T" + std::to_string(i), "C", i));
    RecordingSurface surface;
    const HistoryFrame frame =
        DrawHistoryPlot(surface, {kMarch1, kMarch1 + 3 * kDay - 1, 800, 400, 1.0}, series);
    EXPECT_EQ(frame.columns.size(), kMostSeries);
    EXPECT_FALSE(printed(surface, "T4 [C]"));
}

// A series with no points in range still gets an empty column list. The message is printed instead
// of the data, and no value scale is drawn.
TEST(DrawHistoryPlot, SaysWhenThereIsNothingToShow) {
    RecordingSurface surface;
    HistoryPlotRequest request{kMarch1, kMarch1 + kDay, 600, 300, 1.0};
    HistoryFrame frame = DrawHistoryPlot(surface, request, {{"Sun Angle", "deg", {}}});
    EXPECT_TRUE(frame.columns[0].empty());
    EXPECT_TRUE(printed(surface, "No values in this range."));
    EXPECT_FALSE(printed(surface, "0.0"));  // no scale without values

    // Without any series, and in the caller's words.
    surface.calls.clear();
    request.emptyText = "Choose a channel.";
    // Without any series there is still one panel, and the caption names only the days.
    frame = DrawHistoryPlot(surface, request, {});
    EXPECT_EQ(frame.panels.size(), 1u);
    EXPECT_TRUE(printed(surface, "Choose a channel."));
    EXPECT_TRUE(printed(surface, "KS-41 — 2026-03-01 to 2026-03-02"));

    // A text of several lines is said line by line.
    surface.calls.clear();
    // The empty text is split at each newline and every part printed as its own line.
    request.emptyText = "The archive holds no passes yet.\nDecode a data file.";
    DrawHistoryPlot(surface, request, {});
    EXPECT_TRUE(printed(surface, "The archive holds no passes yet."));
    EXPECT_TRUE(printed(surface, "Decode a data file."));
}

// A frame of 100 seconds over ten pixel columns from pixel 50: ten seconds a column.
HistoryFrame TenColumns(std::vector<std::vector<PlotColumn>> columns) {
    // Pixel columns 0 to 9 lie between left 50 and right 60. Times 1000 to 1099 give ten seconds
    // to each column, and every series sits on panel 0.
    HistoryFrame frame;
    frame.left = 50;
    frame.right = 60;
    frame.from = 1000;
    frame.to = 1099;
    frame.panelOf.assign(columns.size(), 0);
    frame.columns = std::move(columns);
    return frame;
}

// The sixth field works as a running sum: mean() divides it by the seventh, the count. With count
// 1, the sum is the value itself.
PlotColumn ColumnAt(int x, double value) {
    return {x, value, value, value, value, value, 1};
}

// One entry per series, null when none of its columns lies within reach. At 52.5, columns 1 (51.5)
// and 3 (53.5) are both 1 away, so column 1 wins. At 70, column 9 (59.5) is 10.5 away and series
// 1's column 8 (58.5) is 11.5 away, both within 12. A distance equal to the reach counts.
TEST(ColumnsNear, ReadsEachSeriesColumnDrawnNearestWithinReach) {
    // Columns are drawn through their middles: column 3 at pixel 53.5.
    const HistoryFrame frame =
        TenColumns({{ColumnAt(1, 10), ColumnAt(3, 30), ColumnAt(9, 90)}, {ColumnAt(8, 1)}, {}});
    struct Case {
        double x;
        double reach;
        std::vector<double> expected;  // per series the column's value, -1 for none
    };
    const Case cases[] = {
        // Of two at one distance the earlier column wins.
        {53.5, 0, {30, -1, -1}},   {52.5, 1, {10, -1, -1}},  {52.6, 1, {30, -1, -1}},
        {56.5, 1.5, {-1, -1, -1}}, {57.5, 1, {-1, 1, -1}},   {70, 12, {90, 1, -1}},
        {40, 11.5, {10, -1, -1}},  {40, 11.4, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        std::vector<double> read;
        for (const PlotColumn* column : ColumnsNear(frame, c.x, c.reach))
            read.push_back(column != nullptr ? column->mean() : -1);
        EXPECT_EQ(read, c.expected);
    }
}

// 100 seconds over 10 columns: column 0 covers 1000 to 1009 and column 9 covers 1090 to 1099, ends
// included.
TEST(ColumnSpan, GivesTheTimesAPixelColumnCovers) {
    const HistoryFrame frame = TenColumns({});
    EXPECT_EQ(frame.columnSpan(0).from, 1000);
    EXPECT_EQ(frame.columnSpan(0).to, 1009);
    EXPECT_EQ(frame.columnSpan(9).from, 1090);
    EXPECT_EQ(frame.columnSpan(9).to, 1099);
    // Each time of a column's span thins into that column.
    std::vector<TimeValue> points;
    for (PlotTime t = frame.columnSpan(4).from; t <= frame.columnSpan(4).to; ++t)
        points.push_back({t, 1});
    // The ten seconds 1040 to 1049 all thin into column 4, so columnSpan and ThinToColumns split
    // time the same way.
    const std::vector<PlotColumn> thinned = ThinToColumns(points, 1000, 1099, 10);
    ASSERT_EQ(thinned.size(), 1u);
    EXPECT_EQ(thinned[0].x, 4);
    EXPECT_EQ(thinned[0].count, 10u);
}

// The mean is printed with one decimal, so 8.25 reads 8.2. The low to high range is added only
// when they differ; 16.4 / 2 gives the mean 8.2 with a range of 8.0 to 8.4.
TEST(ReadingText, SaysTheMeanAndTheRangeOfSeveralValues) {
    const PlotSeries voltage{"Battery Voltage", "V", {}};
    EXPECT_EQ(ReadingText(voltage, ColumnAt(0, 8.25)), "Battery Voltage: 8.2 V");
    const PlotColumn several{0, 8.0, 8.4, 8.0, 8.4, 16.4, 2};
    EXPECT_EQ(ReadingText(voltage, several), "Battery Voltage: 8.2 V (8.0 to 8.4)");
    const PlotColumn same{0, 8.0, 8.0, 8.0, 8.0, 24.0, 3};
    EXPECT_EQ(ReadingText(voltage, same), "Battery Voltage: 8.0 V");
}

// 50 hourly pairs with x from 100 to 590 and y from 20 down to 10.2. The repeated last pair is
// drawn only once, so 50 dots remain. Each dot is a pen 5 call preceded by its colour call.
TEST(DrawPairsPlot, DrawsNamedAxesAndDotsColouredByTime) {
    PlotPairs pairs{"Solar Current", "mA", "Battery Cell Temp.", "C", {}};
    for (int i = 0; i < 50; ++i)
        pairs.pairs.push_back({kMarch1 + i * 3600, 100.0 + i * 10, 20.0 - i * 0.2});
    pairs.pairs.push_back(pairs.pairs.back());  // one on top of another: drawn once
    RecordingSurface surface;
    const PairsFrame frame =
        DrawPairsPlot(surface, {kMarch1, kMarch1 + 3 * kDay - 1, 1000, 400, 1.0}, pairs);

    EXPECT_TRUE(printed(surface,
                        "KS-41 — Battery Cell Temp. [C] against Solar Current [mA] — "
                        "2026-03-01 to 2026-03-03"));
    EXPECT_TRUE(printed(surface, "Battery Cell Temp. [C]"));
    EXPECT_TRUE(printed(surface, "Solar Current [mA]"));
    EXPECT_TRUE(printed(surface, "2026-03-01"));  // the colour key's ends
    EXPECT_TRUE(printed(surface, "2026-03-03"));
    EXPECT_LT(frame.xLow, 100);
    EXPECT_GT(frame.xHigh, 590);
    EXPECT_LT(frame.y.low, 10.2);
    EXPECT_GT(frame.y.high, 20);
    EXPECT_EQ(countOf(surface, "pen 5"), 50u);
    // The oldest dot in the oldest colour, the newest in the newest.
    const Rgb oldest = TimeColour(0);
    const Rgb newest = TimeColour(1);
    EXPECT_FALSE(oldest == newest);
    const auto colourCall = [](Rgb c) {
        return "colour " + std::to_string(c.red) + " " + std::to_string(c.green) + " " +
               std::to_string(c.blue);
    };
    const auto firstDot = std::find(surface.calls.begin(), surface.calls.end(), "pen 5");
    ASSERT_NE(firstDot, surface.calls.end());
    EXPECT_EQ(*std::prev(firstDot), colourCall(oldest));
    // The reverse search's base() points just past the last pen 5 call, so stepping back two
    // reaches the colour call set before it.
    EXPECT_EQ(
        *std::prev(std::find(surface.calls.rbegin(), surface.calls.rend(), "pen 5").base(), 2),
        colourCall(newest));

    // The mouse on a dot names its pair; off every dot none.
    const PairValue& tenth = pairs.pairs[10];
    // NearestPair gives the index of the pair within 6 pixels of the point, one pixel off here, or
    // -1 when none is that close.
    EXPECT_EQ(NearestPair(frame, pairs.pairs, frame.xOf(tenth.x) + 1, frame.y.yOf(tenth.y), 6), 10);
    EXPECT_EQ(NearestPair(frame, pairs.pairs, frame.left + 1, frame.y.top + 1, 6), -1);
}

TEST(DrawPairsPlot, ShowsTheValuesOfAWindowAloneAndNamesNoPairOutsideIt) {
    PlotPairs pairs{"Solar Current", "mA", "Battery Cell Temp.", "C", {}};
    for (int i = 0; i < 50; ++i)
        pairs.pairs.push_back({kMarch1 + i * 3600, 100.0 + i * 10, 20.0 - i * 0.2});
    RecordingSurface surface;
    HistoryPlotRequest request{kMarch1, kMarch1 + 3 * kDay - 1, 1000, 400, 1.0};
    // x from 200 to 300 holds pairs 10 to 20; y to 17.5 leaves out 10 to 12.
    request.pairsWindow = PairsWindow{200, 300, 10, 17.5};
    const PairsFrame frame = DrawPairsPlot(surface, request, pairs);
    EXPECT_TRUE(frame.window() == *request.pairsWindow);
    EXPECT_EQ(countOf(surface, "pen 5"), 8u);
    EXPECT_DOUBLE_EQ(frame.valueAtX(frame.xOf(250)), 250);
    EXPECT_DOUBLE_EQ(frame.y.valueAt(frame.y.yOf(12.5)), 12.5);
    const PairValue& eleventh = pairs.pairs[11];
    // Pair 11's y of 17.8 lies above the window, so pointing at its x on the window's top edge
    // names no pair.
    EXPECT_EQ(NearestPair(frame, pairs.pairs, frame.xOf(eleventh.x), frame.y.top, 6), -1);
    const PairValue& fifteenth = pairs.pairs[15];
    EXPECT_EQ(NearestPair(frame, pairs.pairs, frame.xOf(fifteenth.x), frame.y.yOf(fifteenth.y), 6),
              15);
}

// When the span is one day, the colour key labels its ends with hours and minutes as well as the
// date.
TEST(DrawPairsPlot, KeysPairsOfOneDayByTheirTimes) {
    const PlotPairs pairs{"Solar Current",
                          "mA",
                          "Battery Voltage",
                          "V",
                          {{kMarch1, 1, 1}, {kMarch1 + 5 * 3600, 2, 2}}};
    RecordingSurface surface;
    DrawPairsPlot(surface, {kMarch1, kMarch1 + kDay, 800, 400, 1.0}, pairs);
    EXPECT_TRUE(printed(surface, "2026-03-01 00:00"));
    EXPECT_TRUE(printed(surface, "2026-03-01 05:00"));
}

// Even with no pairs, the axis names are printed beside the message.
TEST(DrawPairsPlot, SaysWhenThereIsNothingToShow) {
    RecordingSurface surface;
    const PlotPairs pairs{"Sun Angle", "deg", "Solar Current", "mA", {}};
    DrawPairsPlot(surface, {kMarch1, kMarch1 + kDay, 600, 300, 1.0}, pairs);
    EXPECT_TRUE(printed(surface, "No values in this range."));
    EXPECT_TRUE(printed(surface, "Sun Angle [deg]"));
}

}  // namespace
}  // namespace kestrova
