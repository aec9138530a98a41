// Schema 5: values as thousandths where exact, each set of status items once, raw texts
// compressed; and an archive of schema 4 brought to it with nothing changed.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ArchiveFixture.h"
#include "ChildProcess.h"
#include "TestTimes.h"
#include "archive/ArchiveSchema.h"

namespace kestrova::archive {
namespace {

using testing::kMarch1;

// Joins kStatusColumns with ", ", putting table before each name. With columns x and y and table
// "s." this gives "s.x, s.y"; an empty table gives the bare names.
std::string statusColumns(const std::string& table) {
    std::string list;
    for (const char* column : kStatusColumns) list += (list.empty() ? "" : ", ") + table + column;
    return list;
}

class CompactSchemaTest : public ArchiveTest {
protected:
    // Every group as "pass|group|value|value...", values as "%.17g", NULL where empty.
    std::vector<std::string> groupValues(Archive& archive) {
        // Each row's text has to equal what queryRows gives for the same groups in the old table,
        // because the first test compares the two lists whole.
        std::vector<std::string> rows;
        const ArchiveOutcome outcome =
            archive.historyRows(allChannels(), {}, [&](const HistoryRow& row) {
                std::string text = std::to_string(row.passId) + "|" + std::to_string(row.group);
                for (const std::optional<double>& value : row.values) {
                    text += "|" + (value ? numberText(*value) : std::string("NULL"));
                }
                rows.push_back(text);
                return true;
            });
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(outcome.ok()) << outcome.message;
        return rows;
    }
};

TEST_F(CompactSchemaTest, BringsASchema4ArchiveUpToDateWithEveryValueStatusAndRawText) {
    // The schema 4 tables are written before any opening, so the open() below is what upgrades
    // them.
    runSql(fixture("archive-schema4.sql"));
    std::string channels;
    // Each channel column gets a leading ", " so that the list can follow "pass_id, number"
    // directly.
    for (const char* column : kChannelColumns) (channels += ", ") += column;
    // These are read in the old layout so they can be compared with what the upgraded archive
    // gives back.
    const std::vector<std::string> values =
        queryRows("SELECT pass_id, number" + channels + " FROM grp ORDER BY pass_id, number");
    const std::vector<std::string> status =
        queryRows("SELECT " + statusColumns("") + " FROM grp ORDER BY pass_id, number");
    const std::vector<std::string> rawTexts =
        queryRows("SELECT raw_text FROM pass_text ORDER BY pass_id");
    // The checks below index rawTexts by pass id and count sets of status items, so the fixture
    // must hold four groups and two texts.
    ASSERT_EQ(values.size(), 4u);
    ASSERT_EQ(rawTexts.size(), 2u);

    // Opening brings the archive to schema 5.
    auto archive = open();
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(groupValues(*archive), values);
    // Reading the status columns through status_set must give each group the same items it held in
    // its own columns before.
    EXPECT_EQ(queryRows("SELECT " + statusColumns("status_set.") +
                        " FROM grp JOIN status_set ON status_set.id = grp.status_id"
                        " ORDER BY pass_id, number"),
              status);
    // The four groups share two distinct sets of items, and each set is stored once.
    EXPECT_EQ(queryRows("SELECT count(*) FROM status_set"), std::vector<std::string>{"2"});
    // The file is built again, without the room of the old tables.
    EXPECT_EQ(queryRows("PRAGMA freelist_count"), std::vector<std::string>{"0"});
    // Pass ids 1 and 2 match rawTexts[0] and [1], because those texts were read ordered by
    // pass_id.
    for (std::int64_t id : {1, 2}) {
        PassSummary pass;
        std::string rawText;
        bool found = false;
        ASSERT_TRUE(archive->passText(id, pass, rawText, found).ok());
        EXPECT_TRUE(found);
        EXPECT_EQ(rawText, rawTexts[static_cast<std::size_t>(id - 1)]);
    }

    // Passes are still known by the content of their packed raw texts.
    PassInput again{kMarch1, "again.txt", rawTexts[0], {}};
    std::vector<AddedPass> added;
    ASSERT_TRUE(archive->addPasses({again}, added).ok());
    // The file name differs from pass 1's, so only the unpacked content can match this pass to id
    // 1.
    EXPECT_FALSE(added[0].isNew);
    EXPECT_EQ(added[0].id, 1);
}

// A full disk while an older archive is brought up to date: the upgrade is told and undone,
// and the next opening with room brings it up to date with every pass once.
TEST_F(CompactSchemaTest, AnUpgradeThatCannotBeWrittenIsToldAndLeavesTheOlderArchive) {
    // The pass list is recorded before the failed upgrade, to show afterwards that nothing was
    // lost or added.
    runSql(fixture("archive-schema4.sql"));
    const std::vector<std::string> passes = queryRows("SELECT id, file_name FROM pass ORDER BY id");
    ASSERT_EQ(passes.size(), 2u);
    // The log beside the archive cannot grow past its first page.
    const std::string result = testing::RunInChild(
        [&]() -> std::string {
            // A non-empty result names what went wrong; "" means the opening failed and gave a
            // message.
            ArchiveOutcome outcome;
            if (Archive::Open(archivePath(), outcome) != nullptr) return "brought up to date";
            return outcome.message.empty() ? "failed without a word" : "";
        },
        {4096, false});
    EXPECT_EQ(result, "");
    // user_version is still 4, so the upgrade's changes were undone as a whole.
    EXPECT_EQ(queryRows("PRAGMA user_version"), std::vector<std::string>{"4"});
    EXPECT_EQ(queryRows("SELECT id, file_name FROM pass ORDER BY id"), passes);

    // Opening again, with no limit on the log, upgrades the archive and must hold each pass once.
    auto archive = open();
    ASSERT_NE(archive, nullptr);
    std::vector<PassSummary> listed;
    ASSERT_TRUE(archive->listPasses({}, listed).ok());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].fileName, "a.txt");
    // A file name with a comma must come through the failed upgrade and the repeated one
    // unchanged.
    EXPECT_EQ(listed[1].fileName, "b, quoted.txt");
    EXPECT_EQ(groupValues(*archive).size(), 4u);
}

