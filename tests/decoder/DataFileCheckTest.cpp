/*
 * Checks CheckDataFile, which reads a data file's text and returns its findings, each with a line,
 * column, severity and message, and says whether the file will decode. Each test builds a file
 * from the sample rows with one slip, prints the findings through shown and compares the whole
 * list, so order and count matter. The last test also runs DecodeTelemetryBytes on the same text,
 * so the check's verdict must match the decoder's.
 */
#include "decoder/DataFileCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.h"
#include "TestFiles.h"
#include "decoder/TlmDcdB.h"

namespace kestrova {
namespace {

using kestrova::testing::kSampleRows;

// The sample with its line `line` (from 1) typed as `typed`.
std::string sampleWith(int line, const std::string& typed) {
    // line counts from 1, so it must be 1 to 12. The other rows stay as in the sample, joined with
    // CR LF.
    std::vector<std::string> lines = kSampleRows;
    lines[static_cast<std::size_t>(line - 1)] = typed;
    return kestrova::testing::JoinLines(lines);
}

// Prints each finding as "line:column: severity: message", for example "5:30: warning: ...", so
// one string holds a whole expectation.
std::vector<std::string> shown(const FileCheck& check) {
    std::vector<std::string> texts;
    for (const Finding& f : check.findings) {
        texts.push_back(std::to_string(f.line) + ":" + std::to_string(f.column) + ": " +
                        std::string(SeverityName(f.severity)) + ": " + f.message);
    }
    return texts;
}

TEST(CheckDataFile, FindsNothingInTheSampleWhateverItsLineEnds) {
    // The fixture must equal the rows joined with CR LF, which ties every test built from
    // kSampleRows to the file on disk.
    const std::string sample = testing::ReadFixture("sample12.txt");
    ASSERT_EQ(sample, kestrova::testing::JoinLines(kSampleRows));
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(end));
        EXPECT_EQ(shown(CheckDataFile(kestrova::testing::JoinLines(kSampleRows, end))),
                  std::vector<std::string>{});
    }
    // Blank lines after the last row, and an empty file, give no finding either.
    EXPECT_EQ(shown(CheckDataFile(sample + "\r\n\r\n")), std::vector<std::string>{});
    EXPECT_EQ(shown(CheckDataFile("")), std::vector<std::string>{});
}

TEST(CheckDataFile, NamesEverySlipOfARowWithWhatTheDecoderReads) {
    const struct {
        const char* name;
        std::string typed;  // line 5 of the sample as typed; it should be the next line
        std::string expected;
    } cases[] = {
        {"right", "2E A3 EC 4E 02 08 0C 8A 89 8A", ""},
        {"lower case", "2e a3 ec 4e 02 08 0c 8a 89 8a", ""},
        {"trailing space", "2E A3 EC 4E 02 08 0C 8A 89 8A ",
         "5:30: warning: a space at the end of the row; the decoder reads 2E A3 EC 4E 02 08 0C "
         "8A 89 A0"},
        {"leading space", " 2E A3 EC 4E 02 08 0C 8A 89 8A",
         "5:1: warning: a space at the start of the row; the decoder reads 02 0A 0E 04 00 00 "
         "00 08 08 8A"},
        {"two spaces", "2E A3  EC 4E 02 08 0C 8A 89 8A",
         "5:7: warning: two spaces between bytes; the decoder reads 2E A3 0E 04 00 00 00 08 08 "
         "8A"},
        {"tab", "2E A3\tEC 4E 02 08 0C 8A 89 8A",
         "5:6: warning: a tab where a single space belongs; the decoder reads 2E A3 EC 4E 02 08 "
         "0C 8A 89 8A"},
        {"letter O", "2E A3 EC 4E O2 08 0C 8A 89 8A",
         "5:13: warning: \"O\" is not a hexadecimal digit (\"0\" meant?); the decoder reads 2E A3 "
         "EC 4E 02 08 0C 8A 89 8A"},
        {"letter o", "2E A3 EC 4E 02 08 oC 8A 89 8A",
         "5:19: warning: \"o\" is not a hexadecimal digit (\"0\" meant?); the decoder reads 2E A3 "
         "EC 4E 02 08 0C 8A 89 8A"},
        {"letter l", "2E A3 EC 4E 02 08 0C 8A 89 8l",
         "5:29: warning: \"l\" is not a hexadecimal digit (\"1\" meant?); the decoder reads 2E A3 "
         "EC 4E 02 08 0C 8A 89 80"},
        {"letter I", "2E A3 EC 4E 02 08 0C 8A I9 8A",
         "5:25: warning: \"I\" is not a hexadecimal digit (\"1\" meant?); the decoder reads 2E A3 "
         "EC 4E 02 08 0C 8A 09 8A"},
        {"other character", "2E A3 EC 4E 02 08 0C 8A 89 8,",
         "5:29: warning: \",\" is not a hexadecimal digit; the decoder reads 2E A3 EC 4E 02 08 0C "
         "8A 89 80"},
        {"non-ASCII", "2E A3 EC 4E 02 08 0C 8A 89 8\xC3\x84",
         "5:29: warning: a character that is not ASCII (the byte C3); the decoder reads 2E A3 EC "
         "4E 02 08 0C 8A 89 00"},
        {"missing byte", "2E A3 EC 4E 02 08 0C 8A 8A",
         "5:27: warning: 9 bytes where a row has 10: a byte left out?; the decoder reads 2E A3 EC "
         "4E 02 08 0C 8A 8A 8A"},
        {"extra byte", "2E A3 EC 4E 02 08 0C 8A 89 89 8A",
         "5:31: warning: 11 bytes where a row has 10: a byte typed twice?; the decoder reads 2E A3 "
         "EC 4E 02 08 0C 8A 89 8A"},
        {"missing digit", "2E A3 EC 4E 2 08 0C 8A 89 8A",
         "5:13: warning: byte 5 has 1 digit where a byte has 2: a digit left out?; the decoder "
         "reads 2E A3 EC 4E 20 80 C0 A0 90 8A"},
        {"extra digit", "2E A3 EC 4E 022 08 0C 8A 89 8A",
         "5:13: warning: byte 5 has 3 digits where a byte has 2: a digit typed twice?; the "
         "decoder reads 2E A3 EC 4E 02 00 00 08 08 8A"},
        {"missing space", "2E A3 EC 4E 0208 0C 8A 89 8A",
         "5:13: warning: byte 5 has 4 digits where a byte has 2: a space left out?; the decoder "
         "reads 2E A3 EC 4E 02 80 C0 A0 90 8A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty expectation means no finding at all, as for lower-case digits.
        const std::vector<std::string> expected =
            c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected};
        EXPECT_EQ(shown(CheckDataFile(sampleWith(5, c.typed))), expected);
    }
}

