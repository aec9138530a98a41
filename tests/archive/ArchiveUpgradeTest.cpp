// Archives of older schemas brought up to date: every pass as a fresh import of its file
// would keep it, passes of one content merged into one with the other kept as a revision,
// the file built again even when that was stopped once, and an archive that cannot be
// written read through an up-to-date copy.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

#include <cmath>

#include "ArchiveFixture.h"
#include "ChildProcess.h"
#include "archive/ArchiveSchema.h"

namespace kestrova::archive {
namespace {

// Builds a comma-separated list of qualified columns, such as "status_set.a, status_set.b", for a
// query that joins grp to status_set.
std::string statusSetColumns() {
    std::string list;
    for (const char* column : kStatusColumns) {
        // The separator is added only before the second and later columns, so the list has no
        // leading comma.
        list += std::string(list.empty() ? "" : ", ") + "status_set." + column;
    }
    return list;
}

// What a pass is in an archive: its listing, receptions, raw text, content hash, and per
// group its status items and every value.
struct PassRecord {
    // Time, file name and group count joined with '|', so two passes compare in a single string.
    std::string listing;
    std::vector<PassReception> receptions;
    std::string rawText;
    std::string hash;
    // One row per group: its number followed by every status column, as queryRows returns them.
    std::vector<std::string> status;
    // Per group, per channel, with an empty optional where the channel has no value in that group.
    std::vector<std::vector<std::optional<double>>> values;
};

class ArchiveUpgradeTest : public ArchiveTest {
protected:
    // The pass `id` of the archive at path.
    PassRecord record(const std::string& path, std::int64_t id) {
        PassRecord pass;
        ArchiveOutcome outcome;
        // Archive::Open opens for writing, so a path that still holds an older schema is upgraded
        // here first.
        auto archive = Archive::Open(path, outcome);
        EXPECT_NE(archive, nullptr) << outcome.message;
        // Stops early so that a failed open records empty fields instead of dereferencing null.
        if (archive == nullptr) return pass;
        PassSummary summary;
        bool found = false;
        EXPECT_TRUE(archive->passText(id, summary, pass.rawText, found).ok());
        EXPECT_TRUE(found) << id;
        pass.listing = std::to_string(summary.time) + "|" + summary.fileName + "|" +
                       std::to_string(summary.groupCount);
        EXPECT_TRUE(archive->receptions(id, pass.receptions).ok());
        EXPECT_TRUE(archive
                        ->historyRows(allChannels(), {},
                                      [&](const HistoryRow& row) {
                                          // historyRows walks the rows of every pass, so only
                                          // those of the requested pass are kept.
                                          if (row.passId == id) pass.values.push_back(row.values);
                                          return true;
                                      })
                        .ok());
        // The archive is closed before the direct SQL reads so that those reads see everything
        // written to the file.
        archive.reset();
        const std::string where = " WHERE pass_id = " + std::to_string(id);
        const std::string key = std::to_string(id);
        // at(0) throws if no pass has this id, failing the test instead of reading out of bounds.
        pass.hash = queryRows("SELECT content_hash FROM pass WHERE id = " + key, path).at(0);
        pass.status = queryRows("SELECT number, " + statusSetColumns() +
                                    " FROM grp JOIN status_set ON status_set.id = grp.status_id" +
                                    where + " ORDER BY number",
                                path);
        return pass;
    }

