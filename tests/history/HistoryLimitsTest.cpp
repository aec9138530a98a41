/*
 * Tests JudgeChannel, which marks each history point of one channel as within or out of its limits
 * and notes where each run of out values began. It also tests the plot and count helpers that use
 * its result. Limits are read from TOML text; kStepped gives battery voltage one set of limits and
 * a second set from 2 March. Each out value is traced back to its point by time, pass, group and
 * value.
 */
#include "history/HistoryLimits.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TestTimes.h"
#include "limits/LimitsFile.h"

namespace kestrova::history {
namespace {

using archive::HistoryPoint;
using limits::LimitLevel;

using testing::kDay;
using testing::kMarch1;

// Unreadable text fails the test but still returns the set that was read, so the case goes on.
limits::LimitSet Limits(const std::string& text) {
    limits::LimitsResult read = limits::ReadLimits(text, "limits.toml");
    EXPECT_TRUE(read.ok()) << read.message;
    return read.limits;
}

// Battery voltage: red at or below 11, yellow at or below 12; from 2 March red at or below
// 12.5 and no yellow.
const char* const kStepped =
    "[[battery_voltage_V]]\nred_low = 11\nyellow_low = 12\n"
    "[[battery_voltage_V]]\nsince = 2026-03-02\nred_low = 12.5\n";

// Points are written as {time, pass id, group, value}, the fields indexOf compares.
struct JudgeCase {
    const char* name;
    const char* limits;
    std::vector<HistoryPoint> points;
    // Per point: "" within, "y" or "r" out; and the points where it went out.
    std::vector<std::string> expected;
    std::vector<std::size_t> wentOut;
};

TEST(HistoryLimits, JudgesEachPassAsTheLimitsCommandDoes) {
    // With persistence 2 a value is out only as at least the second out group in a row within one
    // pass. A new pass or a skipped group number starts the count again, as the last two
    // persistence cases show.
    const std::vector<JudgeCase> cases = {
        {"within and out, a bound counting as out",
         kStepped,
         {{kMarch1, 1, 1, 13}, {kMarch1, 1, 2, 12}, {kMarch1, 1, 3, 11}, {kMarch1, 1, 4, 12.1}},
         {"", "y", "r", ""},
         {1}},
        {"each pass by the limits of its time",
         kStepped,
         {{kMarch1, 1, 1, 12.3}, {kMarch1 + kDay, 2, 1, 12.3}, {kMarch1 + kDay, 2, 2, 12.6}},
         {"", "r", ""},
         {1}},
        {"out again after being within",
         kStepped,
         {{kMarch1, 1, 1, 10}, {kMarch1, 1, 2, 13}, {kMarch1, 1, 3, 10}},
         {"r", "", "r"},
         {0, 2}},
        {"out on from one pass into the next is one going out",
         kStepped,
         {{kMarch1, 1, 1, 13}, {kMarch1, 1, 2, 10}, {kMarch1 + 60, 2, 1, 10}},
         {"", "r", "r"},
         {1}},
        {"persistence counts the groups of a pass in a row",
         "[battery_voltage_V]\nred_low = 11\npersistence = 2\n",
         {{kMarch1, 1, 1, 10},
          {kMarch1, 1, 2, 10},
          {kMarch1, 1, 3, 10},
          {kMarch1 + 60, 2, 1, 10},
          {kMarch1 + 60, 2, 2, 10}},
         {"", "r", "r", "", "r"},
         {1, 4}},
        {"a group without a value ends a run",
         "[battery_voltage_V]\nred_low = 11\npersistence = 2\n",
         {{kMarch1, 1, 1, 10}, {kMarch1, 1, 3, 10}, {kMarch1, 1, 4, 10}},
         {"", "", "r"},
         {2}},
        {"no limits of the channel",
         "[battery_current_mA]\nred_low = 11\n",
         {{kMarch1, 1, 1, 10}},
         {""},
         {}},
    };
    for (const JudgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelJudgement judged =
            JudgeChannel(Limits(c.limits), kBatteryVoltageSlot, c.points);
        // Each out value kept with its group's time, pass and value.
        const auto indexOf = [&](const OutValue& out) {
            const auto found = std::find_if(c.points.begin(), c.points.end(), [&](const auto& p) {
                return p.time == out.time && p.passId == out.passId && p.group == out.group &&
                       p.value == out.value;
            });
            EXPECT_NE(found, c.points.end());
            return static_cast<std::size_t>(found - c.points.begin());
        };
        std::vector<std::string> seen(c.points.size());
        for (const OutValue& out : judged.out) {
            // at() turns an unmatched index of points.size() into an exception instead of a write
            // past the end.
            seen.at(indexOf(out)) = out.check.level == LimitLevel::Red ? "r" : "y";
        }
        EXPECT_EQ(seen, c.expected);
        std::vector<std::size_t> wentOut;
        // wentOut holds indices into judged.out, not into points, so each is mapped through
        // indexOf before comparing.
        for (const std::size_t i : judged.wentOut) wentOut.push_back(indexOf(judged.out[i]));
        EXPECT_EQ(wentOut, c.wentOut);
    }
}

TEST(HistoryLimits, GivesThePlotItsStepsAndMarksAndCountsASpan) {
    const limits::LimitSet limits = Limits(kStepped);
    const std::vector<HistoryPoint> points = {{kMarch1, 1, 1, 11.5},
                                              {kMarch1, 1, 2, 10},
                                              {kMarch1 + kDay, 2, 1, 12},
                                              {kMarch1 + 2 * kDay, 3, 1, 13}};
    const ChannelJudgement judged = JudgeChannel(limits, kBatteryVoltageSlot, points);
    const PlotLimits plotted = PlotLimitsOf(limits, judged);
    ASSERT_EQ(plotted.steps.size(), 2u);
    // The first entry has no since date, so it holds from kEverSince. The second starts at 2
    // March, kMarch1 + kDay.
    EXPECT_EQ(plotted.steps[0].since, kEverSince);
    EXPECT_EQ(plotted.steps[0].redLow, 11);
    EXPECT_EQ(plotted.steps[0].yellowLow, 12);
    EXPECT_EQ(plotted.steps[1].since, kMarch1 + kDay);
    EXPECT_EQ(plotted.steps[1].redLow, 12.5);
    // The later entry sets no yellow bound, and it does not inherit the earlier entry's 12.
    EXPECT_FALSE(plotted.steps[1].yellowLow);
    // OutCheck finds an out value by time, pass and group. A wrong pass, a within value (13) or a
    // wrong time each give null.
    ASSERT_NE(OutCheck(judged, kMarch1, 1, 2), nullptr);
    EXPECT_EQ(OutCheck(judged, kMarch1, 1, 2)->check.level, LimitLevel::Red);
    EXPECT_EQ(OutCheck(judged, kMarch1, 2, 2), nullptr);
    EXPECT_EQ(OutCheck(judged, kMarch1 + 2 * kDay, 3, 1), nullptr);
    EXPECT_EQ(OutCheck(judged, kMarch1 + kDay, 1, 2), nullptr);
    // A mark is the value's time and value, whatever is drawn of the values around it.
    ASSERT_EQ(plotted.marks.size(), 3u);
    EXPECT_EQ(plotted.marks[0].time, kMarch1);
    EXPECT_EQ(plotted.marks[0].value, 11.5);
    EXPECT_EQ(plotted.marks[0].level, PlotMarkLevel::Yellow);
    EXPECT_EQ(plotted.marks[2].time, kMarch1 + kDay);
    EXPECT_EQ(plotted.marks[2].value, 12);
    EXPECT_EQ(plotted.marks[2].level, PlotMarkLevel::Red);

    struct Span {
        UnixSeconds from, to;
        std::size_t red, yellow;
    };
    // Both ends of a span count. The instant kMarch1 holds the first pass's red and yellow, a span
    // ending at kMarch1 + kDay takes in the red 12 at that time, and the span after it holds
    // nothing.
    for (const Span& span : {Span{kMarch1, kMarch1 + 3 * kDay, 2, 1}, Span{kMarch1, kMarch1, 1, 1},
                             Span{kMarch1 + 1, kMarch1 + kDay, 1, 0},
                             Span{kMarch1 + kDay + 1, kMarch1 + 3 * kDay, 0, 0}}) {
        SCOPED_TRACE(span.from - kMarch1);
        const OutCounts counts = CountOut(judged, span.from, span.to);
        EXPECT_EQ(counts.red, span.red);
        EXPECT_EQ(counts.yellow, span.yellow);
    }
}

}  // namespace
}  // namespace kestrova::history
