// Archives that cannot be used, and writes that fail half-way: the archive is left as it
// was, and the caller learns why.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "ArchiveFixture.h"

namespace kestrova::archive {
namespace {

constexpr UnixSeconds kMarch1 = 1772323200;

// Runs body in a child process and returns its exit status (or 128 + signal).
int inChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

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
        const std::string before = bytesOf(archivePath());
        for (const Access access : {Access::ReadWrite, Access::ReadOnly}) {
            ArchiveOutcome outcome;
            EXPECT_EQ(Archive::Open(archivePath(), outcome, {access}), nullptr);
            EXPECT_EQ(outcome.status, c.expected);
            EXPECT_NE(outcome.message.find(c.inMessage), std::string::npos) << outcome.message;
            EXPECT_NE(outcome.message.find(archivePath()), std::string::npos);
        }
        EXPECT_EQ(bytesOf(archivePath()), before);
    }
}

TEST_F(ArchiveTest, RefusesToWriteAReadOnlyArchive) {
    add(*open(), {pass(kMarch1, "a.txt", 14.0)});
    const std::string before = bytesOf(archivePath());
    ASSERT_EQ(chmod(archivePath().c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    // Root writes whatever the permissions say, so the child drops to an ordinary user.
    const int status = inChild([&] {
        if (getuid() == 0 && setuid(65534) != 0) return 90;
        ArchiveOutcome outcome;
        const auto archive = Archive::Open(archivePath(), outcome);
        if (archive != nullptr) return 91;
        if (outcome.message.find("read-only") == std::string::npos) return 92;
        return outcome.status == ArchiveStatus::ReadOnly ? 0 : 93;
    });
    chmod(dir_.c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bytesOf(archivePath()), before);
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
    const int status = inChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{256 * 1024, 256 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 90;
        ArchiveOutcome outcome;
        const auto archive = Archive::Open(archivePath(), outcome);
        if (archive == nullptr) return 91;
        std::vector<AddedPass> added;
        outcome = archive->addPasses(manyPasses(200), added);
        if (outcome.ok() || !added.empty()) return 92;
        // The write stops short at the limit, or fails with EFBIG past it.
        if (outcome.status == ArchiveStatus::Failed &&
            outcome.message.find("cannot be used: ") != std::string::npos) {
            return 0;
        }
        std::fprintf(stderr, "%s\n", outcome.message.c_str());
        return 93;
    });
    EXPECT_EQ(status, 0);
    auto archive = open();
    EXPECT_EQ(fileNames(*archive), std::vector<std::string>{"a.txt"});
    add(*archive, {pass(kMarch1, "b.txt", 13.0)});
    EXPECT_EQ(fileNames(*archive), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(ArchiveTest, ACrashInsideAnAddLeavesTheArchiveAsItWas) {
    add(*open(), {pass(kMarch1, "a.txt", 14.0)});
    const int status = inChild([&] {
        ArchiveOutcome outcome;
        const auto archive = Archive::Open(archivePath(), outcome);
        if (archive == nullptr) return 91;
        std::vector<AddedPass> added;
        // The process dies half-way, with no chance to roll back.
        (void)archive->addPasses(manyPasses(200), added, [](std::size_t done) {
            if (done == 150) _exit(42);
        });
        return 92;
    });
    EXPECT_EQ(status, 42);
    auto archive = open();
    EXPECT_EQ(fileNames(*archive), std::vector<std::string>{"a.txt"});
    add(*archive, {pass(kMarch1, "b.txt", 13.0)});
    EXPECT_EQ(fileNames(*archive).size(), 2u);
}

}  // namespace
}  // namespace kestrova::archive