    // The pass as an import of its raw text into an empty archive keeps it.
    PassRecord freshImport(UnixSeconds time, const std::string& name, const std::string& raw) {
        const std::string path = pathOf("fresh.sqlite");
        // The file and its WAL and shared-memory companions are removed, so each call starts from
        // an empty archive.
        for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path + end);
        const PassInput pass = testing::DecodedPass(time, name, raw);
        {
            ArchiveOutcome outcome;
            auto archive = Archive::Open(path, outcome);
            std::vector<AddedPass> added;
            EXPECT_TRUE(archive->addPasses({pass}, added).ok());
            // Closing explicitly before record reopens the file makes sure the import is fully
            // written.
            EXPECT_TRUE(archive->close().ok());
        }
        // The only pass in an empty archive gets id 1.
        return record(path, 1);
    }
};

TEST_F(ArchiveUpgradeTest, BringsEveryPassToWhatAFreshImportOfItsFileKeeps) {
    // Both fixture schemas are run, each from an empty file, and compared pass by pass.
    for (const char* schema : {"archive-schema1.sql", "archive-schema4.sql"}) {
        SCOPED_TRACE(schema);
        for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(archivePath() + end);
        runSql(fixture(schema));
        // The rows are read before the upgrade, as queryRows returns them: "id|time|file_name".
        const std::vector<std::string> passes =
            queryRows("SELECT pass.id, time, file_name FROM pass ORDER BY pass.id");
        const std::vector<std::string> rawTexts =
            queryRows("SELECT raw_text FROM pass_text ORDER BY pass_id");
        ASSERT_EQ(passes.size(), 2u);
        ASSERT_EQ(rawTexts.size(), 2u);
        // Opening and releasing the archive at once upgrades it in place.
        open().reset();

        // The values that the schema 4 fixture was given by hand, which no file decodes to.
        std::vector<double> differing;
        for (std::size_t p = 0; p < passes.size(); ++p) {
            SCOPED_TRACE(passes[p]);
            // Ids are assumed to be 1 and 2 in the fixture's order.
            const auto id = static_cast<std::int64_t>(p + 1);
            // For a row such as "1|100|a.txt", bar is the second '|', so substr(bar + 1) gives
            // "a.txt".
            const std::size_t bar = passes[p].find('|', passes[p].find('|') + 1);
            // substr(2) skips the one-digit id and its bar, and stoll stops at the next '|', so
            // "100|a.txt" gives 100.
            const auto time = static_cast<UnixSeconds>(std::stoll(passes[p].substr(2)));
            const PassRecord upgraded = record(archivePath(), id);
            const PassRecord fresh = freshImport(time, passes[p].substr(bar + 1), rawTexts[p]);
            EXPECT_EQ(upgraded.listing, fresh.listing);
            EXPECT_EQ(upgraded.receptions, fresh.receptions);
            // An upgraded pass has one reception, with an empty first field, the pass's time and
            // its file name.
            EXPECT_EQ(upgraded.receptions,
                      (std::vector<PassReception>{{"", time, passes[p].substr(bar + 1)}}));
            EXPECT_EQ(upgraded.rawText, fresh.rawText);
            EXPECT_EQ(upgraded.hash, fresh.hash);
            EXPECT_EQ(upgraded.status, fresh.status);
            ASSERT_EQ(upgraded.values.size(), fresh.values.size());
            for (std::size_t g = 0; g < fresh.values.size(); ++g) {
                for (std::size_t c = 0; c < fresh.values[g].size(); ++c) {
                    // Values that differ from a fresh import are collected instead of failing at
                    // once, and then checked against the hand-written ones.
                    if (upgraded.values[g][c] != fresh.values[g][c]) {
                        // A missing upgraded value where the fresh import has one is recorded as
                        // NaN, which can never equal an expected value.
                        differing.push_back(upgraded.values[g][c].value_or(NAN));
                    }
                }
            }
        }
        const std::vector<double> byHand = std::string(schema) == "archive-schema4.sql"
                                               ? std::vector<double>{1e300, 0.1 + 0.2, -1234567.891}
                                               : std::vector<double>{};
        // Both lists are sorted, because the order in which the differences are met carries no
        // meaning.
        std::sort(differing.begin(), differing.end());
        std::vector<double> expected = byHand;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(differing, expected);
    }
}

TEST_F(ArchiveUpgradeTest, MergesPassesOfOneContentKeepingTheOtherAsARevision) {
    // Schema 1 told line ends apart: pass 3 is pass 1 again with LF ends.
    runSql(fixture("archive-schema1.sql") +
           "INSERT INTO pass SELECT 3, time + 60, 'a-lf.txt', group_count, 'lf', added_at"
           " FROM pass WHERE id = 1;"
           "INSERT INTO pass_text SELECT 3, CAST(replace(CAST(raw_text AS TEXT), char(13), '')"
           " AS BLOB) FROM pass_text WHERE pass_id = 1;"
           "CREATE TEMP TABLE copied AS SELECT * FROM grp WHERE pass_id = 1;"
           "UPDATE copied SET pass_id = 3; INSERT INTO grp SELECT * FROM copied;");
    auto archive = open();
    ASSERT_NE(archive, nullptr);
    std::vector<PassSummary> passes;
    ASSERT_TRUE(archive->listPasses({}, passes).ok());
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].id, 1);
    // The upgrade merges passes with the same content: pass 1 stays listed and replaces pass 3.
    EXPECT_EQ(passes[0].replaces, 3);
    ASSERT_TRUE(archive->listPasses({}, passes, Listing::WithRevisions).ok());
    ASSERT_EQ(passes.size(), 3u);
    // Pass 3 is only shown when revisions are asked for, and it points to pass 1 as its successor.
    EXPECT_EQ(passes[2].id, 3);
    EXPECT_EQ(passes[2].supersededBy, 1);
    std::vector<HistoryPoint> points;
    ASSERT_TRUE(archive->history(0, {}, points).ok());
    EXPECT_EQ(points.size(), 3u);  // pass 1's two groups and pass 2's complete one
}

