/*
 * Tests judging telemetry against limits. ChannelLimits::check compares one value with four
 * optional inclusive bounds, and red takes precedence over yellow. PassJudge applies a LimitSet
 * over one pass and reports a value only once persistence groups in a row are out. LimitSet keeps
 * tables per slot and picks the one in force at a time. JudgeStore runs this over a decoded
 * TelemetryStore and returns Violations, which ViolationText, ViolationWords and WorstLevel
 * present.
 */
#include "limits/Limits.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "decoder/TlmDcdB.h"

namespace kestrova::limits {
namespace {

// "red low 11", "yellow high 16", "within": a check as a short text for the tables.
std::string shown(const LimitCheck& check) {
    // A check that is within limits has no level, side or limit to show.
    if (!check.out()) return "within";
    return std::string(LevelName(check.level)) + ' ' + SideName(check.side) + ' ' +
           NumberText(check.limit);
}

// Battery voltage limits with red at 11, yellow from 12 to 16, red at 17, no since and the default
// persistence.
ChannelLimits allFour() {
    ChannelLimits limits;
    limits.slot = kBatteryVoltageSlot;
    limits.redLow = 11.0;
    limits.yellowLow = 12.0;
    limits.yellowHigh = 16.0;
    limits.redHigh = 17.0;
    return limits;
}

TEST(ChannelLimits, BoundsAreInclusiveAndRedLiesOutsideYellow) {
    // Each bound includes its own value. 11 is red, 11.05 and 12 are yellow, 16 and 16.5 are
    // yellow, and 17 is red. A missing value is within.
    const struct {
        std::optional<double> value;
        const char* expected;
    } cases[] = {
        {10.0, "red low 11"},     {11.0, "red low 11"},     {11.05, "yellow low 12"},
        {12.0, "yellow low 12"},  {12.0001, "within"},      {14.0, "within"},
        {15.9999, "within"},      {16.0, "yellow high 16"}, {16.5, "yellow high 16"},
        {17.0, "red high 17"},    {250.0, "red high 17"},   {-1e9, "red low 11"},
        {std::nullopt, "within"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? NumberText(*c.value) : "none");
        EXPECT_EQ(shown(allFour().check(c.value)), c.expected);
    }
}

TEST(ChannelLimits, AMissingBoundJudgesNothingOnItsSide) {
    // With no bound on a side, nothing on that side is out. With yellow alone, any distance past
    // it is still only yellow. When red and yellow meet at 12, red wins.
    const struct {
        const char* name;
        std::optional<double> redLow, yellowLow, yellowHigh, redHigh;
        double value;
        const char* expected;
    } cases[] = {
        {"red only, low", 11.0, {}, {}, 17.0, 11.5, "within"},
        {"red only, at red", 11.0, {}, {}, 17.0, 11.0, "red low 11"},
        {"yellow only, far below", {}, 12.0, 16.0, {}, -100.0, "yellow low 12"},
        {"yellow only, far above", {}, 12.0, 16.0, {}, 1000.0, "yellow high 16"},
        {"high side only, low value", {}, {}, 16.0, 17.0, -100.0, "within"},
        {"low side only, high value", 11.0, 12.0, {}, {}, 1000.0, "within"},
        {"none at all", {}, {}, {}, {}, 1e300, "within"},
        {"red meets yellow", 12.0, 12.0, {}, {}, 12.0, "red low 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelLimits limits;
        limits.redLow = c.redLow;
        limits.yellowLow = c.yellowLow;
        limits.yellowHigh = c.yellowHigh;
        limits.redHigh = c.redHigh;
        EXPECT_EQ(shown(limits.check(c.value)), c.expected);
    }
}

TEST(PassJudge, CountsAGroupOnlyAfterPersistenceGroupsInARowAndStartsAgainEachPass) {
    // In the third case, 11.5 starts a run of one and is not reported. 10 makes two and is
    // reported as red low, its own level rather than the first value's. In the persistence 3 case,
    // low and high values share one run, and 12 counts as yellow low because the bound is
    // inclusive.
    const struct {
        const char* name;
        int persistence;
        std::vector<std::optional<double>> values;
        std::vector<std::string> expected;
    } cases[] = {
        {"persistence 1",
         1,
         {14, 11.5, 14, 10},
         {"within", "yellow low 12", "within", "red low 11"}},
        {"persistence 2: a single group never counts",
         2,
         {14, 11.5, 14, 10, 14},
         {"within", "within", "within", "within", "within"}},
        {"persistence 2: the second in a row counts, with its own level",
         2,
         {11.5, 10, 10, 14, 16.5},
         {"within", "red low 11", "red low 11", "within", "within"}},
        {"persistence 3: low and high in a row both count",
         3,
         {11.5, 16.5, 17, 12},
         {"within", "within", "red high 17", "yellow low 12"}},
        {"persistence 2: a marker breaks the run",
         2,
         {10, std::nullopt, 10, 10},
         {"within", "within", "within", "red low 11"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelLimits limits = allFour();
        limits.persistence = c.persistence;
        LimitSet set;
        ASSERT_TRUE(set.add(limits));
        // A fresh PassJudge on the same set must give the same results, so the run count belongs
        // to the judge and not to the set.
        for (int pass = 0; pass < 2; ++pass) {
            PassJudge judge(set, 0);
            std::vector<std::string> judged;
            for (const std::optional<double>& value : c.values) {
                judged.push_back(shown(judge.judge(kBatteryVoltageSlot, value)));
            }
            EXPECT_EQ(judged, c.expected);
        }
    }
}

TEST(LimitSet, APassIsJudgedByTheTableInForceAtItsTime) {
    LimitSet set;
    ChannelLimits first = allFour();
    ChannelLimits second = allFour();
    second.since = UtcDayStart(2024, 2, 1);
    second.redLow = 11.5;
    ChannelLimits third = allFour();
    third.since = UtcDayStart(2025, 0, 1);
    third.redLow = 10.0;
    // Tables are added out of order and still found by since. Adding a second table for a day
    // already held fails.
    ASSERT_TRUE(set.add(third));
    ASSERT_TRUE(set.add(first));
    ASSERT_TRUE(set.add(second));
    EXPECT_FALSE(set.add(second)) << "a second table for the same day";

    // Each time gets the table with the latest since not after it. The undated first table covers
    // everything before the second table's day.
    const struct {
        UnixSeconds time;
        double redLow;
    } cases[] = {
        {0, 11.0},
        {UtcDayStart(2024, 2, 1) - 1, 11.0},
        {UtcDayStart(2024, 2, 1), 11.5},
        {UtcDayStart(2024, 11, 31), 11.5},
        {UtcDayStart(2025, 0, 1), 10.0},
        {UtcDayStart(2040, 0, 1), 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FormatIsoTime(c.time));
        const ChannelLimits* inForce = set.at(kBatteryVoltageSlot, c.time);
        ASSERT_NE(inForce, nullptr);
        EXPECT_EQ(*inForce->redLow, c.redLow);
    }
    // A slot with no tables gives null. channels lists a slot once, however many tables it has.
    EXPECT_EQ(set.at(kSunSlot, 0), nullptr);
    EXPECT_EQ(set.channels(), std::vector<int>{kBatteryVoltageSlot});

    LimitSet later;
    ASSERT_TRUE(later.add(second));
    // With only a dated table, there are no limits before its day.
    EXPECT_EQ(later.at(kBatteryVoltageSlot, UtcDayStart(2024, 1, 28)), nullptr)
        << "no limits before the only table's day";
}

class JudgeStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sample rows are decoded into store_ before each test; a failed decode stops the
        // test.
        const DecodeResult result =
            DecodeTelemetryBytes(testing::JoinLines(testing::kSampleRows), store_);
        ASSERT_EQ(result.outcome.status, DecodeStatus::Ok);
    }
    TelemetryStore store_;
};

// The sample's two groups: battery voltage 15.8 and 15.7 V, sun angle 19.5 and 86.5 deg.
TEST_F(JudgeStoreTest, NamesEachValueOutOfLimitsByGroupAsTheCommandLineAndTheWindowTellIt) {
    // The bounds sit on the sample values. 15.8 hits red high and 15.7 hits yellow high, both
    // inclusive. Sun 19.5 is below yellow 20, while 86.5 is within.
    LimitSet set;
    ChannelLimits volts;
    volts.slot = kBatteryVoltageSlot;
    volts.yellowHigh = 15.7;
    volts.redHigh = 15.8;
    ASSERT_TRUE(set.add(volts));
    ChannelLimits sun;
    sun.slot = kSunSlot;
    sun.yellowLow = 20;
    ASSERT_TRUE(set.add(sun));

    const std::vector<Violation> violations = JudgeStore(set, store_, 0);
    std::vector<std::string> texts;
    std::vector<std::string> words;
    for (const Violation& violation : violations) {
        texts.push_back(std::to_string(violation.group) + ": " + ViolationText(violation));
        words.push_back(ViolationWords(violation));
    }
    // The short text uses channel names like battery_voltage_V, and the words use names like
    // Battery Voltage.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "1: yellow low: sun_angle_deg 19.5 deg (limit 20)",
                         "1: red high: battery_voltage_V 15.8 V (limit 15.8)",
                         "2: yellow high: battery_voltage_V 15.7 V (limit 15.7)",
                     }));
    EXPECT_EQ(words, (std::vector<std::string>{
                         "Sun Angle 19.5 deg below yellow 20 deg",
                         "Battery Voltage 15.8 V at red high 15.8 V",
                         "Battery Voltage 15.7 V at yellow high 15.7 V",
                     }));
    EXPECT_EQ(WorstLevel(violations), LimitLevel::Red);
    // With no violations, the worst level is Within.
    EXPECT_EQ(WorstLevel({}), LimitLevel::Within);
}

TEST_F(JudgeStoreTest, TheSunAngleWithoutSunIsNeverOutOfLimits) {
    LimitSet set;
    ChannelLimits sun;
    sun.slot = kSunSlot;
    // With red below 100 and above 101, both sample angles would be red. An empty result under
    // either pattern therefore shows the angle is not judged.
    sun.redLow = 100;
    sun.redHigh = 101;
    ASSERT_TRUE(set.add(sun));
    for (const char* pattern : {"10000000", "0"}) {
        SCOPED_TRACE(pattern);
        store_.SunData[0].setLeft(pattern);
        store_.SunData[1].setLeft(pattern);
        EXPECT_TRUE(JudgeStore(set, store_, 0).empty());
    }
}

}  // namespace
}  // namespace kestrova::limits