TEST_F(CompactSchemaTest, GivesBackEveryValueAsItWasAdded) {
    // Some of these are whole thousandths (15.8, -118.4) and some are not (0.0005, 0.1 + 0.2, 1.0
    // / 3). The list also has more digits than thousandths can hold, 1e300, a negative zero and
    // the smallest denormal, so both ways of storing a value are exercised.
    const double values[] = {15.8,
                             -118.4,
                             25274,
                             115686.3,
                             0.001,
                             0.0005,
                             0.1 + 0.2,
                             1.0 / 3,
                             -1234567.891,
                             9007199254.740993,
                             1e300,
                             -0.0,
                             std::numeric_limits<double>::denorm_min()};
    auto archive = open();
    PassInput input = pass(kMarch1, "values.txt", 14.0, 1);
    // The thirteen values fill channels 0 to 12 of the single group, which needs
    // kArchiveChannelCount to be at least 14.
    for (std::size_t i = 0; i < std::size(values); ++i) input.groups[0].values[i] = values[i];
    // The channel after the last value is left empty, to check that an empty value stays empty and
    // is not read as zero.
    input.groups[0].values[std::size(values)].reset();
    add(*archive, {input});

    std::vector<std::optional<double>> read;
    ASSERT_TRUE(archive
                    ->historyRows(allChannels(), {},
                                  [&](const HistoryRow& row) {
                                      read = row.values;
                                      return true;
                                  })
                    .ok());
    // historyRows gives one value for every archived channel, including those this test did not
    // set.
    ASSERT_EQ(read.size(), static_cast<std::size_t>(kArchiveChannelCount));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(numberText(values[i]));
        ASSERT_TRUE(read[i].has_value());
        // "%.17g" text is compared so that any change in the last bit shows, where a tolerance
        // would hide it.
        EXPECT_EQ(numberText(*read[i]), numberText(values[i]));
        // The sign is checked on its own, so that -0.0 coming back as 0.0 is also caught.
        EXPECT_EQ(std::signbit(*read[i]), std::signbit(values[i]));
    }
    EXPECT_FALSE(read[std::size(values)].has_value());
    // The groups' byte and the value: 15.8 in 3 bytes of thousandths, 0.1 + 0.2 in 1 + the 8
    // of a double.
    EXPECT_EQ(queryRows("SELECT length(vals) FROM channel_values WHERE pass_id = 1 AND channel IN"
                        " (0, 6) ORDER BY channel"),
              (std::vector<std::string>{"4", "10"}));
}