TEST_F(ArchiveUpgradeTest, FinishesABuildOfTheFileThatWasStopped) {
    auto archive = open();
    for (int i = 0; i < 200; ++i)
        add(*archive, {pass(1772323200 + i, "p" + std::to_string(i) + ".txt", 14.0)});
    bool removed = false;
    for (int i = 1; i <= 190; ++i) ASSERT_TRUE(archive->removePass(i, removed).ok());
    ASSERT_TRUE(archive->close().ok());
    archive.reset();
    // An upgrade left its VACUUM undone (a kill, a full disk).
    runSql("INSERT INTO archive_task (name) VALUES ('" + std::string(kVacuumTask) + "')");
    const auto before = std::filesystem::file_size(archivePath());
    // The free pages must exist first, or the checks after reopening would prove nothing.
    ASSERT_NE(queryRows("PRAGMA freelist_count"), std::vector<std::string>{"0"});
    archive = open();
    ASSERT_NE(archive, nullptr);
    ASSERT_TRUE(archive->close().ok());
    // Reopening runs the pending VACUUM: the file has no free pages left, the task row is gone and
    // the file is smaller, while the 10 remaining passes are kept.
    EXPECT_EQ(queryRows("PRAGMA freelist_count"), std::vector<std::string>{"0"});
    EXPECT_TRUE(queryRows("SELECT name FROM archive_task").empty());
    EXPECT_LT(std::filesystem::file_size(archivePath()), before);
    EXPECT_EQ(fileNames(*open()).size(), 10u);
}

