/*
 * Exercises the line command end to end: it draws one channel of a data file as the line graph
 * window's picture and saves it as a bitmap, or as PNG when the name ends in .png in any case. The
 * helpers read width and height from each format's header: little-endian at bytes 18 and 22 of a
 * bitmap, big-endian at 16 and 20 of a PNG. Every saved picture must measure 651 x 442. Other
 * tests check the refusals and their exit codes. They also check that a failed or unusual write
 * leaves old files, folders, FIFOs and hard links as they were, and they cover the separate
 * kestrova-picture program that the command needs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FifoReader.h"
#include "Fixtures.h"
#include "GraphedChannelList.h"
#include "RunCli.h"
#include "TempFolderTest.h"

namespace kestrova {
namespace {

using testing::ReadFileBytes;
using testing::RunCli;
using testing::RunProgram;

using testing::kSample;

class LineCommand : public testing::TempFolderTest {
protected:
    // Where a test's picture goes.
    std::string out() const { return pathOf("graph.bmp"); }
};

// Returns the text up to and including the count-th newline; the text must hold at least count
// newlines, since npos plus one wraps to 0.
std::string firstLines(const std::string& text, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

// Byte i moves up 8 * i bits, least significant first; the result is signed because a bitmap's
// height may be negative.
std::int32_t littleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}

// A Windows bitmap of the line graph window's drawing area, 651 x 442 pixels.
void expectLineGraphBitmap(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(littleEndian32(bytes, 18), 651);
    // The height is compared by absolute value: a negative height marks a bitmap stored top row
    // first.
    EXPECT_EQ(std::abs(littleEndian32(bytes, 22)), 442);
}

TEST_F(LineCommand, SavesTheSampleAsABitmapReplacingAnOldFile) {
    // The old file holds three bytes that are no picture; after the run the same name must hold a
    // full bitmap.
    const std::string old = write("old.bmp", "old");
    const auto run = RunCli({"line", kSample, "BatAVol", old});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    expectLineGraphBitmap(old);
}

TEST_F(LineCommand, SavesTwentyGroups) {
    const std::string sample = ReadFileBytes(kSample);
    std::string twenty;
    // Ten copies of the two-group sample make 20 groups in one file.
    for (int i = 0; i < 10; ++i) twenty += sample;
    const std::string path = write("20.txt", twenty);
    const auto run = RunCli({"line", path, "AnalWatt", out()});
    EXPECT_EQ(run.exitCode, 0);
    expectLineGraphBitmap(out());
}

// The bar graph window's menu item, the CSV column and the report name draw what the line
// graph window's own menu item draws.
TEST_F(LineCommand, TakesAChannelByAnyOfItsNames) {
    // ButTemp's picture is the reference; out() is drawn again for each name and compared byte for
    // byte.
    const std::string reference = write("ButTemp.bmp", "");
    ASSERT_EQ(RunCli({"line", kSample, "ButTemp", reference}).exitCode, 0);
    for (const char* name : {"BatTemp", "battery_cell_temp_C", "battery cell temp."}) {
        SCOPED_TRACE(name);
        const auto run = RunCli({"line", kSample, name, out()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadFileBytes(out()), ReadFileBytes(reference));
    }
}

// Most significant byte first, as PNG stores its numbers.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

TEST_F(LineCommand, WritesPngWhenTheNameEndsInPng) {
    const std::string pngSignature = "\x89PNG\r\n\x1a\n";
    const struct {
        const char* name;
        bool png;
    } cases[] = {
        {"graph.png", true},
        {"GRAPH.Png", true},
        {"graph.png.bmp", false},
        {"graph", false},
    };
    // Only a name whose last suffix is .png, in any mix of case, gives PNG; graph.png.bmp and a
    // name with no suffix give a bitmap. For PNG, the IHDR chunk's width and height at bytes 16
    // and 20 must be 651 and 442.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picture = pathOf(c.name);
        const auto run = RunCli({"line", kSample, "BatAVol", picture});
        EXPECT_EQ(run.exitCode, 0);
        if (c.png) {
            const std::string bytes = ReadFileBytes(picture);
            ASSERT_GE(bytes.size(), 24u);
            EXPECT_EQ(bytes.substr(0, 8), pngSignature);
            EXPECT_EQ(bytes.substr(12, 4), "IHDR");
            EXPECT_EQ(bigEndian32(bytes, 16), 651u);
            EXPECT_EQ(bigEndian32(bytes, 20), 442u);
        } else {
            expectLineGraphBitmap(picture);
        }
    }
}

TEST_F(LineCommand, RefusesWhatTheWindowRefusesAndReportsFailedWrites) {
    // The first six lines of the sample hold one group, too few for a line graph.
    const std::string oneGroup = write("1.txt", firstLines(ReadFileBytes(kSample), 6));
    const std::string folder = pathOf("folder");
    ::mkdir(folder.c_str(), 0700);
    // Each refusal has its exit code and whole message. Usage errors and a channel without a line
    // graph give 64, and data that cannot make a graph gives 65. An input that cannot be opened
    // gives 66, and an output that cannot be written gives 73.
    testing::ExpectFailures({
        {"no OUT",
         {"line", kSample, "Spin"},
         64,
         "kestrova-cli: usage: kestrova-cli line FILE CHANNEL OUT\n"},
        {"channel without a line graph",
         {"line", kSample, "gas_z_nT", out()},
         64,
         "kestrova-cli: no line graph of channel \"gas_z_nT\"; one of\n" +
             testing::kGraphedChannelList},
        {"one group",
         {"line", oneGroup, "Spin", out()},
         65,
         "kestrova-cli: \"" + oneGroup +
             "\" holds only one group; a line graph needs two or more\n"},
        {"missing file",
         {"line", "/nonexistent/data.txt", "Spin", out()},
         66,
         "kestrova-cli: cannot open \"/nonexistent/data.txt\": No such file or directory\n"},
        {"missing folder",
         {"line", kSample, "Spin", "/nonexistent/graph.bmp"},
         73,
         "kestrova-cli: cannot write \"/nonexistent/graph.bmp\": No such file or directory\n"},
    });
    // No refused run may leave a picture at out().
    EXPECT_FALSE(std::filesystem::exists(out()));

    // A folder as OUT is a write failure, 73, and the folder must survive as a folder.
    const auto intoFolder = RunCli({"line", kSample, "Spin", folder});
    EXPECT_EQ(intoFolder.exitCode, 73);
    struct stat info {};
    EXPECT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

class LineCommandOutput : public testing::TempFolderTest {};

// A picture far larger than the room left: the old picture stays whole.
TEST_F(LineCommandOutput, AFullDiskLeavesTheOldPictureAndSaysWhy) {
    // 16 KiB of old bytes against an 8 KiB file size limit, for both formats. Each run exits 73
    // with File too large, the old file keeps every byte, and afterwards the folder holds exactly
    // the two old files, so no partial file is left.
    const std::string old(16 * 1024, 'o');
    for (const char* name : {"old.png", "old.bmp"}) {
        SCOPED_TRACE(name);
        const std::string out = write(name, old);
        testing::CliOptions options;
        options.limits.fileSizeBytes = 8 * 1024;
        const auto run = RunCli({"line", kSample, "BatAmp", out}, options);
        EXPECT_EQ(run.exitCode, 73);
        EXPECT_EQ(run.err, "kestrova-cli: cannot write \"" + out + "\": File too large\n");
        EXPECT_EQ(ReadFileBytes(out), old);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(LineCommandOutput, AFifoIsWrittenIntoAndNotReplaced) {
    const std::string fifo = pathOf("graph.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testing::CliRun run;
    // The FIFO is read while the command runs, so the write into it can complete; the bytes
    // received are saved to a regular file to check the header.
    const std::string received = testing::ReadFifoDuring(fifo, [&] {
        run = RunCli({"line", kSample, "SunAmp", fifo});
    });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string copy = write("copy.bmp", received);
    expectLineGraphBitmap(copy);
    struct stat info {};
    // lstat looks at the name itself: it must still be a FIFO, not a file put in its place.
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(LineCommandOutput, AFileWithOtherNamesIsNotSplitFromThem) {
    const std::string out = write("graph.bmp", "old");
    const std::string otherName = pathOf("same-graph.bmp");
    // A second name for the same file makes the write refuse with 73 and a message about hard
    // links; both names keep the old contents.
    ASSERT_EQ(::link(out.c_str(), otherName.c_str()), 0);
    const auto run = RunCli({"line", kSample, "SunAmp", out});
    EXPECT_EQ(run.exitCode, 73);
    EXPECT_NE(run.err.find("hard links"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(out), "old");
    EXPECT_EQ(ReadFileBytes(otherName), "old");
}

// A kestrova-cli without its picture program still runs its text commands, and says
// what line is missing.
// The picture program answers --version as kestrova-cli does, under its own name.
TEST(PictureProgram, AnswersTheVersionWithTheLicence) {
    // kestrova-picture is looked for in the folder of the kestrova-cli under test.
    const std::string cli = KESTROVA_CLI;
    const auto picture =
        RunProgram(cli.substr(0, cli.rfind('/')) + "/kestrova-picture", {"--version"});
    EXPECT_EQ(picture.exitCode, 0);
    const std::string cliVersion = RunCli({"--version"}).out;
    // The version text must be kestrova-cli's with only the first word, the program name, changed.
    EXPECT_EQ(picture.out, "kestrova-picture" + cliVersion.substr(cliVersion.find(' ')));
    EXPECT_NE(picture.out.find("\nLicense GPL-3.0-or-later: "), std::string::npos);
}

// Called by hand rather than by kestrova-cli, it says so under its own name.
TEST(PictureProgram, CalledByHandNamesItself) {
    const std::string cli = KESTROVA_CLI;
    const std::string picture = cli.substr(0, cli.rfind('/')) + "/kestrova-picture";
    const std::string byHand =
        "kestrova-picture: this program runs the picture commands of kestrova-cli; see "
        "kestrova-cli --help\n";
    // Every call by hand, even --help or no arguments at all, exits 64 with the same whole
    // message. The lambda sends each argument list to kestrova-picture instead of kestrova-cli.
    testing::ExpectFailures({{"--help", {"--help"}, 64, byHand},
                             {"no arguments", {}, 64, byHand},
                             {"a command of kestrova-cli", {"report", "pass.txt"}, 64, byHand}},
                            testing::ErrMatch::Whole, [&](const std::vector<std::string>& args) {
                                return RunProgram(picture, args);
                            });
}

TEST_F(LineCommand, WithoutThePictureProgramSaysSoAndTheTextCommandsStillRun) {
    const std::string folder = dir_.string();
    // A copy of kestrova-cli alone in the test folder has no kestrova-picture beside it, so line
    // must exit 69 and first name the path beside the copy.
    const std::string cli = write("kestrova-cli", ReadFileBytes(KESTROVA_CLI));
    ::chmod(cli.c_str(), 0700);

    const auto line = RunProgram(cli, {"line", kSample, "Spin", out()});
    EXPECT_EQ(line.exitCode, 69);
    EXPECT_EQ(line.out, "");
    // rfind(..., 0) == 0 checks only the start of the message; what follows " or " is not checked.
    EXPECT_EQ(line.err.rfind("kestrova-cli: line needs the picture program kestrova-picture, "
                             "which is not installed (no \"" +
                                 folder + "/kestrova-picture\" or ",
                             0),
              0u)
        << line.err;
    EXPECT_FALSE(std::filesystem::exists(out()));

    // The same copy still runs report and gives the fixture's report.
    const auto report = RunProgram(cli, {"report", kSample});
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_EQ(report.out, ReadFileBytes(std::string(KESTROVA_FIXTURES) + "/sample12.report"));
}

// The conventions of every command's line: "--" ends the options, an unknown option is a
// usage error, --help is answered by kestrova-cli itself, even without the picture program.
TEST_F(LineCommand, ReadsItsCommandLineAsEveryCommandDoes) {
    // "--" ends the options, so the arguments after it are read as FILE CHANNEL OUT.
    const auto ended = RunCli({"line", "--", kSample, "Spin", out()});
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    expectLineGraphBitmap(out());

    // An unknown option among the arguments is a usage error: 64, two lines on standard error, and
    // no picture.
    const auto unknown = RunCli({"line", kSample, "-q", "Spin", pathOf("q.bmp")});
    EXPECT_EQ(unknown.exitCode, 64);
    EXPECT_EQ(unknown.err,
              "kestrova-cli: unknown option \"-q\"\n"
              "kestrova-cli: usage: kestrova-cli line FILE CHANNEL OUT\n");
    EXPECT_FALSE(std::filesystem::exists(pathOf("q.bmp")));

    const std::string cli = write("kestrova-cli", ReadFileBytes(KESTROVA_CLI));
    ::chmod(cli.c_str(), 0700);
    // --help after all the arguments still wins. The copy without the picture program answers it
    // itself with exit 0 and the usage on standard output, and writes no picture.
    const auto help = RunProgram(cli, {"line", kSample, "Spin", pathOf("h.bmp"), "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: kestrova-cli line FILE CHANNEL OUT\n", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    EXPECT_FALSE(std::filesystem::exists(pathOf("h.bmp")));
}

}  // namespace
}  // namespace kestrova
