#include "graphs/LimitDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "RecordingSurface.h"

namespace kestrova::plot {
namespace {

// A plot area of columns 100 to 200 over seconds 0 to 99, one second a pixel, and a value
// axis of 0 at row 100 to 100 at row 0: a time t stands at column 100 + t and a value v at
// row 100 - v.
HistoryFrame Frame() {
    HistoryFrame frame;
    frame.left = 100;
    frame.right = 200;
    frame.from = 0;
    frame.to = 99;
    return frame;
}
constexpr ValueAxis kAxis{0, 100, 0, 100};

// Red low 10 from the beginning, then red low 20 and yellow low 30 from second 50.
PlotLimits SteppedLimits() {
    PlotLimits limits;
    limits.steps.push_back({kEverSince, 10, std::nullopt, std::nullopt, std::nullopt});
    limits.steps.push_back({50, 20, 30, std::nullopt, std::nullopt});
    return limits;
}

// The calls of a kind ("line", "colour") in order.
std::vector<std::string> CallsOf(const RecordingSurface& surface, const std::string& kind) {
    std::vector<std::string> calls;
    std::copy_if(surface.calls.begin(), surface.calls.end(), std::back_inserter(calls),
                 [&](const std::string& call) { return call.rfind(kind + ' ', 0) == 0; });
    return calls;
}

TEST(LimitDrawing, DrawsEachBoundAsStepsJoinedWhereTheLimitsChanged) {
    RecordingSurface surface;
    DrawLimitLines(surface, Frame(), kAxis, SteppedLimits(), Metrics(1));
    EXPECT_EQ(surface.calls, std::vector<std::string>({
                                 "pen 2",
                                 "colour 204 0 0",      // red low
                                 "line 100 90 150 90",  // 10 until second 50
                                 "line 150 80 200 80",  // 20 after
                                 "line 150 90 150 80",  // and the step between
                                 "colour 230 170 0",    // yellow low, from second 50 only
                                 "line 150 70 200 70",
                                 "colour 230 170 0",  // yellow high: none
                                 "colour 204 0 0",    // red high: none
                             }));

    // Zoomed into the first step, the later one is not drawn; a bound off the axis neither.
    HistoryFrame early = Frame();
    early.to = 40;
    RecordingSurface zoomed;
    PlotLimits limits = SteppedLimits();
    limits.steps.front().redHigh = 500;
    DrawLimitLines(zoomed, early, kAxis, limits, Metrics(1));
    EXPECT_EQ(CallsOf(zoomed, "line"), std::vector<std::string>({"line 100 90 200 90"}));
}

TEST(LimitDrawing, TintsTheRowsBeyondYellowAndRedBehindThePoints) {
    PlotLimits limits;
    limits.steps.push_back({50, 10, 20, 80, 95});
    RecordingSurface surface;
    DrawLimitZones(surface, Frame(), kAxis, limits, Metrics(1));
    // Per zone its colour and the rows it tints, from the first to the last.
    std::vector<std::string> zones;
    std::size_t rows = 0;
    std::string first;
    std::string last;
    const auto endZone = [&] {
        if (rows > 0) zones.push_back(std::to_string(rows) + " rows " + first + " to " + last);
        rows = 0;
    };
    for (const std::string& call : surface.calls) {
        if (call.rfind("colour ", 0) == 0) {
            endZone();
            zones.push_back(call);
        } else if (call.rfind("line ", 0) == 0) {
            if (rows++ == 0) first = call;
            last = call;
        }
    }
    endZone();
    EXPECT_EQ(zones, std::vector<std::string>({
                         "colour 249 224 224",  // at or below red low 10: rows 90 to 99
                         "10 rows line 150 90.5 200 90.5 to line 150 99.5 200 99.5",
                         "colour 250 238 204",  // from yellow low 20 down to red low
                         "10 rows line 150 80.5 200 80.5 to line 150 89.5 200 89.5",
                         "colour 249 224 224",  // at or above red high 95
                         "5 rows line 150 0.5 200 0.5 to line 150 4.5 200 4.5",
                         "colour 250 238 204",  // from yellow high 80 up to red high
                         "15 rows line 150 5.5 200 5.5 to line 150 19.5 200 19.5",
                     }));
}

TEST(LimitDrawing, MarksEachPixelOutOfLimitsOnceRedOverYellow) {
    PlotLimits limits;
    limits.marks = {{10, 5, PlotMarkLevel::Yellow},
                    {10, 5, PlotMarkLevel::Yellow},
                    {60, 50, PlotMarkLevel::Red},
                    {60, 50, PlotMarkLevel::Yellow},
                    {150, 1, PlotMarkLevel::Red}};
    RecordingSurface surface;
    DrawLimitMarks(surface, Frame(), kAxis, limits, Metrics(1));
    EXPECT_EQ(surface.calls, std::vector<std::string>({
                                 "colour 230 170 0",
                                 "pen 6",
                                 "line 109.995 95 110.005 95",
                                 "colour 230 170 0",
                                 "pen 6",
                                 "line 159.995 50 160.005 50",
                                 // The red one after, over the yellow one of its pixel; the
                                 // point after the span is not drawn.
                                 "colour 204 0 0",
                                 "pen 6",
                                 "line 159.995 50 160.005 50",
                             }));
}

TEST(LimitDrawing, WidensTheScaleToTheBoundsInForceInTheSpan) {
    double low = 40, high = 60;
    WidenForLimits(SteppedLimits(), 0, 40, low, high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 60);
    low = 40;
    WidenForLimits(SteppedLimits(), 0, 99, low, high);
    EXPECT_EQ(low, 10);
    low = 40;
    WidenForLimits(SteppedLimits(), 60, 99, low, high);
    EXPECT_EQ(low, 20);
}

TEST(LimitDrawing, APlotShowsTheLimitsOfItsSeriesAndAScaleThatReachesThem) {
    PlotSeries series{"Battery Voltage", "V", {{0, 13}, {3600, 14}, {7200, 11.2}}};
    series.limits.steps.push_back({kEverSince, 11.5, 12, std::nullopt, std::nullopt});
    series.limits.marks.push_back({7200, 11.2, PlotMarkLevel::Red});
    RecordingSurface surface;
    HistoryPlotRequest request{0, 7200, 800, 400};
    const HistoryFrame frame = DrawHistoryPlot(surface, request, {series});
    ASSERT_EQ(frame.panels.size(), 1u);
    EXPECT_LE(frame.panels[0].low, 11.2);
    const auto has = [&](const std::string& call) {
        return std::find(surface.calls.begin(), surface.calls.end(), call) != surface.calls.end();
    };
    EXPECT_TRUE(has("colour 204 0 0"));
    EXPECT_TRUE(has("colour 230 170 0"));

    // Hidden, the series shows no limits either.
    series.hidden = true;
    RecordingSurface hidden;
    (void)DrawHistoryPlot(hidden, request, {series});
    EXPECT_EQ(std::count(hidden.calls.begin(), hidden.calls.end(), "colour 204 0 0"), 0);
}

}  // namespace
}  // namespace kestrova::plot
