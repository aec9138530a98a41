// Archives that cannot be used, and writes that fail half-way: the archive is left as it
// was, and the caller learns why.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "ArchiveFixture.h"
#include "ChildProcess.h"
#include "TestTimes.h"

namespace kestrova::archive {
namespace {

using testing::RunInChild;

using testing::kMarch1;

// Many passes with long raw texts, so that a transaction writes well over a megabyte.
std::vector<PassInput> manyPasses(int count) {
    std::vector<PassInput> passes;
    std::uint32_t noise = 12345;
    for (int i = 0; i < count; ++i) {
        // Random bytes, which the archive cannot compress: each pass takes some 8 kB.
        std::string rawText(8000, '\0');
        for (char& byte : rawText) {
            noise = noise * 1103515245 + 12345;
            byte = static_cast<char>(noise >> 24);
        }
        // One group of its own, then the noise past the 120 rows a file's groups may take.
        char row[40];
        std::snprintf(row, sizeof row, "2E %02X %02X 4E 02 08 0C 8A 89 8A\r\n", i % 256, i / 256);
        rawText =
            "9C 03 63 08 01 5B 00 01 00 00\r\n00 00 30 F7 78 7E 60 93 90 B0\r\n"
            "AB 52 A8 01 DA 88 8B 8B 8D 8D\r\nD5 02 00 0A 20 00 C8 40 00 00\r\n" +
            std::string(row) + "00 00 00 83 89 B3 F7 00 00 00\r\n" + std::string(2 * 114, '\n') +
            rawText;
        PassInput input{kMarch1 + i, "many" + std::to_string(i), rawText, {}};
        GroupRecord group;
        group.number = 1;
        group.status.fill("OFF");
        group.values[4] = 14.0;
        input.groups.push_back(group);
        passes.push_back(input);
    }
    return passes;
}

TEST_F(ArchiveTest, RefusesFilesItCannotReadAndLeavesThemAlone) {
    struct Case {
        const char* name;
        std::function<void()> make;
        ArchiveStatus expected;
        const char* inMessage;
    };
    const Case cases[] = {
        {"not a database",
         [&] { write("archive.sqlite", std::string(4096, 'k') + "telemetry\r\n"); },
         ArchiveStatus::NotAnArchive, "not a kestrova archive"},
        {"a newer schema",
         [&] {
             open().reset();
             runSql("PRAGMA user_version = 99");
         },
         ArchiveStatus::NewerSchema, "written by a newer kestrova (schema 99"},
        {"another program's database", [&] { runSql("CREATE TABLE contacts (name TEXT)"); },
         ArchiveStatus::NotAnArchive, "some other program"},
        {"another program's database at version 1",
         [&] {
             runSql(
                 "CREATE TABLE contacts (id INTEGER PRIMARY KEY, name TEXT);"
                 "PRAGMA user_version = 1");
         },
         ArchiveStatus::NotAnArchive, "some other program"},
        {"the lowest version", [&] { runSql("PRAGMA user_version = -2147483648"); },
         ArchiveStatus::NotAnArchive, "schema number -2147483648, which no kestrova writes"},
        {"version -1", [&] { runSql("PRAGMA user_version = -1"); }, ArchiveStatus::NotAnArchive,
         "schema number -1, which no kestrova writes"},
        {"the highest version", [&] { runSql("PRAGMA user_version = 2147483647"); },
         ArchiveStatus::NotAnArchive, "schema number 2147483647"},
        {"kestrova's mark on a version no kestrova writes",
         [&] {
             open().reset();
             runSql("PRAGMA user_version = -5");
         },
         ArchiveStatus::NotAnArchive, "schema number -5"},
        {"another program's mark",
         [&] { runSql("PRAGMA application_id = 1; CREATE TABLE pass (id INTEGER)"); },
         ArchiveStatus::NotAnArchive, "some other program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(archivePath());
        c.make();
        const std::string before = testing::ReadFileBytes(archivePath());
        for (const Access access : {Access::ReadWrite, Access::ReadOnly}) {
            ArchiveOutcome outcome;
            EXPECT_EQ(Archive::Open(archivePath(), outcome, {access}), nullptr);
            EXPECT_EQ(outcome.status, c.expected);
            EXPECT_NE(outcome.message.find(c.inMessage), std::string::npos) << outcome.message;
            EXPECT_NE(outcome.message.find(archivePath()), std::string::npos);
        }
        EXPECT_EQ(testing::ReadFileBytes(archivePath()), before);
        EXPECT_FALSE(std::filesystem::exists(archivePath() + "-wal"));
    }
}

TEST_F(ArchiveTest, FindsDamageBeforeWritingAndNeverWritesADamagedArchive) {
    add(*open(), manyPasses(100));
    // Random bytes over a page in the middle, as a failing disk leaves them.
    const std::string whole = testing::ReadFileBytes(archivePath());
    const std::size_t page = (whole.size() / 4096 / 2) * 4096;
    std::string damaged = whole;
    std::uint32_t noise = 12345;
    for (std::size_t i = page; i < page + 4096; ++i) {
        noise = noise * 1103515245 + 12345;
        damaged[i] = static_cast<char>(noise >> 16);
    }
    write("archive.sqlite", damaged);

    ArchiveOutcome outcome;
    EXPECT_EQ(Archive::Open(archivePath(), outcome), nullptr);
    EXPECT_EQ(outcome.status, ArchiveStatus::Damaged);
    EXPECT_NE(outcome.message.find("is damaged"), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find("kestrova-cli archive check"), std::string::npos);
    EXPECT_EQ(testing::ReadFileBytes(archivePath()), damaged);
    EXPECT_FALSE(std::filesystem::exists(archivePath() + "-wal"));

    // Reading may go on; the full check names the damage.
    auto reader = Archive::Open(archivePath(), outcome, {Access::ReadOnly});
    ASSERT_NE(reader, nullptr) << outcome.message;
    std::vector<std::string> problems;
    std::vector<DamagedPass> damagedPasses;
    ASSERT_TRUE(reader->check(problems, damagedPasses).ok());
    EXPECT_FALSE(problems.empty());
}

TEST_F(ArchiveTest, AWholeArchivePassesTheCheck) {
    add(*open(), manyPasses(20));
    ArchiveOutcome outcome;
    auto reader = Archive::Open(archivePath(), outcome, {Access::ReadOnly});
    ASSERT_NE(reader, nullptr) << outcome.message;
    std::vector<std::string> problems;
    std::vector<DamagedPass> damagedPasses;
    ASSERT_TRUE(reader->check(problems, damagedPasses).ok());
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_TRUE(damagedPasses.empty());
}

TEST_F(ArchiveTest, ClosingMovesEveryPassIntoTheFileAndLeavesNoCompanions) {
    auto archive = open();
    add(*archive, manyPasses(30));
    ASSERT_TRUE(std::filesystem::exists(archivePath() + "-wal"));
    // A reader that is still open does not keep the writer's passes out of the file.
    ArchiveOutcome outcome;
    auto reader = Archive::Open(archivePath(), outcome, {Access::ReadOnly});
    ASSERT_NE(reader, nullptr) << outcome.message;
    EXPECT_TRUE(archive->close().ok());
    std::filesystem::create_directory(dir_ / "moved");
    std::filesystem::copy_file(archivePath(), pathOf("moved/archive.sqlite"));
    EXPECT_TRUE(reader->close().ok());
    for (const char* end : {"-wal", "-shm"}) {
        EXPECT_FALSE(std::filesystem::exists(archivePath() + end)) << end;
    }

    auto moved = Archive::Open(pathOf("moved/archive.sqlite"), outcome, {Access::ReadOnly});
    ASSERT_NE(moved, nullptr) << outcome.message;
    EXPECT_EQ(fileNames(*moved).size(), 30u);
    std::vector<std::string> problems;
    std::vector<DamagedPass> damagedPasses;
    ASSERT_TRUE(moved->check(problems, damagedPasses).ok());
    EXPECT_TRUE(problems.empty());
}

TEST_F(ArchiveTest, ReadingLeavesNoCompanionFiles) {
    add(*open(), {pass(kMarch1, "a.txt", 14.0)});
    ASSERT_FALSE(std::filesystem::exists(archivePath() + "-wal"));
    {
        ArchiveOutcome outcome;
        auto reader = Archive::Open(archivePath(), outcome, {Access::ReadOnly});
        ASSERT_NE(reader, nullptr) << outcome.message;
        EXPECT_EQ(fileNames(*reader), std::vector<std::string>{"a.txt"});
    }
    for (const char* end : {"-wal", "-shm"}) {
        EXPECT_FALSE(std::filesystem::exists(archivePath() + end)) << end;
    }
}

TEST_F(ArchiveTest, AnOrdinaryUserReadsAnArchiveInAFolderTheyMayNotWrite) {
    add(*open(), {pass(kMarch1, "a.txt", 14.0)});
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    const std::string result = RunInChild(
        [&]() -> std::string {
            ArchiveOutcome outcome;
            const auto reader = Archive::Open(archivePath(), outcome, {Access::ReadOnly});
            if (reader == nullptr) return outcome.message;
            return fileNames(*reader) == std::vector<std::string>{"a.txt"} ? "" : "other passes";
        },
        {-1, true});
    chmod(dir_.c_str(), 0755);
    EXPECT_EQ(result, "");
}

TEST_F(ArchiveTest, AFailedMoveIntoTheFileIsReportedAndLosesNothing) {
    add(*open(), manyPasses(120));
    const auto size = static_cast<long long>(std::filesystem::file_size(archivePath()));
    // The log of 40 more passes fits under the limit; the archive grown by them does not.
    const std::string result = RunInChild(
        [&]() -> std::string {
            ArchiveOutcome outcome;
            auto archive = Archive::Open(archivePath(), outcome);
            if (archive == nullptr) return outcome.message;
            std::vector<PassInput> more = manyPasses(160);
            more.erase(more.begin(), more.begin() + 120);
            std::vector<AddedPass> added;
            if (!(outcome = archive->addPasses(more, added)).ok()) return outcome.message;
            outcome = archive->close();
            if (outcome.ok()) return "closed as if the passes were in the file";
            return outcome.message.find("-wal\" beside it") != std::string::npos ? ""
                                                                                 : outcome.message;
        },
        {size + 200 * 1024, false});
    EXPECT_EQ(result, "");
    EXPECT_TRUE(std::filesystem::exists(archivePath() + "-wal"));
    auto archive = open();
    EXPECT_EQ(fileNames(*archive).size(), 160u);
    EXPECT_TRUE(archive->close().ok());
    EXPECT_FALSE(std::filesystem::exists(archivePath() + "-wal"));
}

TEST_F(ArchiveTest, WaitsForALockAsLongAsAskedAndSaysSoOnce) {
    add(*open(), {pass(kMarch1, "a.txt", 14.0)});
    testing::SqliteFile other(archivePath());
    other.run("BEGIN IMMEDIATE");

    int told = 0;
    OpenOptions patient;
    patient.busyTimeoutMs = -1;
    patient.waitNoticeMs = 20;
    // The other program finishes once the user has been told.
    patient.onWaiting = [&] {
        ++told;
        other.run("ROLLBACK");
    };
    auto archive = open(patient);
    std::vector<AddedPass> added;
    const ArchiveOutcome outcome = archive->addPasses({pass(kMarch1, "b.txt", 13.0)}, added);
    other.close();
    EXPECT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(fileNames(*archive), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(ArchiveTest, BacksUpAConsistentCopyThroughTheSafeWriter) {
    auto archive = open();
    add(*archive, {pass(kMarch1, "a.txt", 14.0), pass(kMarch1, "b.txt", 13.0)});
    const std::string copy = pathOf("backup.sqlite");
    ASSERT_TRUE(archive->backup(copy).ok());
    // A copy in the rollback journal mode stands alone: no log belongs to it.
    EXPECT_EQ(testing::ReadFileBytes(copy).substr(18, 2), std::string("\x01\x01", 2));
    ArchiveOutcome outcome;
    auto restored = Archive::Open(copy, outcome, {Access::ReadOnly});
    ASSERT_NE(restored, nullptr) << outcome.message;
    EXPECT_EQ(fileNames(*restored), (std::vector<std::string>{"a.txt", "b.txt"}));

    // A backup that cannot be written whole leaves the old one as it was.
    const std::string before = testing::ReadFileBytes(copy);
    add(*archive, manyPasses(40));
    const std::string result = RunInChild(
        [&]() -> std::string {
            const ArchiveOutcome failed = archive->backup(copy);
            return failed.ok() ? "written past the limit" : failed.message;
        },
        {static_cast<long long>(before.size()), false});
    EXPECT_NE(result.find("cannot be written: File too large"), std::string::npos) << result;
    EXPECT_EQ(testing::ReadFileBytes(copy), before);

    outcome = archive->backup(archivePath());
    EXPECT_NE(outcome.message.find("a file the archive itself uses"), std::string::npos);
}

TEST_F(ArchiveTest, RefusesToWriteAReadOnlyArchive) {
    add(*open(), {pass(kMarch1, "a.txt", 14.0)});
    const std::string before = testing::ReadFileBytes(archivePath());
    ASSERT_EQ(chmod(archivePath().c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    // Root writes whatever the permissions say, so the child runs as an ordinary user.
    const std::string result = RunInChild(
        [&]() -> std::string {
            ArchiveOutcome outcome;
            if (Archive::Open(archivePath(), outcome) != nullptr) return "opened for writing";
            if (outcome.status != ArchiveStatus::ReadOnly) return outcome.message;
            return outcome.message.find("is read-only") != std::string::npos ? "" : outcome.message;
        },
        {-1, true});
    chmod(dir_.c_str(), 0755);
    EXPECT_EQ(result, "");
    EXPECT_EQ(testing::ReadFileBytes(archivePath()), before);
}

TEST_F(ArchiveTest, GivesUpOnALockedArchiveWithoutChangingIt) {
    add(*open(), {pass(kMarch1, "a.txt", 14.0)});
    testing::SqliteFile other(archivePath());
    other.run("BEGIN EXCLUSIVE");

    OpenOptions impatient;
    impatient.busyTimeoutMs = 50;
    auto archive = open(impatient);
    ASSERT_NE(archive, nullptr);
    std::vector<AddedPass> added;
    const ArchiveOutcome outcome = archive->addPasses({pass(kMarch1, "b.txt", 13.0)}, added);
    EXPECT_EQ(outcome.status, ArchiveStatus::Locked);
    EXPECT_NE(outcome.message.find("in use by another program"), std::string::npos);
    EXPECT_TRUE(added.empty());

    other.run("ROLLBACK");
    other.close();
    EXPECT_EQ(fileNames(*archive), std::vector<std::string>{"a.txt"});
}

TEST_F(ArchiveTest, AFailingWriteLeavesTheArchiveAsItWas) {
    add(*open(), {pass(kMarch1, "a.txt", 14.0)});
    // A file size limit makes the write of the transaction fail like a full disk.
    const std::string result = RunInChild(
        [&]() -> std::string {
            ArchiveOutcome outcome;
            const auto archive = Archive::Open(archivePath(), outcome);
            if (archive == nullptr) return outcome.message;
            std::vector<AddedPass> added;
            outcome = archive->addPasses(manyPasses(200), added);
            if (outcome.ok() || !added.empty()) return "added past the limit";
            // The write stops short at the limit, or fails with EFBIG past it.
            const bool told = outcome.status == ArchiveStatus::Failed &&
                              outcome.message.find("cannot be used: ") != std::string::npos;
            return told ? "" : outcome.message;
        },
        {256 * 1024, false});
    EXPECT_EQ(result, "");
    auto archive = open();
    EXPECT_EQ(fileNames(*archive), std::vector<std::string>{"a.txt"});
    add(*archive, {pass(kMarch1, "b.txt", 13.0)});
    EXPECT_EQ(fileNames(*archive), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(ArchiveTest, ACrashInsideAnAddLeavesTheArchiveAsItWas) {
    add(*open(), {pass(kMarch1, "a.txt", 14.0)});
    const std::string result = RunInChild(
        [&]() -> std::string {
            ArchiveOutcome outcome;
            const auto archive = Archive::Open(archivePath(), outcome);
            if (archive == nullptr) return outcome.message;
            std::vector<AddedPass> added;
            // The process ends half-way, with no chance to roll back.
            (void)archive->addPasses(manyPasses(200), added, [](std::size_t done) {
                if (done == 150) _exit(0);
            });
            return "not ended";
        },
        {});
    EXPECT_EQ(result, "");
    auto archive = open();
    EXPECT_EQ(fileNames(*archive), std::vector<std::string>{"a.txt"});
    add(*archive, {pass(kMarch1, "b.txt", 13.0)});
    EXPECT_EQ(fileNames(*archive).size(), 2u);
}

}  // namespace
}  // namespace kestrova::archive