TEST_F(ArchiveUpgradeTest, ReadsAnOlderArchiveItMayNotWriteThroughAnUpToDateCopy) {
    runSql(fixture("archive-schema4.sql"));
    // Making the file read-only and its folder unwritable means no journal, WAL or copy can be
    // created beside the archive.
    ASSERT_EQ(::chmod(archivePath().c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    const std::string before = testing::ReadFileBytes(archivePath());
    // As root every file may be written: a child that drops to an ordinary user reads it.
    const std::string result = testing::RunInChild(
        [&]() -> std::string {
            ArchiveOutcome outcome;
            std::vector<std::string> told;
            // Every sentence the archive reports while opening is collected, so the child can
            // check that exactly two were given.
            auto archive = Archive::OpenForReading(
                archivePath(), outcome, {}, [&](const std::string& s) { told.push_back(s); });
            std::string toldText;
            for (const std::string& sentence : told) toldText += " / " + sentence;
            // The child returns an empty string on success, and otherwise the first thing that
            // failed.
            if (archive == nullptr) return "not opened: " + outcome.message + toldText;
            std::vector<PassSummary> passes;
            if (!archive->listPasses({}, passes).ok() || passes.size() != 2) return "no passes";
            std::vector<HistoryPoint> points;
            if (!archive->history(0, {}, points).ok() || points.size() != 4) return "no history";
            std::vector<std::string> problems;
            std::vector<DamagedPass> damaged;
            if (!archive->check(problems, damaged).ok() || !problems.empty() || !damaged.empty())
                return "not whole";
            // Backing up onto the archive's own path must fail here, since that file cannot be
            // written.
            if (archive->backup(archivePath()).ok()) return "backed up over the archive";
            return told.size() == 2 ? "" : "told " + std::to_string(told.size()) + " times";
        },
        {-1, true});
    // The folder is made writable again before the checks, so the test's folder can still be
    // cleaned up.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    EXPECT_EQ(result, "");
    // The original bytes and user_version 4 show that reading went through a copy and the file
    // itself was never upgraded.
    EXPECT_EQ(testing::ReadFileBytes(archivePath()), before);
    EXPECT_EQ(queryRows("PRAGMA user_version"), std::vector<std::string>{"4"});
}

// A full disk stops the upgrade at any point (its log begun, or not); the archive is still
// read, through an up-to-date copy in the temporary folder. A small memory file system
// stands for the full disk.
TEST_F(ArchiveUpgradeTest, ReadsAnOlderArchiveOnAFullDiskThroughAnUpToDateCopy) {
    runSql(fixture("archive-schema4.sql"));
    const auto size = static_cast<long long>(std::filesystem::file_size(archivePath()));
    // Each size leaves a different amount of free room, so the upgrade runs out of space at a
    // different point.
    for (const long long room : {4, 8, 16}) {
        SCOPED_TRACE("room for " + std::to_string(room) + " KiB more");
        const std::string disk = pathOf("disk" + std::to_string(room));
        std::filesystem::create_directory(disk);
        // tmpfs is sized to the archive's size in KiB plus the room, so the disk fills up during
        // the upgrade.
        const std::string options = "size=" + std::to_string(size / 1024 + room) + "k";
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            // Mounting needs root; without it the test is skipped, not failed.
            GTEST_SKIP() << "a small file system for a full disk can only be mounted as root";
        }
        const std::string path = disk + "/archive.sqlite";
        std::filesystem::copy_file(archivePath(), path);
        std::string result;
        {
            // The block scope closes the archive before the file system is unmounted.
            ArchiveOutcome outcome;
            std::vector<std::string> told;
            auto archive = Archive::OpenForReading(
                path, outcome, {}, [&](const std::string& s) { told.push_back(s); });
            std::vector<PassSummary> passes;
            std::vector<HistoryPoint> points;
            std::vector<std::string> problems;
            std::vector<DamagedPass> damaged;
            if (archive == nullptr) {
                result = "not opened: " + outcome.message;
            } else if (!archive->listPasses({}, passes).ok() || passes.size() != 2) {
                result = "no passes";
            } else if (!archive->history(0, {}, points).ok() || points.size() != 4) {
                result = "no history";
            } else if (!archive->check(problems, damaged).ok() || !problems.empty() ||
                       !damaged.empty()) {
                result = "not whole";
            } else if (!archive->readsACopy() ||
                       told.back().find("temporary folder") == std::string::npos) {
                result = "not read as a copy";
            }
        }
        // A lazy unmount detaches the file system even if something still holds it open.
        EXPECT_EQ(::umount2(disk.c_str(), MNT_DETACH), 0);
        EXPECT_EQ(result, "");
    }
}

}  // namespace
}  // namespace kestrova::archive
