// The CSV table of archived values.

#include <gtest/gtest.h>

#include "TestTimes.h"
#include "archive/ArchiveChannels.h"
#include "archive/HistoryCsv.h"

namespace kestrova::archive {
namespace {

using testing::kMarch1;

TEST(HistoryCsv, NamesEachChannelsColumnInTheOrderAsked) {
    // The four fixed columns come first, then one key for each slot in the order given, and each
    // line ends with "\r\n".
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
        // The arguments are time, pass 7, file name, group 2 and the values. The time is written
        // with Z, an empty value is written as an empty field, 19078.0 is written as 19078, and a
        // file name with a comma is put in quotes.
        AppendHistoryCsvRow(csv, kMarch1, 7, c.fileName, 2, c.values);
        EXPECT_EQ(csv, c.row);
    }
}

}  // namespace
}  // namespace kestrova::archive
