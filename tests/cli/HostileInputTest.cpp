// Files no one should feed the decoder, fed to it end to end: each gets a clear answer
// and the right exit code, never a crash or a hang.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Fixtures.h"
#include "RunCli.h"
#include "TempFolderTest.h"

namespace kestrova {
namespace {

using testing::CliOptions;
using testing::ReadFileBytes;
using testing::RunCli;

using testing::kFixtures;

class HostileInput : public testing::TempFolderTest {
protected:
    // Rebuilds the sample with end after each line in place of its CR LF. The walk jumps two bytes
    // past each CR LF it finds, so it relies on every line of the sample ending in CR LF.
    static std::string sampleWithLineEnds(const std::string& end) {
        std::string text = ReadFileBytes(kFixtures + "/sample12.txt");
        std::string result;
        for (std::size_t pos = 0, next; pos < text.size(); pos = next + 2) {
            next = text.find("\r\n", pos);
            result += text.substr(pos, next - pos) + end;
        }
        return result;
    }
};

TEST_F(HostileInput, DecodesTheSampleWhateverItsLineEnds) {
    const std::string report = ReadFileBytes(kFixtures + "/sample12.report");
    // CR, LF and CR LF ends must all give the fixture's report. SCOPED_TRACE names the ending
    // because the raw control characters would not show in a failure message.
    for (const std::string end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(end == "\r" ? "CR" : end == "\n" ? "LF" : "CR LF");
        const auto run = RunCli({"report", write("ends.txt", sampleWithLineEnds(end))});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, report);
    }
}

TEST_F(HostileInput, AnswersEveryFileWithTheRightCode) {
    std::string binary;
    // 4096 bytes from (i * 37 + 11) % 256; since 37 is odd, every byte value from 0 to 255 appears
    // exactly 16 times, NUL and high bytes included.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37 + 11) % 256);
    std::string nulBytes = ReadFileBytes(kFixtures + "/sample12.txt");
    // Two NULs inside an otherwise valid sample; the case expects exit 0 and both groups still
    // decoded.
    nulBytes[1] = '\0';
    nulBytes[40] = '\0';
    std::string tenThousandLines;
    // 10000 / 12 + 1 = 834 copies of the LF sample; the + 1 rounds the integer division up.
    for (int i = 0; i < 10000 / 12 + 1; ++i) tenThousandLines += sampleWithLineEnds("\n");
    // Each line starts like a group's data, then 100000 letters and a newline, about 100031 bytes;
    // ten of them make about 1000310 bytes, under the 1048576 of a MiB.
    const std::string longLine = "9C 03 63 08 01 5B 00 01 00 00" + std::string(100000, 'A') + "\n";
    std::string longLines;
    for (int i = 0; i < 10; ++i) longLines += longLine;  // just under 1 MiB

    // Each case gives the exit code, the start of standard error and the count of group headers in
    // the report. An empty errStart compares an empty prefix, so any standard error passes.
    const struct {
        const char* name;
        std::string bytes;
        int exitCode;
        const char* errStart;
        int groups;
    } cases[] = {
        {"empty", "", 0, "", 0},
        {"binary", binary, 65, "kestrova-cli: Data Error: ", 0},
        {"NUL bytes", nulBytes, 0, "", 2},
        {"ten thousand lines", tenThousandLines, 0, "", 20},
        {"lines of 100000 characters", longLines, 65,
         "kestrova-cli: Data Error: group 1: both frames start with an even byte", 0},
        {"one byte over 1 MiB", std::string(1024 * 1024 + 1, '\n'), 65, "kestrova-cli: the file ",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes over the same hostile.txt.
        const auto run = RunCli({"report", write("hostile.txt", c.bytes)});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err.substr(0, std::string(c.errStart).size()), c.errStart);
        int groups = 0;
        // Counts group headers in standard output; ++pos moves the search one byte past each match
        // so no header is counted twice.
        for (std::size_t pos = 0;
             (pos = run.out.find("---------\r\n Data ", pos)) != std::string::npos; ++pos) {
            ++groups;
        }
        EXPECT_EQ(groups, c.groups);
    }
}

TEST_F(HostileInput, RefusesWhatCannotBeReadAndNamesIt) {
    // Each path is something other than a data file, or nothing at all. Each gets exit 66, no
    // output, and one line naming the path and the reason.
    const struct {
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {
        {"folder", dir_.string(), "it is a folder, not a data file"},
        {"missing", (dir_ / "missing.txt").string(), "No such file or directory"},
        {"device", "/dev/zero", "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = RunCli({"report", c.path});
        EXPECT_EQ(run.exitCode, 66);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "kestrova-cli: cannot open \"" + c.path + "\": " + c.reason + "\n");
    }
}

TEST_F(HostileInput, RefusesAFileWithoutReadPermission) {
    const std::string path = write("secret.txt", ReadFileBytes(kFixtures + "/sample12.txt"));
    // perms::none removes every read bit; the run is made with the unprivileged limit, under which
    // the open must fail with Permission denied.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    CliOptions asOrdinaryUser;
    asOrdinaryUser.limits.unprivileged = true;
    const auto run = RunCli({"report", path}, asOrdinaryUser);
    EXPECT_EQ(run.exitCode, 66);
    EXPECT_EQ(run.err, "kestrova-cli: cannot open \"" + path + "\": Permission denied\n");
}

}  // namespace
}  // namespace kestrova
