/*
 * Exercises the archive through its public calls on a file that the fixture provides. It covers
 * adding and listing passes, keeping each content once, removing passes, reading a channel's
 * history over time ranges, and opening in several cases: missing, empty, older schema, read-only
 * and in a new folder. Most tests open the archive, add passes built by the fixture's pass helper,
 * then read them back through the archive or through a separate SQL connection to the same file.
 */
#include <gtest/gtest.h>

#include "ArchiveFixture.h"
#include "TestTimes.h"
#include "archive/ArchiveSchema.h"
#include "decoder/ChannelCatalogue.h"
#include "decoder/StatusWords.h"

namespace kestrova::archive {
namespace {

using testing::kDay;
using testing::kMarch1;

TEST_F(ArchiveTest, ListsAddedPassesByTimeWithTheirGroups) {
    auto archive = open();
    // The passes are added out of time order, so the checks below show that listPasses sorts by
    // time rather than by insertion; the last argument to pass sets the group count, and without
    // it a pass has two groups.
    add(*archive, {pass(kMarch1 + 2 * kDay, "c.txt", 15.0, 3), pass(kMarch1, "a.txt", 14.0),
                   pass(kMarch1 + kDay, "b.txt", 13.0, 1)});

    std::vector<PassSummary> passes;
    ASSERT_TRUE(archive->listPasses({}, passes).ok());
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[0].fileName, "a.txt");
    EXPECT_EQ(passes[0].time, kMarch1);
    EXPECT_EQ(passes[0].groupCount, 2);
    EXPECT_EQ(passes[1].fileName, "b.txt");
    EXPECT_EQ(passes[2].groupCount, 3);

