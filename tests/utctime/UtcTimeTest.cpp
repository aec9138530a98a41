/*
 * Checks the UTC time helpers: ParseIsoTime on dates, date-times with and without seconds, zone
 * suffixes and bad input; FormatIsoTime and FormatMinuteTime on known instants; and UtcDayStart
 * and UtcParts on the calendar around the same day.
 */
#include "utctime/UtcTime.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(IsoTime, ReadsDatesAndTimesAsUtc) {
    struct Case {
        const char* text;
        DayEdge edge;
        std::optional<UnixSeconds> expected;
    };
    // Offsets are worked from the day's start: 10:20 is 37200 seconds, 10:20:30 is 37230, and a
    // date alone at End is its last second, 86399. A zone is subtracted, so +02:00 takes 7200 away
    // and -00:30 adds 1800. A trailing space, hour 24, an hour without minutes, an impossible date
    // and an empty text all give nullopt.
    const Case cases[] = {
        {"1970-01-01", DayEdge::Start, 0},
        {"2026-03-01", DayEdge::Start, 1772323200},
        {"2026-03-01", DayEdge::End, 1772323200 + 86399},
        {"2026-03-01T10:20", DayEdge::Start, 1772323200 + 37200},
        {"2026-03-01T10:20:30Z", DayEdge::End, 1772323200 + 37230},
        {"2026-03-01 10:20:30", DayEdge::Start, 1772323200 + 37230},
        {"2026-03-01T10:20:30+02:00", DayEdge::Start, 1772323200 + 37230 - 7200},
        {"2026-03-01T10:20:30-00:30", DayEdge::Start, 1772323200 + 37230 + 1800},
        {"2024-02-29", DayEdge::Start, 1709164800},
        {"2026-02-29", DayEdge::Start, std::nullopt},
        {"2026-13-01", DayEdge::Start, std::nullopt},
        {"2026-03-01T24:00", DayEdge::Start, std::nullopt},
        {"2026-03-01T10", DayEdge::Start, std::nullopt},
        {"2026-03-01T10:20:30 ", DayEdge::Start, std::nullopt},
        {"yesterday", DayEdge::Start, std::nullopt},
        {"", DayEdge::Start, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseIsoTime(c.text, c.edge), c.expected);
    }
}

TEST(IsoTime, WritesUtcWithZ) {
    EXPECT_EQ(FormatIsoTime(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(FormatIsoTime(1772323200 + 37230), "2026-03-01T10:20:30Z");
}

TEST(UtcTime, WritesTheMinuteOfListsAndReadsTheCalendar) {
    // Two days plus 3723 seconds, which is 1:02:03; the minute format drops the seconds.
    EXPECT_EQ(FormatMinuteTime(1772323200 + 2 * kSecondsPerDay + 3723), "2026-03-03 01:02 UTC");
    EXPECT_EQ(FormatMinuteTime(0), "1970-01-01 00:00 UTC");
    // UtcDayStart counts months from zero, as tm_mon does, so 2 names the month written -03- in
    // the ISO cases. Month 14 rolls past the year's 12 into month 2 of the next year.
    EXPECT_EQ(UtcDayStart(2026, 2, 1), 1772323200);
    EXPECT_EQ(UtcDayStart(2025, 14, 1), 1772323200);  // month 14 of 2025 is March 2026
    // One second before that day start; tm_year counts from 1900 and tm_mon from zero.
    const std::tm parts = UtcParts(1772323200 - 1);
    EXPECT_EQ(parts.tm_year, 126);
    EXPECT_EQ(parts.tm_mon, 1);
    EXPECT_EQ(parts.tm_mday, 28);
    EXPECT_EQ(parts.tm_hour, 23);
}

}  // namespace
}  // namespace kestrova
