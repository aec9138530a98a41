// The history model: what the History window and kestrova-cli history both read, plot,
// count and write.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <tuple>

#include "ArchiveFixture.h"
#include "TestTimes.h"
#include "archive/HistoryCsv.h"
#include "history/HistoryModel.h"
#include "limits/LimitsFile.h"

namespace kestrova::history {
namespace {

using archive::ArchiveStatus;
using archive::PassInput;
using archive::UnixSeconds;

using testing::kDay;
using testing::kMarch1;
// Channel numbers as the model's read, points, series and counts take them.
constexpr int kSunAngle = 1;
constexpr int kBatteryCurrent = 3;
constexpr int kBatteryVoltage = 4;

class HistoryModelTest : public archive::ArchiveTest {
protected:
    // The fixture's three days of passes: every group has a battery voltage; the sun angle
    // only where the group number is odd; the battery current only in b.txt.
    void SetUp() override {
        ArchiveTest::SetUp();
        // Every test starts with the fixture's three passes: a.txt on 1 March, b.txt on 2 March
        // and c.txt on 3 March.
        add(*open(), threeDays(kMarch1));
    }

    // Opens as the program's openers do: for reading, an older archive too.
    ArchiveOpener opener() {
        // Counts every opening in opened_, so tests can see whether a load opened the archive
        // again. Read-only openings go through OpenForReading, whose callback counts what it tells
        // in told_.
        return [this](archive::Access access, ArchiveOutcome& outcome) {
            ++opened_;
            if (access == archive::Access::ReadOnly) {
                return Archive::OpenForReading(archivePath(), outcome, {access},
                                               [this](const std::string&) { ++told_; });
            }
            return Archive::Open(archivePath(), outcome, {access});
        };
    }

    // The model's CSV of request over span.
    static std::string csvOf(HistoryModel& model, const HistoryRequest& request,
                             const TimeRange& span) {
        std::string csv;
        // The sink returns true to accept each piece, and csv collects the pieces in order.
        const ArchiveOutcome outcome = model.writeCsv(request, span, [&](std::string_view piece) {
            csv += piece;
            return true;
        });
        EXPECT_TRUE(outcome.ok()) << outcome.message;
        return csv;
    }

