/*
 * Tests the reading stages of a decode and the loading of a data file from disk. ReadDataFile
 * splits file bytes into lines and fixed cells of a TelemetryStore and returns the raw text.
 * ConvertHexCells turns hex cells into decimal text. CheckFrameOrder then validates the frames and
 * reorders them. readConvertCheck runs these three stages in that order and passes the raw text
 * from the first stage to the check. LoadDataFile tests write into the temporary folder that
 * TempFolderTest provides, and are checked against its size limit and access errors.
 */
#include "ChildProcess.h"
#include "TempFolderTest.h"
#include "TestFiles.h"
#include "decoder/DataFileReader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// Returns a copy, so each test can edit its own lines without touching the shared sample rows.
std::vector<std::string> sampleLines() {
    return testing::kSampleRows;
}

// Gathers all kColumns cells of one row as text, so a whole row can be compared in a single
// expectation.
std::vector<std::string> rowCells(const TelemetryStore& store, int row) {
    std::vector<std::string> cells;
    for (int column = 0; column < kColumns; ++column)
        cells.push_back(store.TlmData(column, row).str());
    return cells;
}

// The three reading stages, as a decode runs them.
FrameCheck readConvertCheck(const std::string& bytes, TelemetryStore& store,
                            std::string* rawText = nullptr) {
    // The raw text is taken before conversion, and CheckFrameOrder receives it alongside the
    // converted store.
    const std::string raw = ReadDataFile(bytes, store);
    if (rawText) *rawText = raw;
    ConvertHexCells(store);
    return CheckFrameOrder(store, raw);
}

// CR LF, a lone CR and a lone LF each end one line, but LF followed by CR ends two, so "ab\n\rcd"
// gives an empty middle row. A line end at the very end adds no empty row, and the returned raw
// text equals the rows rejoined by JoinLines.
TEST(ReadDataFile, EndsLinesAtCrCrLfOrLoneLf) {
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> rows;
    } cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"CR alone", "ab\rcd", {"ab", "cd"}},
        {"LF alone", "ab\ncd\n", {"ab", "cd"}},
        {"LF CR is two ends", "ab\n\rcd", {"ab", "", "cd"}},
        {"empty line kept", "ab\r\n\r\ncd", {"ab", "", "cd"}},
        {"CR before CR LF", "ab\r\r\ncd", {"ab", "", "cd"}},
        {"mixed ends", "ab\ncd\r\nef\rgh\n", {"ab", "cd", "ef", "gh"}},
        {"no end on the last line", "ab", {"ab"}},
        {"CR at the very end", "ab\r", {"ab"}},
        {"a lone CR", "\r", {""}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TelemetryStore store;
        const std::string raw = ReadDataFile(c.bytes, store);
        EXPECT_EQ(raw, testing::JoinLines(c.rows));
        for (std::size_t row = 0; row < c.rows.size(); ++row) {
            // Only the first two characters of a line land in column 0, hence substr(0, 2); an
            // empty row leaves an empty cell.
            EXPECT_EQ(store.TlmData(0, static_cast<int>(row)), c.rows[row].substr(0, 2));
        }
    }
}