TEST(CheckDataFile, NamesSlipsOfTheFileAndItsGroups) {
    std::vector<std::string> swapped = kSampleRows;
    // Rotating rows 1 to 6 by three puts the frame whose first byte is odd ahead of the other. The
    // decoder exchanges them itself, so this is only a note.
    std::rotate(swapped.begin(), swapped.begin() + 3, swapped.begin() + 6);
    std::vector<std::string> twice(kSampleRows.begin(), kSampleRows.begin() + 6);
    // Group 1 followed by itself: twelve rows whose second six equal the first.
    twice.insert(twice.end(), kSampleRows.begin(), kSampleRows.begin() + 6);
    std::vector<std::string> tooMany;
    for (int copy = 0; copy < 10; ++copy)
        tooMany.insert(tooMany.end(), kSampleRows.begin(), kSampleRows.end());
    tooMany.push_back(kSampleRows[0]);
    std::vector<std::string> shortLast = kSampleRows;
    // Ten rows leave the last group with 4 of its 6.
    shortLast.resize(10);
    std::vector<std::string> emptyRow = kSampleRows;
    emptyRow[7] = "";

    // In the one-line cases the two rows are joined by the three bytes of U+2028 or by one space,
    // giving 29 + 3 + 29 = 61 or 29 + 1 + 29 = 59 characters. The first error points just past the
    // first row, at column 30, and the second just past the end of the line.
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> expected;
    } cases[] = {
        {"frames exchanged",
         kestrova::testing::JoinLines(swapped),
         {"1:1: note: group 1 (lines 1 to 6) begins with the frame whose first byte is odd "
          "(\"D5\"): the decoder exchanges its frames"}},
        {"group pasted twice",
         kestrova::testing::JoinLines(twice),
         {"7:1: warning: group 2 (lines 7 to 12) repeats group 1 (lines 1 to 6) exactly: pasted "
          "twice?"}},
        {"rows after the 120th",
         kestrova::testing::JoinLines(tooMany),
         {"121:1: warning: 1 row after the 120th: a file holds at most 20 groups, so these are "
          "shown but not decoded"}},
        {"short last group",
         kestrova::testing::JoinLines(shortLast),
         {"7:1: warning: the last group (lines 7 to 10) has 4 rows where a group has 6: a row "
          "left out, or the pass cut short? The decoder reads the missing rows as zeros"}},
        {"empty row",
         kestrova::testing::JoinLines(emptyRow),
         {"8:1: warning: an empty row: the decoder stops converting bytes here, so the rows "
          "after it read wrong values"}},
        {"one line",
         kSampleRows[0] + "\xE2\x80\xA8" + kSampleRows[3],
         {"1:30: error: the whole file is one line of 61 characters: its rows end in the "
          "Unicode line separator U+2028, which the decoder does not take for line ends; save "
          "it with CR LF, CR or LF line ends",
          "1:62: error: the file has only 1 row: the decoder needs a fourth, whose first byte "
          "starts the second frame"}},
        {"one line without ends",
         kSampleRows[0] + " " + kSampleRows[3],
         {"1:30: error: the whole file is one line of 59 characters: its rows have no line "
          "ends; a row ends in CR LF, CR or LF",
          "1:60: error: the file has only 1 row: the decoder needs a fourth, whose first byte "
          "starts the second frame"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(CheckDataFile(c.file)), c.expected);
    }
}