    int opened_ = 0;
    int told_ = 0;  // sentences opening for reading told
};

TEST_F(HistoryModelTest, ReadsThePassesOfTheRangeAndEachChannelOnce) {
    HistoryModel model(opener());
    // An open end from 2 March takes b.txt and c.txt. Between them they have 4 groups, and the sun
    // angle falls in 3 of them (odd group numbers).
    ASSERT_TRUE(model.load({kMarch1 + kDay, {}}).ok());
    ASSERT_EQ(model.passes().size(), 2u);
    EXPECT_EQ(model.passes()[0].fileName, "b.txt");
    EXPECT_EQ(model.groupCount(), 4);
    EXPECT_FALSE(model.archiveEmpty());
    ASSERT_TRUE(model.read({{kBatteryVoltage, kSunAngle}, std::nullopt}).ok());
    EXPECT_EQ(model.points(kBatteryVoltage).size(), 4u);
    EXPECT_EQ(model.points(kSunAngle).size(), 3u);
    // The battery current was not requested, so it holds no points even though b.txt has values
    // for it.
    EXPECT_TRUE(model.points(kBatteryCurrent).empty());
    // Loading the range and reading two channels opened the archive only once.
    EXPECT_EQ(opened_, 1);

    const PlotSeries series = model.series(kBatteryVoltage);
    EXPECT_EQ(series.name, "Battery Voltage");
    EXPECT_EQ(series.unit, "V");
    ASSERT_EQ(series.points.size(), 4u);
    EXPECT_EQ(series.points[0].time, kMarch1 + kDay);
    EXPECT_DOUBLE_EQ(series.points[0].value, 13.1);

    // Against a channel: the groups holding both, y then x.
    const HistoryRequest against{{kBatteryVoltage}, kSunAngle};
    // Only groups with both channels pair up: the 3 groups with a sun angle.
    ASSERT_TRUE(model.read(against).ok());
    const PlotPairs pairs = HistoryModel::plotPairs(against, model.pairs(against));
    EXPECT_EQ(pairs.xName, "Sun Angle");
    EXPECT_EQ(pairs.yName, "Battery Voltage");
    ASSERT_EQ(pairs.pairs.size(), 3u);
    EXPECT_DOUBLE_EQ(pairs.pairs[2].x, 86.5);
    EXPECT_DOUBLE_EQ(pairs.pairs[2].y, 12.3);

    // Another range forgets the values of the last.
    ASSERT_TRUE(model.load({}).ok());
    EXPECT_TRUE(model.points(kBatteryVoltage).empty());
    EXPECT_TRUE(model.pairs(against).empty());
}

// Thinned as they are read, the values give the columns the points held whole give.
TEST_F(HistoryModelTest, ThinsValuesAsTheyAreReadAsThePointsHeldWholeAreThinned) {
    HistoryModel model(opener());
    ASSERT_TRUE(model.load({}).ok());
    const std::vector<int> channels = {kBatteryVoltage, kSunAngle, kBatteryCurrent};
    ASSERT_TRUE(model.read({channels, std::nullopt}).ok());
    // Each column count thins from a day before the first pass to a minute after the last. Every
    // field must match exactly, except the mean, which is compared as a double.
    for (const int columns : {1, 2, 7, 500}) {
        SCOPED_TRACE(columns);
        const UnixSeconds from = kMarch1 - kDay;
        const UnixSeconds to = kMarch1 + 2 * kDay + 60;
        std::vector<std::vector<PlotColumn>> thinned;
        ASSERT_TRUE(model.thin(channels, from, to, columns, thinned).ok());
        ASSERT_EQ(thinned.size(), channels.size());
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const std::vector<PlotColumn> whole =
                ThinToColumns(model.series(channels[c]).points, from, to, columns);
            ASSERT_EQ(thinned[c].size(), whole.size());
            for (std::size_t x = 0; x < whole.size(); ++x) {
                EXPECT_EQ(thinned[c][x].x, whole[x].x);
                EXPECT_EQ(thinned[c][x].count, whole[x].count);
                EXPECT_EQ(thinned[c][x].low, whole[x].low);
                EXPECT_EQ(thinned[c][x].high, whole[x].high);
                EXPECT_DOUBLE_EQ(thinned[c][x].mean(), whole[x].mean());
            }
        }
    }
}

// The columns as numbers, each field to the last bit.
using ColumnNumbers =
    std::vector<std::tuple<int, double, double, double, double, double, std::size_t>>;
// Tuple equality compares each field with ==, so sums that differ only in their last bit fail the
// comparison.
ColumnNumbers NumbersOf(const std::vector<PlotColumn>& columns) {
    ColumnNumbers numbers;
    for (const PlotColumn& c : columns)
        numbers.emplace_back(c.x, c.first, c.last, c.low, c.high, c.sum, c.count);
    return numbers;
}

// An archive reader that names every span of history rows read from the one it stands for.
class SpanLog : public archive::ArchiveReader {
public:
    // spans is held by reference, so the vector must outlive the reader.
    SpanLog(std::unique_ptr<ArchiveReader> reader, std::vector<TimeRange>& spans)
        : reader_(std::move(reader)), spans_(spans) {}
    std::string name() const override { return reader_->name(); }
    ArchiveOutcome listPasses(const TimeRange& range, std::vector<PassSummary>& passes,
                              archive::Listing listing) override {
        return reader_->listPasses(range, passes, listing);
    }
    ArchiveOutcome passText(std::int64_t id, PassSummary& pass, std::string& rawText,
                            bool& found) override {
        return reader_->passText(id, pass, rawText, found);
    }
    ArchiveOutcome history(int channel, const TimeRange& range,
                           std::vector<HistoryPoint>& points) override {
        return reader_->history(channel, range, points);
    }
    ArchiveOutcome historyRows(const std::vector<int>& channels, const TimeRange& range,
                               const archive::HistoryRowSink& sink) override {
        // Only historyRows logs its range, before passing the call on to the wrapped reader; every
        // other method just forwards.
        spans_.push_back(range);
        return reader_->historyRows(channels, range, sink);
    }
    ArchiveOutcome conflicts(const TimeRange& range,
                             std::vector<archive::ReadingConflict>& found) override {
        return reader_->conflicts(range, found);
    }
    ArchiveOutcome backup(const std::string& destination) override {
        return reader_->backup(destination);
    }
    ArchiveOutcome check(std::vector<std::string>& problems,
                         std::vector<DamagedPass>& damaged) override {
        return reader_->check(problems, damaged);
    }
    const std::vector<DamagedPass>& skippedPasses() const override {
        return reader_->skippedPasses();
    }

private:
    std::unique_ptr<ArchiveReader> reader_;
    std::vector<TimeRange>& spans_;
};

// A pan or a zoom within the cells held reads no more than its two ends from the archive,
// and every step thins to the very columns that the values read whole thin to, whatever
// was held before it.
TEST_F(HistoryModelTest, PansAndZoomsReadOnlyTheirEndsAndThinAsTheValuesReadWhole) {
    // 300 passes, eleven hours and some minutes apart, of voltages that sum to other last
    // bits in another order.
    std::vector<PassInput> passes;
    // The jitter, (i*i)%7001, stays below the 40000 s step, so the passes keep their order. The
    // voltage cycles through 37 tenths.
    for (int i = 0; i < 300; ++i) {
        passes.push_back(pass(kMarch1 + 40000 * i + (i * i) % 7001,
                              "p" + std::to_string(i) + ".txt", 12 + (i % 37) * 0.1, 3));
    }
    add(*open(), passes);
    std::vector<TimeRange> spans;
    // Wraps each reader the model opens in a SpanLog. A failed opening returns null and leaves the
    // outcome as OpenForReading set it.
    HistoryModel model([&](ArchiveOutcome& outcome) -> std::unique_ptr<ArchiveReader> {
        auto reader = Archive::OpenForReading(archivePath(), outcome, {archive::Access::ReadOnly});
        if (reader == nullptr) return nullptr;
        return std::make_unique<SpanLog>(std::move(reader), spans);
    });
    ASSERT_TRUE(model.load({}).ok());
    // A second model reads every value once, as the reference the thinned columns must match.
    HistoryModel whole(opener());
    ASSERT_TRUE(whole.load({}).ok());
    const std::vector<int> channels = {kBatteryVoltage, kSunAngle, 0};
    ASSERT_TRUE(whole.read({channels, std::nullopt}).ok());

    constexpr int kColumns = 500;
    // 300 steps of 40000 s, or 12,000,000 s in all.
    const UnixSeconds length = 300 * 40000;
    const struct {
        const char* name;
        UnixSeconds from, to;
        bool held;  // within what the step before held
    } steps[] = {
        {"everything", kMarch1 - kDay, kMarch1 + length, false},
        {"zoomed in to the middle half", kMarch1 + length / 4, kMarch1 + length * 3 / 4, true},
        {"panned a tenth later", kMarch1 + length * 3 / 10, kMarch1 + length * 8 / 10, true},
        {"panned a few pixels earlier", kMarch1 + length * 3 / 10 - 7777,
         kMarch1 + length * 8 / 10 - 7777, true},
        {"zoomed in to a sixteenth", kMarch1 + length / 2, kMarch1 + length / 2 + length / 16,
         false},
        {"panned a tenth of that", kMarch1 + length / 2 + length / 160,
         kMarch1 + length / 2 + length / 16 + length / 160, true},
        {"panned past what was held", kMarch1 + length * 6 / 10,
         kMarch1 + length * 6 / 10 + length / 16, false},
        {"zoomed out a notch", kMarch1 + length * 6 / 10 - length / 64,
         kMarch1 + length * 6 / 10 + length / 16 + length / 64, true},
        {"zoomed in to begin a second after a pass", kMarch1 + 40000 * 180 + 180 * 180 % 7001 + 1,
         kMarch1 + 40000 * 180 + 180 * 180 % 7001 + 1 + length / 16, true},
        {"a span within one pass", kMarch1 + 40000 * 200, kMarch1 + 40000 * 200 + 3600, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        spans.clear();
        std::vector<std::vector<PlotColumn>> thinned;
        ASSERT_TRUE(model.thin(channels, step.from, step.to, kColumns, thinned).ok());
        // A held step may read only its two new ends. For the middle half, each end must be
        // shorter than a column's time: 6,000,000 / 500 = 12,000 s.
        if (step.held) {
            // At most the two ends, each shorter than a column's time.
            EXPECT_LE(spans.size(), 2u);
            for (const TimeRange& span : spans)
                EXPECT_LT(*span.to - *span.from, (step.to - step.from) / kColumns);
        } else {
            // A step outside what was held must read something from the archive.
            EXPECT_FALSE(spans.empty());
        }
        ASSERT_EQ(thinned.size(), channels.size());
        for (std::size_t c = 0; c < channels.size(); ++c) {
            SCOPED_TRACE(channels[c]);
            EXPECT_EQ(NumbersOf(thinned[c]),
                      NumbersOf(ThinToColumns(whole.series(channels[c]).points, step.from, step.to,
                                              kColumns)));
        }
    }
}

// Judged as they are read, the values are judged as the values held whole are, and only
// those out of limits are kept.
TEST_F(HistoryModelTest, JudgesValuesAsTheyAreReadAsThePointsHeldWholeAreJudged) {
    limits::LimitsResult read = limits::ReadLimits(
        "[battery_voltage_V]\nyellow_high = 13.5\n[battery_current_mA]\nred_low = 1\n",
        "limits.toml");
    ASSERT_TRUE(read.ok()) << read.message;
    HistoryModel model(opener());
    ASSERT_TRUE(model.load({}).ok());
    const std::vector<int> channels = {kBatteryVoltage, kBatteryCurrent};
    std::vector<ChannelJudgement> judgements;
    // judge is called before any read, so it works from the archive itself rather than from points
    // already held.
    ASSERT_TRUE(model.judge(read.limits, channels, judgements).ok());
    ASSERT_TRUE(model.read({channels, std::nullopt}).ok());
    ASSERT_EQ(judgements.size(), channels.size());
    std::size_t out = 0;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const ChannelJudgement whole =
            JudgeChannel(read.limits, channels[c], model.points(channels[c]));
        EXPECT_EQ(judgements[c].channel, channels[c]);
        ASSERT_EQ(judgements[c].out.size(), whole.out.size());
        for (std::size_t i = 0; i < whole.out.size(); ++i) {
            EXPECT_EQ(judgements[c].out[i].time, whole.out[i].time);
            EXPECT_EQ(judgements[c].out[i].passId, whole.out[i].passId);
            EXPECT_EQ(judgements[c].out[i].group, whole.out[i].group);
            EXPECT_EQ(judgements[c].out[i].value, whole.out[i].value);
            EXPECT_EQ(judgements[c].out[i].check.level, whole.out[i].check.level);
        }
        EXPECT_EQ(judgements[c].wentOut, whole.wentOut);
        out += whole.out.size();
    }
    // The fixture has values both within and out of these limits.
    EXPECT_GT(out, 0u);
    // The count must be above zero and below the number of values held, so some values are within
    // and some are out.
    EXPECT_LT(out, model.points(kBatteryVoltage).size() + model.points(kBatteryCurrent).size());
}

TEST(NearestRows, FindsEachChannelsGroupNearestInTime) {
    // Two channels: the first at 100, 200 (twice) and 400; the second at 1000 alone.
    std::vector<archive::HistoryRow> rows;
    for (const auto& [time, first, second] :
         std::vector<std::tuple<UnixSeconds, std::optional<double>, std::optional<double>>>{
             {100, 1, std::nullopt},
             {200, 2, std::nullopt},
             {200, 3, std::nullopt},
             {400, 4, std::nullopt},
             {1000, std::nullopt, 1}}) {
        // Every row is a.txt's pass 1, group 1. The pair of optionals holds the two channels'
        // values, and nullopt means that channel has no value.
        rows.push_back({time, 1, 1, "a.txt", {first, second}});
    }
    // At 190, time 200 is nearer than 100, so the first channel picks row 1. The second channel
    // has only row 4. An empty list gives -1 for each channel.
    const struct {
        UnixSeconds t;
        std::vector<long> expected;
    } cases[] = {
        {190, {1, 4}},
        // A tie goes to the earlier group, and of groups at one time to the first.
        {300, {1, 4}},
        {399, {3, 4}},
        {0, {0, 4}},
        {5000, {3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(NearestRows(rows, 2, c.t), c.expected);
    }
    EXPECT_EQ(NearestRows({}, 2, 100), (std::vector<long>{-1, -1}));
}

TEST_F(HistoryModelTest, GivesOneSpanForEveryChannelAndForPairs) {
    const UnixSeconds now = kMarch1 + 100 * kDay;
    const struct {
        const char* name;
        TimeRange range;
        PlotSpan span;
    } cases[] = {
        {"all: the first pass to the last", {}, {kMarch1, kMarch1 + 2 * kDay}},
        {"an open end from the passes", {kMarch1 + 1, {}}, {kMarch1 + 1, kMarch1 + 2 * kDay}},
        {"both ends given",
         {kMarch1 - kDay, kMarch1 + 5 * kDay},
         {kMarch1 - kDay, kMarch1 + 5 * kDay}},
        {"a lone pass: a day either side",
         {kMarch1 + kDay, kMarch1 + kDay},
         {kMarch1, kMarch1 + 2 * kDay}},
    };
    HistoryModel model(opener());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(model.load(c.range).ok());
        // Neither the loaded range nor a read decides the span: an empty range takes the first and
        // last pass, and a lone pass widens to a day either side.
        const PlotSpan before = model.span(now);
        // The battery current lies in the middle pass alone; the span stays.
        ASSERT_TRUE(model.read({{kBatteryCurrent}, std::nullopt}).ok());
        ASSERT_TRUE(model.read({{kSunAngle}, kBatteryCurrent}).ok());
        const PlotSpan after = model.span(now);
        EXPECT_EQ(before.from, c.span.from);
        EXPECT_EQ(before.to, c.span.to);
        EXPECT_EQ(after.from, before.from);
        EXPECT_EQ(after.to, before.to);
    }
}

TEST_F(HistoryModelTest, CountsWhatASpanHoldsAndWhatIsLeftOut) {
    HistoryModel model(opener());
    ASSERT_TRUE(model.load({}).ok());
    const struct {
        const char* name;
        HistoryRequest request;
        TimeRange span;
        std::size_t passes;
        std::int64_t groups;
        std::size_t values;
        std::vector<std::pair<int, std::int64_t>> leftOut;
    } cases[] = {
        {"every channel's values",
         {{kBatteryVoltage, kSunAngle}, std::nullopt},
         {kMarch1, kMarch1 + 2 * kDay},
         3,
         6,
         10,
         {{kSunAngle, 2}}},
        {"one pass",
         {{kBatteryCurrent}, std::nullopt},
         {kMarch1 + 2 * kDay, kMarch1 + 2 * kDay},
         1,
         3,
         0,
         {{kBatteryCurrent, 3}}},
        {"pairs without sun",
         {{kBatteryVoltage}, kSunAngle},
         {kMarch1, kMarch1 + 2 * kDay},
         3,
         6,
         4,
         {{kSunAngle, 2}}},
        {"pairs of another channel",
         {{kBatteryVoltage}, kBatteryCurrent},
         {kMarch1, kMarch1 + kDay},
         2,
         3,
         1,
         {{kBatteryCurrent, 2}}},
        {"nothing in between",
         {{kBatteryVoltage}, std::nullopt},
         {kMarch1 + 1, kMarch1 + kDay - 1},
         0,
         0,
         0,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(model.read(c.request).ok());
        const HistoryCounts counts = model.counts(c.request, *c.span.from, *c.span.to);
        EXPECT_EQ(counts.passes, c.passes);
        EXPECT_EQ(counts.groups, c.groups);
        EXPECT_EQ(counts.values, c.values);
        EXPECT_EQ(counts.leftOut, c.leftOut);
    }
}

TEST_F(HistoryModelTest, WritesTheCsvOfASpanWithinTheRange) {
    HistoryModel model(opener());
    // The range ends at kMarch1 + kDay, so only a.txt and b.txt are loaded.
    ASSERT_TRUE(model.load({{}, kMarch1 + kDay}).ok());
    const std::string header = archive::HistoryCsvHeader({kBatteryCurrent, kSunAngle});
    // Any value: a.txt's groups have a sun angle or none; the range ends before c.txt.
    EXPECT_EQ(csvOf(model, {{kBatteryCurrent, kSunAngle}, std::nullopt}, {}),
              header +
                  "2026-03-01T00:00:00Z,1,a.txt,1,,19.5\r\n"
                  "2026-03-02T00:00:00Z,2,b.txt,1,-118.4,19.5\r\n");
    // Against a channel: the groups holding both; the span's start cuts a.txt off.
    EXPECT_EQ(csvOf(model, {{kBatteryVoltage}, kSunAngle}, {kMarch1 + 1, kMarch1 + 9 * kDay}),
              archive::HistoryCsvHeader({kBatteryVoltage, kSunAngle}) +
                  "2026-03-02T00:00:00Z,2,b.txt,1,13.1,19.5\r\n");
}

TEST_F(HistoryModelTest, BringsAnOlderArchiveUpToDateOnceAndReadsIt) {
    // Replaces the archive with one built from an older schema.
    std::remove(archivePath().c_str());
    runSql(archive::fixture("archive-schema4.sql"));
    HistoryModel model(opener());
    ASSERT_TRUE(model.load({}).ok());
    EXPECT_EQ(model.passes().size(), 2u);
    // The first opening for reading tells one sentence. A second model opens without telling, so
    // told_ stays 1.
    EXPECT_EQ(told_, 1);
    HistoryModel again(opener());
    ASSERT_TRUE(again.load({}).ok());
    EXPECT_EQ(again.passes().size(), 2u);
    EXPECT_EQ(told_, 1);
}

TEST_F(HistoryModelTest, TellsAnArchiveItCannotReadAndTriesAgainNextTime) {
    HistoryModel model(opener());
    std::remove(archivePath().c_str());
    // A missing archive still loads successfully: it reports empty, has no passes, and its CSV is
    // the header alone.
    ASSERT_TRUE(model.load({}).ok());
    EXPECT_TRUE(model.archiveEmpty());
    EXPECT_TRUE(model.passes().empty());
    EXPECT_EQ(csvOf(model, {{kBatteryVoltage}, std::nullopt}, {}),
              archive::HistoryCsvHeader({kBatteryVoltage}));

    // Text that is not a database makes the load fail with NotAnArchive.
    std::ofstream(archivePath()) << "not a database at all, just some text";
    const ArchiveOutcome outcome = model.load({});
    EXPECT_EQ(outcome.status, ArchiveStatus::NotAnArchive);
    EXPECT_TRUE(model.passes().empty());
    const int opened = opened_;
    EXPECT_EQ(model.load({}).status, ArchiveStatus::NotAnArchive);
    // The failed archive is opened again on the next load, rather than the earlier failure being
    // remembered.
    EXPECT_GT(opened_, opened);
}

}  // namespace
}  // namespace kestrova::history