    // The archive outlives the connection.
    archive.reset();
    // Reopening after the first archive object is released shows that the passes were written to
    // the file, not only held by the connection.
    EXPECT_EQ(fileNames(*open()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(ArchiveTest, KeepsTheSameContentOnce) {
    auto archive = open();
    std::vector<AddedPass> first;
    ASSERT_TRUE(archive->addPasses({pass(kMarch1, "a.txt", 14.0)}, first).ok());

    // The same content under another name and time, twice in one call, and a new pass.
    const PassInput again =
        testing::DecodedPass(kMarch1 + kDay, "copy.txt", passText("a.txt", 14.0));
    std::vector<AddedPass> second;
    // The duplicate is listed twice in one call: the first copy matches the earlier a.txt, and the
    // second must also be caught, so a content is never stored twice even within a single batch.
    ASSERT_TRUE(archive->addPasses({again, pass(kMarch1, "b.txt", 13.0), again}, second).ok());
    ASSERT_EQ(second.size(), 3u);
    EXPECT_FALSE(second[0].isNew);
    EXPECT_EQ(second[0].id, first[0].id);
    EXPECT_TRUE(second[1].isNew);
    EXPECT_FALSE(second[2].isNew);
    // The listing keeps the first name, a.txt; the copy's name and time are not stored as a
    // separate pass.
    EXPECT_EQ(fileNames(*archive), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(ArchiveTest, RemovesAPassWithItsGroups) {
    auto archive = open();
    std::vector<AddedPass> added;
    ASSERT_TRUE(
        archive
            ->addPasses({pass(kMarch1, "a.txt", 14.0), pass(kMarch1 + kDay, "b.txt", 13.0)}, added)
            .ok());
    bool removed = false;
    ASSERT_TRUE(archive->removePass(added[0].id, removed).ok());
    EXPECT_TRUE(removed);
    EXPECT_EQ(fileNames(*archive), std::vector<std::string>{"b.txt"});
    std::vector<HistoryPoint> points;
    ASSERT_TRUE(archive->history(4, {}, points).ok());
    // Only b.txt's two groups remain in channel 4's history, so removing a pass also removed its
    // groups' values.
    EXPECT_EQ(points.size(), 2u);

    // Removing an id that is already gone still succeeds and only reports removed as false.
    ASSERT_TRUE(archive->removePass(added[0].id, removed).ok());
    EXPECT_FALSE(removed);

    // Removed content may come back.
    ASSERT_TRUE(archive->addPasses({pass(kMarch1, "a.txt", 14.0)}, added).ok());
    // Because removal drops the content's record, the same content is accepted as new again.
    EXPECT_TRUE(added[0].isNew);
}

TEST_F(ArchiveTest, GivesTheHistoryOfAChannelInARange) {
    auto archive = open();
    add(*archive, {pass(kMarch1, "a.txt", 14.0), pass(kMarch1 + kDay, "b.txt", 13.0),
                   pass(kMarch1 + 2 * kDay, "c.txt", 12.0)});
    struct Case {
        const char* name;
        TimeRange range;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"all", {}, {14.1, 14.2, 13.1, 13.2, 12.1, 12.2}},
        {"from, inclusive", {kMarch1 + kDay, {}}, {13.1, 13.2, 12.1, 12.2}},
        {"to, inclusive", {{}, kMarch1 + kDay}, {14.1, 14.2, 13.1, 13.2}},
        {"one day", {kMarch1 + 1, kMarch1 + kDay}, {13.1, 13.2}},
        {"nothing", {kMarch1 + 3 * kDay, {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HistoryPoint> points;
        ASSERT_TRUE(archive->history(4, c.range, points).ok());
        std::vector<double> values;
        for (const HistoryPoint& point : points) values.push_back(point.value);
        EXPECT_EQ(values, c.values);
    }

    std::vector<HistoryPoint> points;
    // A range whose start equals its end picks out exactly the one pass at that second.
    ASSERT_TRUE(archive->history(4, {kMarch1 + kDay, kMarch1 + kDay}, points).ok());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].time, kMarch1 + kDay);
    // A point carries its pass's time and its group number; groups are numbered from 1, so the
    // second group of the pass is 2.
    EXPECT_EQ(points[1].group, 2);

    // Channels without a value in these groups (the sun angle) give no rows.
    ASSERT_TRUE(archive->history(1, {}, points).ok());
    EXPECT_TRUE(points.empty());
}

TEST_F(ArchiveTest, KeepsADecodedFileAsTheReportShowsIt) {
    // sample12.txt is a real decoded report; the expected values below are those the report shows
    // for its two groups.
    const PassInput input = testing::DecodedPass(kMarch1, "sample12.txt", fixture("sample12.txt"));
    auto archive = open();
    add(*archive, {input});

    const auto channel = [&](const char* key) {
        const ArchiveChannel* found = FindArchiveChannel(key);
        EXPECT_NE(found, nullptr) << key;
        std::vector<HistoryPoint> points;
        EXPECT_TRUE(archive->history(ChannelIndex(*found), {}, points).ok());
        std::vector<double> values;
        for (const HistoryPoint& point : points) values.push_back(point.value);
        return values;
    };
    EXPECT_EQ(channel("spin_period_msec"), (std::vector<double>{25274.0, 19078.0}));
    EXPECT_EQ(channel("Sun Angle"), (std::vector<double>{19.5, 86.5}));
    EXPECT_EQ(channel("battery_current_mA"), (std::vector<double>{-118.4, -118.4}));
    EXPECT_EQ(channel("GAS-X"), (std::vector<double>{115686.3, 24019.6}));

    EXPECT_EQ(input.groups[0].status[0], "ON");       // Main Relay
    EXPECT_EQ(input.groups[0].status[3], "1200bps");  // Packet
    PassSummary summary;
    std::string rawText;
    bool found = false;
    // Id 1 is the only pass added to this fresh archive; passText returns the raw text exactly as
    // it was read, along with the pass's summary.
    ASSERT_TRUE(archive->passText(1, summary, rawText, found).ok());
    ASSERT_TRUE(found);
    EXPECT_EQ(rawText, input.rawText);
    EXPECT_EQ(summary.groupCount, 2);
}

TEST_F(ArchiveTest, WritesItsSchemaVersionInWalMode) {
    open().reset();
    // queryRows joins the columns of a row with '|', so the one row reads as the schema version
    // followed by "wal".
    EXPECT_EQ(queryRows("SELECT (SELECT user_version FROM pragma_user_version),"
                        " (SELECT journal_mode FROM pragma_journal_mode)"),
              std::vector<std::string>{std::to_string(kSchemaVersion) + "|wal"});
}

// The rows of a table of the archive, read through a connection of its own.
int countRows(const std::string& archivePath, const std::string& table) {
    // A separate connection reads the file after the archive is closed; -1 stands for any result
    // that is not exactly one row.
    const std::vector<std::string> count =
        testing::SqliteFile(archivePath).rows("SELECT count(*) FROM " + table);
    // The separate connection lets the test see what is actually stored on disk.
    return count.size() == 1 ? std::stoi(count[0]) : -1;
}

TEST_F(ArchiveTest, UpgradesAnArchiveWithoutWarningsInPlaceAndKeepsWarningsWithPasses) {
    // The schema before warnings were kept is schema 4 without their table.
    runSql(fixture("archive-schema4.sql") + "DROP TABLE pass_warning; PRAGMA user_version = 3;");
    ArchiveOutcome outcome;
    // A read-only open refuses an older schema: it returns null, and the outcome names the cause
    // instead of the archive being upgraded.
    EXPECT_EQ(Archive::Open(archivePath(), outcome, {Access::ReadOnly}), nullptr);
    EXPECT_EQ(outcome.status, ArchiveStatus::OlderSchema);
    EXPECT_NE(outcome.message.find("is of an older kestrova"), std::string::npos);

    // A writable open upgrades the same file in place.
    auto archive = open();
    ASSERT_NE(archive, nullptr);
    const PassInput slipped =
        testing::DecodedPass(kMarch1 + 10 * kDay, "slip.txt",
                             "9C 03 63 08 01 5B 00 01 00 00\r\n00 00 30 F7 78 7E 60 93 90 5A \r\n"
                             "AB 52 A8 01 DA 88 8B 8B 8D 8D\r\nD5 02 00 0A 20 00 C8 40 00 00\r\n"
                             "2E A3 EC 4E O2 08 0C 8A 89 8A\r\n00 00 00 83 89 B3 F7 00 00 00\r\n");
    // This raw text is expected to decode with two mistyped rows, which are stored as warnings of
    // the pass.
    add(*archive, {slipped});
    std::vector<PassSummary> passes;
    ASSERT_TRUE(archive->listPasses({}, passes).ok());
    // The fixture holds two passes, so slip.txt is the third in time order.
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[0].fileName, "a.txt");
    EXPECT_EQ(passes[0].mistypedRows, 0);  // added before warnings were kept
    EXPECT_EQ(passes[2].fileName, "slip.txt");
    EXPECT_EQ(passes[2].mistypedRows, 2);

    bool removed = false;
    ASSERT_TRUE(archive->removePass(passes[2].id, removed).ok());
    EXPECT_TRUE(removed);
    archive.reset();
    // Once closed, the file has no warning rows left, so removing a pass also removed its
    // warnings.
    EXPECT_EQ(countRows(archivePath(), "pass_warning"), 0);
}

TEST_F(ArchiveTest, TakesAnEmptyFileAsANewArchive) {
    // A zero-byte file at the archive path is taken as a new archive instead of being rejected as
    // damaged.
    write("archive.sqlite", "");
    add(*open(), {pass(kMarch1, "a.txt", 14.0)});
    EXPECT_EQ(fileNames(*open()), std::vector<std::string>{"a.txt"});
}

TEST_F(ArchiveTest, MakesTheFolderOfANewArchive) {
    ArchiveOutcome outcome;
    // Neither "deep" nor "er" exists beforehand; opening creates the whole folder chain as well as
    // the file.
    auto archive = Archive::Open(pathOf("deep/er/archive.sqlite"), outcome);
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_TRUE(std::filesystem::exists(pathOf("deep/er/archive.sqlite")));
}

TEST_F(ArchiveTest, ReadsWithoutWritingAndMissesNoArchive) {
    ArchiveOutcome outcome;
    // Opening a missing archive read-only fails with Missing and creates nothing on disk.
    EXPECT_EQ(Archive::Open(archivePath(), outcome, {Access::ReadOnly}), nullptr);
    EXPECT_EQ(outcome.status, ArchiveStatus::Missing);
    EXPECT_FALSE(std::filesystem::exists(archivePath()));

    add(*open(), {pass(kMarch1, "a.txt", 14.0)});
    // Once a writer has created the archive, the read-only open succeeds and sees its pass.
    auto reader = Archive::Open(archivePath(), outcome, {Access::ReadOnly});
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(fileNames(*reader), std::vector<std::string>{"a.txt"});
}

// The names and the order of the status items and the channels are frozen with the schema
// (status_set's columns, and the channel numbers of channel_values); they must stay those
// of the status items and the channel catalogue that RecordOfGroup fills.
TEST_F(ArchiveTest, KeepsAGroupInTheColumnsOfTheStatusItemsAndTheChannelCatalogue) {
    // Opening creates the schema, which the queries below then inspect.
    open();
    std::vector<std::string> statusSet = {"id"};
    // status_set's columns are id followed by the status item keys, in the same order.
    for (const std::string_view key : StatusItemKeys()) statusSet.emplace_back(key);
    EXPECT_EQ(queryRows("SELECT name FROM pragma_table_info('status_set') ORDER BY cid"),
              statusSet);
    EXPECT_EQ(queryRows("SELECT name FROM pragma_table_info('grp') ORDER BY cid"),
              (std::vector<std::string>{"pass_id", "number", "status_id"}));
    std::vector<std::string> catalogue;
    for (const ReportChannel& channel : ReportChannels()) catalogue.emplace_back(channel.csvColumn);
    // The channel numbers stored in channel_values index kChannelColumns, so this list must match
    // the report catalogue's CSV columns one for one.
    EXPECT_EQ(std::vector<std::string>(kChannelColumns.begin(), kChannelColumns.end()), catalogue);
}

TEST_F(ArchiveTest, FindsChannelsByKeyOrName) {
    EXPECT_EQ(ArchiveChannels()[4].key, "battery_voltage_V");
    EXPECT_EQ(ArchiveChannels()[8].key, "minus5v_stabilizer_voltage_V");
    // The entry at index 4 is found from a name other than its key, while a partial name such as
    // "Battery" matches nothing.
    EXPECT_EQ(FindArchiveChannel("BATTERY VOLTAGE"), &ArchiveChannels()[4]);
    EXPECT_EQ(FindArchiveChannel("analog_tx_power_mW"), &ArchiveChannels()[10]);
    EXPECT_EQ(FindArchiveChannel("Battery"), nullptr);
}

}  // namespace
}  // namespace kestrova::archive