// The first nine cells come from fixed two-character slots three characters apart, while the last
// cell is the row's final two characters whatever its length. So a trailing space gives "A ", "9C
// 0" gives " 0" there and "0" in column 1, and "7" fills both column 0 and the last cell.
TEST(ReadDataFile, TakesCellsFromFixedPlacesAndColumnNineFromTheEnd) {
    const struct {
        const char* line;
        std::vector<std::string> cells;
    } cases[] = {
        {"9C 03 63 08 01 5B 00 01 00 00",
         {"9C", "03", "63", "08", "01", "5B", "00", "01", "00", "00"}},
        {"9C 03 63 08 01 5B 00 01 00 5A ",
         {"9C", "03", "63", "08", "01", "5B", "00", "01", "00", "A "}},
        {"9C 0", {"9C", "0", "", "", "", "", "", "", "", " 0"}},
        {"7", {"7", "", "", "", "", "", "", "", "", "7"}},
        {"", {"", "", "", "", "", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TelemetryStore store;
        (void)ReadDataFile(c.line, store);
        EXPECT_EQ(rowCells(store, 0), c.cells);
    }
}

// GroupTotal is the line count over six, rounded half to even. For example 3/6=0.5 gives 0,
// 9/6=1.5 gives 2, 15/6=2.5 gives 2, 21/6=3.5 gives 4, and 4/6 rounds up to 1.
TEST(ReadDataFile, SetsGroupTotalToLinesOverSixHalvesToEven) {
    const struct {
        int lines;
        int groupTotal;
    } cases[] = {{0, 0}, {3, 0}, {4, 1}, {9, 2}, {12, 2}, {15, 2}, {21, 4}, {126, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        TelemetryStore store;
        (void)ReadDataFile(testing::JoinLines(std::vector<std::string>(c.lines, "00 00")), store);
        EXPECT_EQ(store.GroupTotal, c.groupTotal);
    }
}

TEST(ReadDataFile, KeepsLinesBeyondTheStoreInTheRawTextOnly) {
    TelemetryStore store;
    std::vector<std::string> lines(121, "01 02");
    lines.back() = "FF FF";
    const std::string raw = ReadDataFile(testing::JoinLines(lines), store);
    EXPECT_EQ(raw, testing::JoinLines(lines));
    EXPECT_EQ(store.TlmData(0, kRows - 1), "01");
    EXPECT_EQ(store.GroupTotal, 20);
}

// Non-ASCII bytes and an embedded NUL pass through unchanged, and the unterminated last line gains
// a CR LF in the raw text.
TEST(ReadDataFile, KeepsEveryByteOfTheRawText) {
    TelemetryStore store;
    const std::string bytes("\xff\xe9 \0x", 5);
    EXPECT_EQ(ReadDataFile(bytes, store), bytes + "\r\n");
}

// Cells read as two hex digits in either case, so "0a" gives 10 and "ab" and "AB" both give 171. A
// non-hex character counts as zero, so "G1" gives 1 and "zz" gives 0.
TEST(ConvertHexCells, ReadsTwoDigitsAnyCaseAndCountsOtherCharactersZero) {
    TelemetryStore store;
    (void)ReadDataFile("9C 0a G1 xx ab AB zz 00 FF FF", store);
    store.TlmData(3, 0) = "7";
    ConvertHexCells(store);
    EXPECT_EQ(rowCells(store, 0), (std::vector<std::string>{"156", "10", "1", "119", "171", "171",
                                                            "0", "0", "255", "255"}));
}

// Conversion stops at the first row whose second cell is empty, so row 1 ("30") and every row
// after it keep their hex text.
TEST(ConvertHexCells, StopsAtTheFirstRowWithoutASecondCell) {
    TelemetryStore store;
    (void)ReadDataFile("10 20\r\n30\r\n40 50", store);
    ConvertHexCells(store);
    EXPECT_EQ(store.TlmData(0, 0), "16");
    EXPECT_EQ(store.TlmData(0, 1), "30");
    EXPECT_EQ(store.TlmData(0, 2), "40");
}

// The two sample groups pass unchanged; row 0 starts with 156, the even byte 9C.
TEST(CheckFrameOrder, PassesTheSampleAsItIs) {
    TelemetryStore store;
    const FrameCheck check = readConvertCheck(testing::JoinLines(sampleLines()), store);
    EXPECT_TRUE(check.good) << check.detail;
    EXPECT_EQ(store.GroupTotal, 2);
    EXPECT_EQ(rowCells(store, 0),
              (std::vector<std::string>{"156", "3", "99", "8", "1", "91", "0", "1", "0", "0"}));
    EXPECT_EQ(rowCells(store, 1), (std::vector<std::string>{"0", "0", "48", "247", "120", "126",
                                                            "96", "147", "144", "176"}));
}

TEST(CheckFrameOrder, PutsTheEvenFrameFirst) {
    std::vector<std::string> swapped = sampleLines();
    std::rotate(swapped.begin(), swapped.begin() + 3, swapped.begin() + 6);
    TelemetryStore inOrder;
    TelemetryStore mended;
    ASSERT_TRUE(readConvertCheck(testing::JoinLines(sampleLines()), inOrder).good);
    ASSERT_TRUE(readConvertCheck(testing::JoinLines(swapped), mended).good);
    // All 12 rows of the swapped file match the in-order read, so the check moved the even-first
    // frame back in front.
    for (int row = 0; row < 12; ++row) EXPECT_EQ(rowCells(mended, row), rowCells(inOrder, row));
}

// Each bad file is refused with a detail that names a group or a line counted from 1. Any single
// space error in the first line is reported the same way, including a tab, a doubled or leading
// space, or a shifted separator.
TEST(CheckFrameOrder, RefusesBadLayoutAndParityAndClearsTheGrids) {
    std::vector<std::string> lostLine = sampleLines();
    lostLine.erase(lostLine.begin() + 3);
    std::vector<std::string> secondGroupBad = sampleLines();
    secondGroupBad[9] = "54 02 00 0A 20 00 C8 40 00 00";
    std::vector<std::string> bothOdd = sampleLines();
    bothOdd[0] = "9D 03 63 08 01 5B 00 01 00 00";
    std::vector<std::string> twoSpaces = sampleLines();
    twoSpaces[0] = "9C  03 63 08 01 5B 00 01 00 00";
    std::vector<std::string> tab = sampleLines();
    tab[0] = "9C\t03 63 08 01 5B 00 01 00 00";
    std::vector<std::string> leadingSpace = sampleLines();
    leadingSpace[0] = " 9C 03 63 08 01 5B 00 01 00 00";
    std::vector<std::string> secondByte = sampleLines();
    secondByte[0] = "9C 036 3 08 01 5B 00 01 00 00";
    std::vector<std::string> threeLines = sampleLines();
    threeLines.resize(3);

    const struct {
        const char* name;
        std::vector<std::string> lines;
        const char* detail;
    } cases[] = {
        {"lost line 3", lostLine, "group 1: both frames start with an even byte"},
        {"group 2 both even", secondGroupBad, "group 2: both frames start with an even byte"},
        {"group 1 both odd", bothOdd, "group 1: both frames start with an odd byte"},
        {"two spaces", twoSpaces, "line 1: a byte is not followed by a single space"},
        {"tab", tab, "line 1: a byte is not followed by a single space"},
        {"leading space", leadingSpace, "line 1: a byte is not followed by a single space"},
        {"second byte", secondByte, "line 1: a byte is not followed by a single space"},
        {"three lines", threeLines, "line 4: the first byte is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TelemetryStore store;
        const FrameCheck check = readConvertCheck(testing::JoinLines(c.lines), store);
        EXPECT_FALSE(check.good);
        EXPECT_EQ(check.detail, c.detail);
        // A refusal clears the grids: the data cells become empty and the values become eight
        // spaces.
        EXPECT_EQ(store.TlmData(1, 0), "");
        EXPECT_EQ(store.TlmValue(0, 0).view(), "        ");
    }
}

TEST(CheckFrameOrder, PassesFourLinesOfDifferentParity) {
    std::vector<std::string> four = sampleLines();
    four.resize(4);
    TelemetryStore store;
    EXPECT_TRUE(readConvertCheck(testing::JoinLines(four), store).good);
    EXPECT_EQ(store.GroupTotal, 1);
    EXPECT_EQ(store.groupCount(), 1);
}

// An empty file passes with zero groups.
TEST(CheckFrameOrder, PassesAnEmptyFile) {
    TelemetryStore store;
    EXPECT_TRUE(readConvertCheck("", store).good);
    EXPECT_EQ(store.groupCount(), 0);
}

class LoadDataFileTest : public testing::TempFolderTest {};

// A file of exactly kMaxDataFileBytes is accepted whole; the limit itself is inclusive.
TEST_F(LoadDataFileTest, ReadsAFileWholeUpToOneMebibyte) {
    const std::string bytes(kMaxDataFileBytes, 'x');
    const LoadedFile file = LoadDataFile(write("limit.txt", bytes));
    EXPECT_TRUE(file.outcome.ok());
    EXPECT_EQ(file.bytes, bytes);
}

// Every refusal leaves bytes empty. One byte over the limit gives TooLarge and reports the size,
// 1048577, while a folder or a missing path gives Unreadable with its reason.
TEST_F(LoadDataFileTest, RefusesWhatIsNotAReadableDataFileAndNamesIt) {
    const std::string large = write("large.txt", std::string(kMaxDataFileBytes + 1, 'x'));
    const struct {
        std::string path;
        DecodeStatus status;
        std::string message;
    } cases[] = {
        {(dir_ / "missing.txt").string(), DecodeStatus::Unreadable,
         "Cannot open \"" + (dir_ / "missing.txt").string() + "\": No such file or directory."},
        {dir_.string(), DecodeStatus::Unreadable,
         "Cannot open \"" + dir_.string() + "\": it is a folder, not a data file."},
        {large, DecodeStatus::TooLarge,
         "The file \"" + large +
             "\" is too large for a telemetry data file (1048577 bytes; the limit is 1 MiB)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const LoadedFile file = LoadDataFile(c.path);
        EXPECT_EQ(file.outcome.status, c.status);
        EXPECT_EQ(file.outcome.message, c.message);
        EXPECT_TRUE(file.bytes.empty());
    }
}

// With no permission bits left on the file, the load runs in an unprivileged child, since a
// privileged process may read regardless of those bits.
TEST_F(LoadDataFileTest, RefusesAFileWithoutReadPermission) {
    const std::string path = write("secret.txt", "9C");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    testing::ChildLimits limits;
    limits.unprivileged = true;
    const std::string message = testing::RunInChild(
        [&] {
            const LoadedFile file = LoadDataFile(path);
            // Any other outcome returns "readable", so a file that loads shows up as a mismatched
            // message.
            return file.outcome.status == DecodeStatus::Unreadable ? file.outcome.message
                                                                   : std::string("readable");
        },
        limits);
    EXPECT_EQ(message, "Cannot open \"" + path + "\": Permission denied.");
}

}  // namespace
}  // namespace kestrova
