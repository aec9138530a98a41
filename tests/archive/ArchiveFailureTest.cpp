// Archives that cannot be used, and writes that fail half-way: the archive is left as it
// was, and the caller learns why.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "ArchiveFixture.h"
#include "ChildProcess.h"

namespace kestrova::archive {
namespace {

using kestrova::testing::RunInChild;

constexpr UnixSeconds kMarch1 = 1772323200;

// Many passes with long raw texts, so that a transaction writes well over a megabyte.
std::vector<PassInput> manyPasses(int count) {
    std::vector<PassInput> passes;
    for (int i = 0; i < count; ++i) {
        PassInput input{kMarch1 + i,
                        "many" + std::to_string(i),
                        std::string(8000, 'x') + std::to_string(i),
                        {}};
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
    }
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
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(archivePath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    OpenOptions impatient;
    impatient.busyTimeoutMs = 50;
    auto archive = open(impatient);
    ASSERT_NE(archive, nullptr);
    std::vector<AddedPass> added;
    const ArchiveOutcome outcome = archive->addPasses({pass(kMarch1, "b.txt", 13.0)}, added);
    EXPECT_EQ(outcome.status, ArchiveStatus::Locked);
    EXPECT_NE(outcome.message.find("in use by another program"), std::string::npos);
    EXPECT_TRUE(added.empty());

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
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
