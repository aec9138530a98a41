/*
 * Checks Archive::historyRows against three days of added passes. The tests cover which groups
 * fall in a time range, both ends included, how the asked channels' values are laid out in each
 * row, stopping when the sink returns false, and refusing an unknown channel number. The fixture
 * renders each row as one line of text, so every case is a plain list of strings.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ArchiveFixture.h"
#include "TestTimes.h"

namespace kestrova::archive {
namespace {

using testing::kDay;
using testing::kMarch1;
// Channel numbers as the archive counts them; which groups hold each one is set by the fixture, as
// the comment on SetUp describes.
constexpr int kSunAngle = 1;
constexpr int kBatteryCurrent = 3;
constexpr int kBatteryVoltage = 4;

class HistoryRowsTest : public ArchiveTest {
protected:
    // The fixture's three days of passes: every group has a battery voltage; the sun angle
    // only where the group number is odd; the battery current only in b.txt.
    void SetUp() override {
        // The base fixture must set up first, since open() relies on it.
        ArchiveTest::SetUp();
        archive_ = open();
        add(*archive_, threeDays(kMarch1));
    }

    // Every row in range as "file/group/time-kMarch1: value,value", an empty value empty.
    std::vector<std::string> rows(const std::vector<int>& channels, const TimeRange& range) {
        std::vector<std::string> lines;
        const ArchiveOutcome outcome =
            archive_->historyRows(channels, range, [&](const HistoryRow& row) {
                std::ostringstream line;
                // Times are shown relative to kMarch1, so 86400 is b.txt one day later and 172800
                // is c.txt two days later.
                line << row.fileName << '/' << row.group << '/' << row.time - kMarch1 << ':';
                for (std::size_t i = 0; i < row.values.size(); ++i) {
                    // The first value follows a space and the rest follow commas, and an empty
                    // value prints nothing. "a.txt/1/0: 19.5,14.1," therefore ends in an empty
                    // battery current, and with no channel asked the line stops at the colon.
                    line << (i == 0 ? " " : ",");
                    if (row.values[i]) line << *row.values[i];
                }
                lines.push_back(line.str());
                return true;
            });
        EXPECT_TRUE(outcome.ok()) << outcome.message;
        return lines;
    }

    std::unique_ptr<Archive> archive_;
};

TEST_F(HistoryRowsTest, GivesEveryGroupInRangeWithTheValuesOfTheChannelsAsked) {
    struct Case {
        const char* name;
        std::vector<int> channels;
        TimeRange range;
        std::vector<std::string> rows;
    };
    // A TimeRange is {from, to}, with both ends included and {} leaving an end open. "to,
    // inclusive" takes in b.txt at exactly kMarch1 + kDay, while "between passes" runs from one
    // second after a.txt to one second before b.txt, so nothing falls in it.
    const Case cases[] = {
        {"several channels, empty values",
         {kSunAngle, kBatteryVoltage, kBatteryCurrent},
         {},
         {"a.txt/1/0: 19.5,14.1,", "a.txt/2/0: ,14.2,", "b.txt/1/86400: 19.5,13.1,-118.4",
          "c.txt/1/172800: 19.5,12.1,", "c.txt/2/172800: ,12.2,", "c.txt/3/172800: 86.5,12.3,"}},
        {"a channel twice, in the order asked",
         {kBatteryCurrent, kBatteryVoltage, kBatteryCurrent},
         {kMarch1 + kDay, kMarch1 + kDay},
         {"b.txt/1/86400: -118.4,13.1,-118.4"}},
        {"groups without any value count",
         {kBatteryCurrent},
         {{}, kMarch1},
         {"a.txt/1/0: ", "a.txt/2/0: "}},
        {"from, inclusive",
         {kBatteryVoltage},
         {kMarch1 + 2 * kDay, {}},
         {"c.txt/1/172800: 12.1", "c.txt/2/172800: 12.2", "c.txt/3/172800: 12.3"}},
        {"to, inclusive",
         {kBatteryVoltage},
         {kMarch1 - 1, kMarch1 + kDay},
         {"a.txt/1/0: 14.1", "a.txt/2/0: 14.2", "b.txt/1/86400: 13.1"}},
        {"no channel: the groups alone", {}, {{}, kMarch1}, {"a.txt/1/0:", "a.txt/2/0:"}},
        {"between passes", {kBatteryVoltage}, {kMarch1 + 1, kMarch1 + kDay - 1}, {}},
        {"after the last", {kBatteryVoltage}, {kMarch1 + 2 * kDay + 1, {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows(c.channels, c.range), c.rows);
    }
}

TEST_F(HistoryRowsTest, StopsWhenTheSinkSaysSo) {
    std::vector<std::int64_t> passIds;
    std::vector<int> groups;
    const ArchiveOutcome outcome =
        archive_->historyRows({kBatteryVoltage}, {}, [&](const HistoryRow& row) {
            passIds.push_back(row.passId);
            groups.push_back(row.group);
            // This gives true after the first and second rows and false after the third, so
            // exactly three rows arrive: groups 1 and 2 of a.txt, then group 1 of b.txt.
            return groups.size() < 3;
        });
    EXPECT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(groups, (std::vector<int>{1, 2, 1}));
    ASSERT_EQ(passIds.size(), 3u);
    EXPECT_EQ(passIds[0], passIds[1]);
    EXPECT_NE(passIds[1], passIds[2]);

    // Another call afterwards starts again at the beginning.
    EXPECT_EQ(rows({kBatteryVoltage}, {{}, kMarch1}).size(), 2u);
}

TEST_F(HistoryRowsTest, RefusesAChannelThatIsNotArchivedBeforeAnyRow) {
    // Valid numbers run from 0 to kArchiveChannelCount - 1, so both of these lie just outside. The
    // valid channel asked before them must not let any row through first.
    for (const int channel : {-1, kArchiveChannelCount}) {
        SCOPED_TRACE(channel);
        bool called = false;
        const ArchiveOutcome outcome =
            archive_->historyRows({kBatteryVoltage, channel}, {}, [&](const HistoryRow&) {
                called = true;
                return true;
            });
        EXPECT_EQ(outcome.status, ArchiveStatus::Failed);
        EXPECT_EQ(outcome.message,
                  "There is no archived channel number " + std::to_string(channel) + ".");
        EXPECT_FALSE(called);
    }
}

}  // namespace
}  // namespace kestrova::archive
