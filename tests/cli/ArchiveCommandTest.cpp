// archive add, list and remove and history over a real archive in a temporary folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RunCli.h"
#include "TempFolderTest.h"

namespace kestrova {
namespace {

using testing::ReadFileBytes;
using testing::RunCli;

const std::string kFixtures = KESTROVA_FIXTURES;

class ArchiveCommand : public testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        sample_ = ReadFileBytes(kFixtures + "/sample12.txt");
        archive_ = pathOf("archive.sqlite");
    }

    // Runs kestrova-cli with --archive naming the test's archive.
    testing::CliRun run(std::vector<std::string> args) const {
        args.push_back("--archive");
        args.push_back(archive_);
        return RunCli(args);
    }

    std::string sample_;
    std::string archive_;
};

TEST_F(ArchiveCommand, AddsListsAndRemovesPasses) {
    const std::string a = write("a.txt", sample_);
    const std::string b = write("b.txt", sample_.substr(0, sample_.size() / 2));
    std::string badOrder = sample_;
    badOrder.replace(3 * 31, 2, "D4");  // both frames of the first group now start even
    const std::string bad = write("bad.txt", badOrder);
    const std::string empty = write("empty.txt", "");

    testing::CliRun added =
        run({"archive", "add", a, bad, b, empty, "--time", "2026-03-01T10:20Z"});
    EXPECT_EQ(added.exitCode, 65);
    EXPECT_EQ(added.out,
              "new pass 1: " + a + "\nnew pass 2: " + b + "\n2 new, 0 already there, 2 refused\n");
    EXPECT_EQ(added.err, "kestrova-cli: \"" + bad +
                             "\": Data Error: group 1: both frames start with an even byte\n"
                             "kestrova-cli: \"" +
                             empty + "\" holds no group; nothing to keep\n");

    // The same content under another name is there already; the time comes from the file.
    const std::string copy = write("copy.txt", sample_);
    const std::string c = write("c.txt", sample_.substr(sample_.size() / 2));
    struct timespec times[2] = {{0, UTIME_OMIT}, {1772000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, c.c_str(), times, 0), 0);
    added = run({"archive", "add", copy, c});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "already there pass 1: " + copy + "\nnew pass 3: " + c +
                             "\n1 new, 1 already there, 0 refused\n");

    testing::CliRun listed = run({"archive", "list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "id\ttime\tgroups\tfile\n"
              "3\t2026-02-25T06:13:20Z\t1\tc.txt\n"
              "1\t2026-03-01T10:20:00Z\t2\ta.txt\n"
              "2\t2026-03-01T10:20:00Z\t1\tb.txt\n");
    listed = run({"archive", "list", "--from", "2026-03-01"});
    EXPECT_EQ(listed.out.find("c.txt"), std::string::npos);
    EXPECT_NE(listed.out.find("a.txt"), std::string::npos);

    const testing::CliRun removed = run({"archive", "remove", "1"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(removed.out, "removed pass 1\n");
    const testing::CliRun again = run({"archive", "remove", "1"});
    EXPECT_EQ(again.exitCode, 65);
    EXPECT_EQ(again.err, "kestrova-cli: there is no pass 1 in the archive\n");
    EXPECT_EQ(run({"archive", "list"}).out.find("a.txt"), std::string::npos);
}

TEST_F(ArchiveCommand, WritesTheHistoryOfAChannelAsCsv) {
    const std::string a = write("a.txt", sample_);
    ASSERT_EQ(run({"archive", "add", a, "--time", "2026-03-01T10:20:00Z"}).exitCode, 0);
    const std::string b = write("b.txt", sample_.substr(0, sample_.size() / 2));
    ASSERT_EQ(run({"archive", "add", b, "--time", "2026-03-02T08:00:00+02:00"}).exitCode, 0);

    const std::string all =
        "time,pass,file,group,spin_period_msec\r\n"
        "2026-03-01T10:20:00Z,1,a.txt,1,25274\r\n"
        "2026-03-01T10:20:00Z,1,a.txt,2,19078\r\n"
        "2026-03-02T06:00:00Z,2,b.txt,1,25274\r\n";
    testing::CliRun history = run({"history", "spin_period_msec", "-"});
    EXPECT_EQ(history.exitCode, 0) << history.err;
    EXPECT_EQ(history.out, all);

    // A date alone covers its whole day; the name of the report works as well.
    history = run({"history", "Spin Period", "--to", "2026-03-01", "-"});
    EXPECT_EQ(history.out,
              "time,pass,file,group,spin_period_msec\r\n"
              "2026-03-01T10:20:00Z,1,a.txt,1,25274\r\n"
              "2026-03-01T10:20:00Z,1,a.txt,2,19078\r\n");

    // The menu item of the graph windows, in any case, names the same channel.
    EXPECT_EQ(run({"history", "SPIN", "-"}).out, all);

    const std::string csv = pathOf("spin.csv");
    history = run({"history", "spin_period_msec", csv});
    EXPECT_EQ(history.exitCode, 0) << history.err;
    EXPECT_EQ(ReadFileBytes(csv), all);
}

TEST_F(ArchiveCommand, ExplainsWhatItCannotDo) {
    const std::string notAnArchive = write("notes.sqlite", "these are my notes\n");
    const struct {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {"unknown channel", {"history", "battery", "-"}, 64, "unknown channel \"battery\""},
        {"no date",
         {"history", "bus_voltage_V", "--from", "March", "-"},
         64,
         "--from \"March\" is no date"},
        {"unknown output",
         {"history", "bus_voltage_V", pathOf("out.txt")},
         64,
         "OUT must end in .csv, .png or .bmp"},
        {"bad time",
         {"archive", "add", pathOf("x.txt"), "--time", "noon"},
         64,
         "--time \"noon\" is no time"},
        {"no archive yet", {"archive", "list"}, 69, "There is no archive at"},
        {"bad id", {"archive", "remove", "x1"}, 64, "usage: kestrova-cli archive remove ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::CliRun result = run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
    const testing::CliRun result =
        RunCli({"archive", "add", pathOf("x.txt"), "--archive", notAnArchive});
    EXPECT_EQ(result.exitCode, 69);
    EXPECT_NE(result.err.find("is not a kestrova archive"), std::string::npos) << result.err;
    EXPECT_EQ(ReadFileBytes(notAnArchive), "these are my notes\n");
}

TEST_F(ArchiveCommand, TakesEveryArgumentAfterTwoDashesAsAFile) {
    const std::string odd = write("--time", sample_);
    const testing::CliRun added = RunCli({"archive", "add", "--archive", archive_, "--", odd});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_NE(run({"archive", "list"}).out.find("\t--time\n"), std::string::npos);
}

TEST_F(ArchiveCommand, FindsTheArchiveThroughTheEnvironment) {
    const std::string a = write("a.txt", sample_);
    const std::string home = pathOf("home");
    setenv("KESTROVA_ARCHIVE", "", 1);
    setenv("XDG_DATA_HOME", pathOf("data").c_str(), 1);
    EXPECT_EQ(RunCli({"archive", "add", a}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(pathOf("data/kestrova/archive.sqlite")));

    setenv("KESTROVA_ARCHIVE", pathOf("elsewhere.sqlite").c_str(), 1);
    EXPECT_EQ(RunCli({"archive", "add", a}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(pathOf("elsewhere.sqlite")));
    unsetenv("KESTROVA_ARCHIVE");
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kestrova
