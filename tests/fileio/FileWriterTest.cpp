/*
 * Checks WriteFileAtomically and AtomicFileWriter, which replace a file's contents so that a
 * failure leaves the old file and no temporary file. Each test works in TempFolderTest's folder
 * and reads results back with names() and ReadFileBytes. Write failures are forced in a child from
 * RunInChild, whose ChildLimits can cap the bytes written or run it unprivileged. Further cases
 * cover permissions, devices, FIFOs, hard and symbolic links, long names, and writing in pieces
 * that take effect only on commit.
 */
#include "fileio/FileWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "FifoReader.h"
#include "TempFolderTest.h"
#include "TestFiles.h"

namespace kestrova {
namespace {

using testing::ChildLimits;
using testing::RunInChild;

class FileWriterTest : public testing::TempFolderTest {
protected:
    // The names in the folder, so that a test sees a temporary file left behind.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            found.push_back(entry.path().filename().string());
        }
        // Sorted so that comparisons do not depend on directory order.
        std::sort(found.begin(), found.end());
        return found;
    }

    // Writes bytes over path in a child whose writes fail past limitBytes; returns the
    // result as "ok" or the reason.
    static std::string writeLimited(const std::string& path, const std::string& bytes,
                                    long long limitBytes) {
        // fileSizeBytes caps what the child may write; a write past the cap fails with "File too
        // large".
        ChildLimits limits;
        limits.fileSizeBytes = limitBytes;
        return RunInChild(
            [&] {
                const WriteResult result = WriteFileAtomically(path, bytes);
                return result.ok ? std::string("ok") : result.reason;
            },
            limits);
    }
};

TEST_F(FileWriterTest, WritesANewFileWithTheUsualPermissions) {
    const std::string path = pathOf("report.txt");
    const WriteResult result = WriteFileAtomically(path, "GROUP 1\r\n");
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(testing::ReadFileBytes(path), "GROUP 1\r\n");
    // umask can only be read by setting it, so it is set to 0 and restored at once. A new file
    // must get 0666 less that mask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(names(), std::vector<std::string>{"report.txt"});
}

TEST_F(FileWriterTest, ReplacesAFileKeepingItsPermissions) {
    // A 3000-byte old file replaced by three bytes shows that no old bytes linger, and the mode
    // 0640 must carry over to the new file.
    const std::string path = write("report.txt", std::string(3000, 'o'));
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomically(path, "new").ok);
    EXPECT_EQ(testing::ReadFileBytes(path), "new");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(names(), std::vector<std::string>{"report.txt"});
}

