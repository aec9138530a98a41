/*
 * Checks ParseIsoTime, which reads a date, or a date and time with an optional Z or offset, as
 * Unix seconds in UTC and gives nullopt for text it refuses. For a bare date, DayEdge picks the
 * first or the last second of that day. FormatIsoTime writes the reverse, always in UTC ending in
 * Z.
 */
#include "archive/IsoTime.h"

#include <gtest/gtest.h>

namespace kestrova::archive {
namespace {

TEST(IsoTime, ReadsDatesAndTimesAsUtc) {
    struct Case {
        const char* text;
        DayEdge edge;
        std::optional<UnixSeconds> expected;
    };
    // 37200 is 10 h 20 min, and 86399 is the last second of the day. A time given with End is
    // taken as it is, and a space may stand in for the T. An offset is taken away: +02:00
    // subtracts 7200 and -00:30 adds 1800. A 29th day outside a leap year, month 13, hour 24, an
    // hour with no minutes, a trailing space, a word and empty text are all refused.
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

// Zero seconds gives the start of the epoch, and the second line reverses the parse of a time with
// Z shown above.
TEST(IsoTime, WritesUtcWithZ) {
    EXPECT_EQ(FormatIsoTime(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(FormatIsoTime(1772323200 + 37230), "2026-03-01T10:20:30Z");
}

}  // namespace
}  // namespace kestrova::archive
