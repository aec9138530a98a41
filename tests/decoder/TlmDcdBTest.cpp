/*
 * Checks the whole-file decoder, which splits telemetry text into groups, fills the
 * TelemetryStore, calls an observer per group and returns the report, the raw text and an outcome.
 * The sample fixture is decoded both from its path and from bytes and compared byte for byte with
 * a stored report. Other cases build files of repeated groups or short input to cover the
 * twenty-group cap, clearing between files, empty input, data errors and unreadable paths.
 */
#include "decoder/TlmDcdB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.h"
#include "TestFiles.h"

namespace kestrova {
namespace {

// A file of `groups` well-formed groups, each a copy of the sample's first group.
std::string groupsFile(int groups) {
    const std::string sample = testing::ReadFixture("sample12.txt");
    // Taking half the bytes as one group holds only while the fixture's two groups have the same
    // length.
    const std::string firstGroup = sample.substr(0, sample.size() / 2);
    std::string file;
    for (int g = 0; g < groups; ++g) file += firstGroup;
    return file;
}

int countLines(const std::string& text) {
    int lines = 0;
    // Counts CRLF pairs only, so a bare LF is not counted as a line here.
    for (std::size_t pos = 0; (pos = text.find("\r\n", pos)) != std::string::npos; pos += 2) {
        ++lines;
    }
    return lines;
}

TEST(DecodeTelemetry, DecodesTheSampleByteForByte) {
    TelemetryStore store;
    std::vector<int> groupsSeen;
    const DecodeResult result = DecodeTelemetry(std::string(KESTROVA_FIXTURES) + "/sample12.txt",
                                                store, [&](int g) { groupsSeen.push_back(g); });
    ASSERT_TRUE(result.outcome.ok());
    EXPECT_EQ(result.report, testing::ReadFixture("sample12.report"));
    EXPECT_EQ(result.rawText, testing::ReadFixture("sample12.txt"));
    // Two groups at 38 lines each, as the one-group case shows, give 76.
    EXPECT_EQ(countLines(result.report), 76);
    EXPECT_EQ(result.report.substr(result.report.size() - 4), "\r\n\r\n");
    EXPECT_EQ(store.LastGroup, 1);
    EXPECT_EQ(store.GroupTotal, 2);
    // The observer sees each group index exactly once and in order.
    EXPECT_EQ(groupsSeen, (std::vector<int>{0, 1}));
    EXPECT_EQ(store.MaxData[2], "  1235.3");
    EXPECT_EQ(store.MaxData[14], "    27.9");
    EXPECT_EQ(store.MaxData[17], "115686.3");
    EXPECT_EQ(store.MaxData[18], " 61274.5");
    EXPECT_EQ(store.MaxData[21], "    29.3");
}

TEST(DecodeTelemetry, ReadsLineFeedEndsLikeCarriageReturns) {
    std::string lf = testing::ReadFixture("sample12.txt");
    // Removes every CR so lines end in a bare LF; the report must still match the CRLF fixture.
    for (std::size_t pos; (pos = lf.find('\r')) != std::string::npos;) lf.erase(pos, 1);
    TelemetryStore store;
    EXPECT_EQ(DecodeTelemetryBytes(lf, store).report, testing::ReadFixture("sample12.report"));
}

// Of 21 groups, the report numbers only Data 1 to Data 20 and LastGroup stops at index 19.
// GroupTotal still counts all 21, and rawText keeps every group: 126 lines are 21 groups of 6.
TEST(DecodeTelemetry, NumbersGroupsUpToTwentyAndStopsThere) {
    TelemetryStore store;
    const DecodeResult result = DecodeTelemetryBytes(groupsFile(21), store);
    EXPECT_EQ(store.GroupTotal, 21);
    EXPECT_EQ(store.LastGroup, 19);
    EXPECT_NE(result.report.find("---------\r\n Data 10\r\n---------\r\n"), std::string::npos);
    EXPECT_NE(result.report.find("---------\r\n Data 20\r\n---------\r\n"), std::string::npos);
    EXPECT_EQ(result.report.find(" Data 21"), std::string::npos);
    EXPECT_EQ(countLines(result.rawText), 126);
}

// Decoding one group after three must empty the rows of groups 1 and 2, or groupCount would still
// find three.
TEST(DecodeTelemetry, ClearsRowsLeftByALongerFile) {
    TelemetryStore store;
    (void)DecodeTelemetryBytes(groupsFile(3), store);
    const DecodeResult result = DecodeTelemetryBytes(groupsFile(1), store);
    EXPECT_EQ(store.groupCount(), 1);
    EXPECT_EQ(countLines(result.report), 38);
    EXPECT_EQ(store.LastGroup, 0);
}

// Empty input counts as a success with empty results and no observer call, and LastGroup keeps the
// 1 left by the earlier sample.
TEST(DecodeTelemetry, AnEmptyFileGivesAnEmptyReportAndKeepsLastGroup) {
    TelemetryStore store;
    (void)DecodeTelemetryBytes(testing::ReadFixture("sample12.txt"), store);
    bool observed = false;
    const DecodeResult result = DecodeTelemetryBytes("", store, [&](int) { observed = true; });
    EXPECT_TRUE(result.outcome.ok());
    EXPECT_EQ(result.report, "");
    EXPECT_EQ(result.rawText, "");
    EXPECT_FALSE(observed);
    EXPECT_EQ(store.LastGroup, 1);
}

// The input ends after three lines, so the fourth, where the next byte is expected, is reported
// missing. The grids and GroupTotal are cleared, while LastGroup, SpinData and MaxData keep the
// sample's values.
TEST(DecodeTelemetry, ADataErrorSaysWhereAndKeepsTheEarlierResults) {
    TelemetryStore store;
    (void)DecodeTelemetryBytes(testing::ReadFixture("sample12.txt"), store);
    const DecodeResult result =
        DecodeTelemetryBytes("9C 03 63 08 01 5B 00 01 00 00\r\n00 00\r\n00 00\r\n", store);
    EXPECT_EQ(result.outcome.status, DecodeStatus::DataError);
    EXPECT_EQ(result.outcome.message, "Data Error");
    EXPECT_EQ(result.outcome.detail, "line 4: the first byte is missing");
    EXPECT_EQ(result.report, "");
    EXPECT_EQ(result.rawText, "");
    EXPECT_EQ(store.groupCount(), 0);
    EXPECT_EQ(store.GroupTotal, 0);
    EXPECT_EQ(store.LastGroup, 1);
    EXPECT_EQ(store.SpinData[1].str(), " 19078.0");
    EXPECT_EQ(store.MaxData[2], "  1235.3");
}

// Opening fails before anything is cleared, so both sample groups stay in the store. The message
// quotes the path and the system error text.
TEST(DecodeTelemetry, AnUnreadableFileLeavesTheStoreAsItWas) {
    TelemetryStore store;
    (void)DecodeTelemetryBytes(testing::ReadFixture("sample12.txt"), store);
    const DecodeResult result = DecodeTelemetry("/nonexistent/kestrova.txt", store);
    EXPECT_EQ(result.outcome.status, DecodeStatus::Unreadable);
    EXPECT_EQ(result.outcome.message,
              "Cannot open \"/nonexistent/kestrova.txt\": No such file or directory.");
    EXPECT_EQ(store.groupCount(), 2);
    EXPECT_EQ(store.GroupTotal, 2);
}

}  // namespace
}  // namespace kestrova
