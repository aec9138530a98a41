// The CSV table of archived values.

#include <gtest/gtest.h>

#include "archive/ArchiveChannels.h"
#include "archive/HistoryCsv.h"

namespace kestrova::archive {
namespace {

constexpr UnixSeconds kMarch1 = 1772323200;  // 2026-03-01T00:00:00Z
constexpr int kSolarCurrent = 2;             // the channel after the spin period and the sun angle

TEST(HistoryCsv, NamesEachChannelsColumnInTheOrderAsked) {
    EXPECT_EQ(HistoryCsvHeader({kBatteryVoltageSlot, kSunSlot}),
              "time,pass,file,group," + ArchiveChannels()[kBatteryVoltageSlot].key + "," +
                  ArchiveChannels()[kSunSlot].key + "\r\n");
}

TEST(HistoryCsv, WritesAGroupsRowWithEmptyFieldsWhereItHoldsNoValue) {
    const struct {
        const char* name;
        std::string fileName;
        std::vector<std::optional<double>> values;
        std::string row;
    } cases[] = {
        {"every value",
         "pass.txt",
         {14.2, 19078.0},
         "2026-03-01T00:00:00Z,7,pass.txt,2,14.2,19078\r\n"},
        {"no sun",
         "pass.txt",
         {std::nullopt, -0.125},
         "2026-03-01T00:00:00Z,7,pass.txt,2,,-0.125\r\n"},
        {"a comma in the file name",
         "a,b.txt",
         {1.5},
         "2026-03-01T00:00:00Z,7,\"a,b.txt\",2,1.5\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string csv;
        AppendHistoryCsvRow(csv, kMarch1, 7, c.fileName, 2, c.values);
        EXPECT_EQ(csv, c.row);
    }
}

std::string_view FileOf(std::int64_t passId) {
    return passId == 1 ? "a.txt" : "b.txt";
}

TEST(HistoryCsv, PutsEachGroupsValuesOfSeveralChannelsInOneRowWithinTheRange) {
    const UnixSeconds day2 = kMarch1 + 86400;
    // The sun sensor saw no sun in pass 1's second group, so the sun angle lacks it.
    const std::vector<HistoryPoint> voltage = {
        {kMarch1, 1, 1, 14.1}, {kMarch1, 1, 2, 14.2}, {day2, 2, 1, 14.3}};
    const std::vector<HistoryPoint> sun = {{kMarch1, 1, 1, 30.5}, {day2, 2, 1, 31}};
    EXPECT_EQ(HistoryCsvOfPoints({kBatteryVoltageSlot, kSunSlot}, {&voltage, &sun}, kMarch1, day2,
                                 FileOf),
              HistoryCsvHeader({kBatteryVoltageSlot, kSunSlot}) +
                  "2026-03-01T00:00:00Z,1,a.txt,1,14.1,30.5\r\n"
                  "2026-03-01T00:00:00Z,1,a.txt,2,14.2,\r\n"
                  "2026-03-02T00:00:00Z,2,b.txt,1,14.3,31\r\n");
    // The second day alone.
    EXPECT_EQ(
        HistoryCsvOfPoints({kBatteryVoltageSlot, kSunSlot}, {&voltage, &sun}, day2, day2, FileOf),
        HistoryCsvHeader({kBatteryVoltageSlot, kSunSlot}) +
            "2026-03-02T00:00:00Z,2,b.txt,1,14.3,31\r\n");
}

TEST(HistoryCsv, WritesOneChannelAgainstAnotherAsTheirPairs) {
    const std::vector<HistoryPair> pairs = {{kMarch1, 1, 1, 900, 14.1},
                                            {kMarch1 + 86400, 2, 1, 950, 14.3}};
    EXPECT_EQ(HistoryCsvOfPairs(kBatteryVoltageSlot, kSolarCurrent, pairs, kMarch1, kMarch1 + 3600,
                                FileOf),
              HistoryCsvHeader({kBatteryVoltageSlot, kSolarCurrent}) +
                  "2026-03-01T00:00:00Z,1,a.txt,1,14.1,900\r\n");
}

}  // namespace
}  // namespace kestrova::archive