TEST_F(CompactSchemaTest, KeepsEachSetOfStatusItemsOnce) {
    auto archive = open();
    // The packet's second bit (9600bps) in the first status byte of a.txt's second group
    // and b.txt's first: two sets of status items in all.
    std::string a = passText("a.txt", 14.0, 3);
    // a.txt has three groups and b.txt two, so the join below gives five rows.
    std::string b = passText("b.txt", 13.0, 2);
    setByte(a, 6, 0, 0xBC);
    setByte(b, 0, 0, 0xBC);
    // Both passes are decoded from their raw text, so the status items come from the changed
    // bytes.
    add(*archive, {testing::DecodedPass(kMarch1, "a.txt", a)});
    // Sixty seconds later, so b.txt is a pass of its own.
    add(*archive, {testing::DecodedPass(kMarch1 + 60, "b.txt", b)});

    EXPECT_EQ(queryRows("SELECT count(*) FROM status_set"), std::vector<std::string>{"2"});
    // Only a.txt's second group and b.txt's first carry the extra item, and all five groups point
    // at just two rows of status_set.
    EXPECT_EQ(queryRows("SELECT status_set.packet FROM grp JOIN status_set ON status_set.id ="
                        " grp.status_id ORDER BY pass_id, number"),
              (std::vector<std::string>{"1200bps", "1200bps+9600bps", "1200bps", "1200bps+9600bps",
                                        "1200bps"}));
}

TEST_F(CompactSchemaTest, LeavesOutAndNamesAPassWhoseValuesCannotBeRead) {
    auto archive = open();
    // Two passes of two groups each, so that a damaged pass 1 leaves pass 2's two groups to be
    // read.
    add(*archive, {pass(kMarch1, "a.txt", 14.0, 2), pass(kMarch1 + 60, "b.txt", 13.0, 2)});
    const struct {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"cut in a varint", "X'0002FF'"},
        {"cut in a double", "X'00010102'"},
        {"more groups listed than there are", "X'0501'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same cell with bytes named by its case, replacing the previous
        // case's damage.
        runSql(std::string("UPDATE channel_values SET vals = ") + c.bytes +
               " WHERE channel = 4 AND pass_id = 1");
        std::vector<HistoryPoint> points;
        // The read still succeeds but leaves out pass 1, so both points come from pass 2.
        EXPECT_TRUE(archive->history(4, {}, points).ok());
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0].passId, 2);
        ASSERT_EQ(archive->skippedPasses().size(), 1u);
        EXPECT_EQ(archive->skippedPasses()[0].id, 1);
        EXPECT_EQ(archive->skippedPasses()[0].fileName, "a.txt");
        std::vector<std::int64_t> rows;
        // Only channel 4 is damaged, yet asking for channels 3 and 4 drops pass 1's whole rows,
        // leaving pass 2's two groups.
        EXPECT_TRUE(archive
                        ->historyRows({3, 4}, {},
                                      [&](const HistoryRow& row) {
                                          rows.push_back(row.passId);
                                          return true;
                                      })
                        .ok());
        EXPECT_EQ(rows, (std::vector<std::int64_t>{2, 2}));
        // Reading the damaged pass again, and in each case after the first, still gives one entry,
        // not one per read.
        ASSERT_EQ(archive->skippedPasses().size(), 1u);
        EXPECT_EQ(archive->skippedPasses()[0].id, 1);
    }
}

// A raw text's size that no packed text could give (a petabyte) is damage, told as such,
// not a request for that much memory.
TEST_F(CompactSchemaTest, TellsOfARawTextThatCannotBeUnpackedAsDamage) {
    auto archive = open();
    add(*archive, {pass(kMarch1, "a.txt", 14.0, 2)});
    // The second size is the true size plus one, a small error next to the first case's huge one.
    for (const char* size : {"1000000000000000", "size + 1"}) {
        SCOPED_TRACE(size);
        runSql(std::string("UPDATE pass_text SET size = ") + size);
        PassSummary pass;
        std::string rawText;
        bool found = false;
        // Each size must be reported as Damaged rather than as some other failure.
        EXPECT_EQ(archive->passText(1, pass, rawText, found).status, ArchiveStatus::Damaged);
    }
}

}  // namespace
}  // namespace kestrova::archive