// A disk that fills up part way: the old file must survive whole, whatever the sizes.
TEST_F(FileWriterTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const std::string old(3 * 1024, 'o');
    const struct {
        const char* name;
        std::size_t newBytes;
        long long limitBytes;
    } cases[] = {
        {"new file larger than the room", 16 * 1024, 8 * 1024},
        {"new file far larger", 400 * 1024, 8 * 1024},
        {"no room at all", 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes a fresh 3 KiB old file. The new contents exceed the cap, or the cap is
        // 0, yet the old bytes and the single name must remain.
        const std::string path = write("old.png", old);
        EXPECT_EQ(writeLimited(path, std::string(c.newBytes, 'n'), c.limitBytes), "File too large");
        EXPECT_EQ(testing::ReadFileBytes(path), old);
        EXPECT_EQ(names(), std::vector<std::string>{"old.png"});
    }
}

TEST_F(FileWriterTest, AWriteThatFitsSucceedsUnderTheLimit) {
    const std::string path = write("old.png", "old");
    // Contents exactly as large as the cap must fit.
    EXPECT_EQ(writeLimited(path, std::string(1000, 'n'), 1000), "ok");
    EXPECT_EQ(testing::ReadFileBytes(path), std::string(1000, 'n'));
}

TEST_F(FileWriterTest, ADeviceIsWrittenIntoAndItsErrorReported) {
    // /dev/full fails every write with no space left. The writer writes into the device itself,
    // reports that error, and the path stays a character device.
    const WriteResult result = WriteFileAtomically("/dev/full", "a picture");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "No space left on device");
    struct stat info {};
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(FileWriterTest, AFifoIsWrittenIntoAndStaysAFifo) {
    const std::string path = pathOf("pipe");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // The 200 KiB payload is read through ReadFifoDuring while the writer runs. lstat then
    // confirms the path is still a FIFO and not a regular file put in its place.
    const std::string bytes(200 * 1024, 'p');
    WriteResult result;
    const std::string received =
        testing::ReadFifoDuring(path, [&] { result = WriteFileAtomically(path, bytes); });
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(received.size(), bytes.size());
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(FileWriterTest, RefusesAFolderAndAFileWithOtherNames) {
    const std::string linked = write("linked.txt", "old");
    const std::string other = pathOf("other-name.txt");
    // A second hard link to the same file makes the writer refuse, so both names keep the old
    // bytes. A folder path is refused with the system's directory error.
    ASSERT_EQ(::link(linked.c_str(), other.c_str()), 0);
    const WriteResult toLink = WriteFileAtomically(linked, "new");
    EXPECT_FALSE(toLink.ok);
    EXPECT_NE(toLink.reason.find("hard links"), std::string::npos) << toLink.reason;
    EXPECT_EQ(testing::ReadFileBytes(linked), "old");
    EXPECT_EQ(testing::ReadFileBytes(other), "old");

    const WriteResult toFolder = WriteFileAtomically(dir_.string(), "new");
    EXPECT_FALSE(toFolder.ok);
    EXPECT_EQ(toFolder.reason, "Is a directory");
}

TEST_F(FileWriterTest, ASymbolicLinkKeepsPointingAtTheReplacedFile) {
    const std::string target = write("target.txt", "old");
    const std::string link = pathOf("link.txt");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // Writing through the link must change the target and leave the link itself in place.
    ASSERT_TRUE(WriteFileAtomically(link, "new").ok);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testing::ReadFileBytes(target), "new");
}

TEST_F(FileWriterTest, ALinkToNothingYetMakesItsTargetAndStaysALink) {
    std::filesystem::create_directory(dir_ / "plots");
    const struct {
        const char* name;
        std::string pointsAt;  // as the link holds it
        std::string target;    // the file that must appear
    } cases[] = {
        {"absolute", pathOf("plots/a.png"), pathOf("plots/a.png")},
        {"relative to the link's folder", "plots/b.png", pathOf("plots/b.png")},
        {"through a second link", "c-link.png", pathOf("plots/c.png")},
    };
    // c-link.png points at plots/c.png, which does not exist yet, so the third case follows two
    // links before creating the file.
    ASSERT_EQ(::symlink("plots/c.png", pathOf("c-link.png").c_str()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = pathOf(std::string("link-") + c.name);
        ASSERT_EQ(::symlink(c.pointsAt.c_str(), link.c_str()), 0);
        const WriteResult result = WriteFileAtomically(link, "new");
        EXPECT_TRUE(result.ok) << result.reason;
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(testing::ReadFileBytes(c.target), "new");
    }
    const std::string loop = pathOf("loop");
    // A link to itself must end with the system's link-loop error and remain a link.
    ASSERT_EQ(::symlink("loop", loop.c_str()), 0);
    EXPECT_EQ(WriteFileAtomically(loop, "new").reason, "Too many levels of symbolic links");
    EXPECT_TRUE(std::filesystem::is_symlink(loop));
}

TEST_F(FileWriterTest, WritesNamesUpToTheLongestTheSystemAllows) {
    for (const std::size_t length : {248u, 255u}) {
        SCOPED_TRACE(length);
        // Builds names of exactly 248 and 255 characters. Both must be written and no temporary
        // file may remain, so the folder holds just two names.
        const std::string path = pathOf(std::string(length - 4, 'n') + ".csv");
        const WriteResult result = WriteFileAtomically(path, "new");
        EXPECT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(testing::ReadFileBytes(path), "new");
    }
    EXPECT_EQ(names().size(), 2u);
}

TEST_F(FileWriterTest, AnOrdinaryUserCannotReplaceAReadOnlyFileOrWriteIntoAClosedFolder) {
    // The folder is opened to everyone so the unprivileged child can enter it. The read-only file
    // must not be replaced even though the folder allows it, and the closed folder has no write
    // permission, so both attempts fail.
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    const std::string readOnly = write("read-only.txt", "old");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
    const std::filesystem::path closed = dir_ / "closed";
    std::filesystem::create_directory(closed);
    std::filesystem::permissions(
        closed, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    ChildLimits limits;
    limits.unprivileged = true;
    const auto attempt = [&](const std::string& path) {
        return RunInChild([&] { return WriteFileAtomically(path, "new").reason; }, limits);
    };
    EXPECT_EQ(attempt(readOnly), "Permission denied");
    EXPECT_EQ(testing::ReadFileBytes(readOnly), "old");
    EXPECT_EQ(attempt((closed / "new.txt").string()), "Permission denied");
}

// The pieces of a long output stand beside the old file until the writer commits them.
TEST_F(FileWriterTest, AWriterInPiecesReplacesTheFileOnlyOnCommit) {
    const std::string path = write("history.csv", "old");
    {
        AtomicFileWriter writer;
        // While the writer is open, its pieces sit in a second file beside the old one, which
        // keeps its bytes until commit.
        ASSERT_TRUE(writer.open(path).ok);
        ASSERT_TRUE(writer.write("time,").ok);
        ASSERT_TRUE(writer.write("value\r\n").ok);
        EXPECT_EQ(testing::ReadFileBytes(path), "old");
        EXPECT_EQ(names().size(), 2u);
        const WriteResult committed = writer.commit();
        ASSERT_TRUE(committed.ok) << committed.reason;
    }
    EXPECT_EQ(testing::ReadFileBytes(path), "time,value\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"history.csv"});

    // A writer that goes without committing, as after a failed read, leaves nothing.
    {
        // Leaving the scope without commit must delete that second file.
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(path).ok);
        ASSERT_TRUE(writer.write("partial").ok);
    }
    EXPECT_EQ(testing::ReadFileBytes(path), "time,value\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"history.csv"});
}

TEST_F(FileWriterTest, AWriterThatRunsOutOfRoomKeepsFailingAndLeavesTheOldFile) {
    const std::string path = write("history.csv", "old");
    ChildLimits limits;
    // With a 10 KiB cap and 4 KiB pieces, the first two writes fit (8 KiB) and the third would
    // reach 12 KiB and fails. After that, every write and the commit repeat the same error.
    limits.fileSizeBytes = 10 * 1024;
    const std::string steps = RunInChild(
        [&] {
            AtomicFileWriter writer;
            std::string seen = writer.open(path).ok ? "open" : "no open";
            const std::string piece(4 * 1024, 'n');
            for (int i = 0; i < 4; ++i) {
                const WriteResult written = writer.write(piece);
                seen += written.ok ? " ok" : " " + written.reason;
            }
            return seen + ", " + writer.commit().reason;
        },
        limits);
    EXPECT_EQ(steps, "open ok ok File too large File too large, File too large");
    EXPECT_EQ(testing::ReadFileBytes(path), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"history.csv"});
}

}  // namespace
}  // namespace kestrova
