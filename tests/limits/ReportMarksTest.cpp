/*
 * Decodes the shared sample rows, then checks two things: that ReportLinesOf maps each violation
 * to the report line showing its channel's value, and that ViolationsCaption counts the violations
 * and describes the first one.
 */
#include "limits/ReportMarks.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "decoder/TlmDcdB.h"

namespace kestrova::limits {
namespace {

// Builds a violation at a group and slot. The value defaults to 1 and the limit is always red,
// low, 2.
Violation at(int group, int slot, double value = 1) {
    return {group, slot, value, {LimitLevel::Red, LimitSide::Low, 2}};
}

TEST(ReportLinesOf, FindsTheLineOfEachValueInTheSectionOfItsGroup) {
    TelemetryStore store;
    const DecodeResult result =
        DecodeTelemetryBytes(testing::JoinLines(testing::kSampleRows), store);
    ASSERT_EQ(result.outcome.status, DecodeStatus::Ok);
    const std::vector<Violation> violations = {
        at(1, kSpinSlot),
        at(1, kBatteryVoltageSlot),
        at(2, kBatteryVoltageSlot),
        at(2, 5),
        at(2, 22),
        at(3, kBatteryVoltageSlot),
        at(1, kSunSlot),
    };
    const std::vector<int> lines = ReportLinesOf(result.report, violations);
    // Lines are zero-based indices into the report split at CRLF. Group 3's slot has no line and
    // gives -1. The sun slot comes last and gives 15, so results keep the input order rather than
    // being sorted.
    EXPECT_EQ(lines, (std::vector<int>{14, 18, 56, 57, 74, -1, 15}));

    // The lines found are those a reader sees: the channel's label and the value.
    std::size_t start = 0;
    std::vector<std::string> reportLines;
    // Cuts the report at each CRLF; any text after the last CRLF is not kept.
    for (std::size_t end; (end = result.report.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        reportLines.push_back(result.report.substr(start, end - start));
    }
    EXPECT_EQ(reportLines[18], "  Battery Voltage               15.8 [V]");
    EXPECT_EQ(reportLines[56], "  Battery Voltage               15.7 [V]");
    EXPECT_EQ(reportLines[57], "  Battery Middle Voltage         6.9 [V]");
    EXPECT_EQ(reportLines[74], "  Digital Tx Temp.              31.0 [C]");

    // An empty report has no lines, so each violation maps to -1.
    EXPECT_EQ(ReportLinesOf("", {at(1, kSpinSlot)}), std::vector<int>{-1});
}

TEST(ViolationsCaption, CountsTheValuesAndNamesTheFirst) {
    Violation low{1, kBatteryVoltageSlot, 11.2, {LimitLevel::Red, LimitSide::Low, 11.5}};
    Violation high{2, 13, 40, {LimitLevel::Yellow, LimitSide::High, 35}};
    EXPECT_EQ(ViolationsCaption({}), "");
    EXPECT_EQ(ViolationsCaption({high}),
              "1 value out of limits \u2014 Structure Temp. 1 40 C above yellow 35 C");
    // With two violations the caption uses the plural and describes the first in the list.
    EXPECT_EQ(ViolationsCaption({low, high}),
              "2 values out of limits \u2014 Battery Voltage 11.2 V below red 11.5 V");
}

}  // namespace
}  // namespace kestrova::limits