// Every file here is refused by the decoder, and the check must name the group and rows that cause
// it.
TEST(CheckDataFile, SaysWhichGroupAndRowsMakeADataErrorAndWhy) {
    std::vector<std::string> lostRow = kSampleRows;
    lostRow.erase(lostRow.begin() + 8);
    std::vector<std::string> halfGroup = kSampleRows;
    halfGroup.insert(halfGroup.end(), kSampleRows.begin(), kSampleRows.begin() + 3);
    std::vector<std::string> lostRowInFirstGroup = kSampleRows;
    lostRowInFirstGroup.erase(lostRowInFirstGroup.begin() + 1);

    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> expected;
    } cases[] = {
        {"row left out",
         kestrova::testing::JoinLines(lostRow),
         {"7:1: warning: the last group (lines 7 to 11) has 5 rows where a group has 6: a row "
          "left out, or the pass cut short? The decoder reads the missing rows as zeros",
          "10:1: error: group 2 (lines 7 to 12) will not decode: its frames at lines 7 and "
          "10 "
          "both start with an even byte (\"9C\" and \"30\"), where one must be even and the other "
          "odd. A row left out or doubled up to line 10 does this; look first at line 7"}},
        {"row left out in the first group",
         kestrova::testing::JoinLines(lostRowInFirstGroup),
         {"4:1: error: group 1 (lines 1 to 6) will not decode: its frames at lines 1 and 4 "
          "both "
          "start with an even byte (\"9C\" and \"2E\"), where one must be even and the other odd. "
          "A row left out or doubled up to line 4 does this; look at lines 1 to 4",
          "7:1: warning: the last group (lines 7 to 11) has 5 rows where a group has 6: a row "
          "left out, or the pass cut short? The decoder reads the missing rows as zeros"}},
        {"second frame missing",
         kestrova::testing::JoinLines(halfGroup),
         {"13:1: warning: the last group (lines 13 to 15) has 3 rows where a group has 6: a row "
          "left out, or the pass cut short? The decoder reads the missing rows as zeros",
          "15:30: error: group 3 (lines 13 to 18) will not decode: its frames at lines 13 and 16 "
          "both start with an even byte (\"9C\" and nothing), where one must be even and the "
          "other odd. A row left out or doubled up to line 16 does this; look first at line 13"}},
        {"tab in line 1",
         sampleWith(1, "9C\t03 63 08 01 5B 00 01 00 00"),
         {"1:3: warning: a tab where a single space belongs; the decoder reads 9C 03 63 08 01 5B "
          "00 01 00 00",
          "1:3: error: line 1 needs a single space after each of its first two bytes (\"9C 03 "
          "...\") and has a tab at column 3: the decoder tests this before every group"}},
        {"three rows",
         kestrova::testing::JoinLines({kSampleRows[0], kSampleRows[1], kSampleRows[2]}),
         {"1:1: warning: the last group (lines 1 to 3) has 3 rows where a group has 6: a row "
          "left out, or the pass cut short? The decoder reads the missing rows as zeros",
          "3:30: error: the file has only 3 rows: the decoder needs a fourth, whose first byte "
          "starts the second frame"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileCheck check = CheckDataFile(c.file);
        EXPECT_EQ(shown(check), c.expected);
        // The verdict must agree with a real decode: neither accepts the file, and the decoder
        // answers DataError.
        EXPECT_FALSE(check.decodes());
        TelemetryStore store;
        EXPECT_EQ(DecodeTelemetryBytes(c.file, store).outcome.status, DecodeStatus::DataError);
    }
}

}  // namespace
}  // namespace kestrova
