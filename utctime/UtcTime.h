#pragma once

// Time as the program tells it, always in UTC: seconds since 1970-01-01 00:00 UTC, the
// length of a day, what "recent" means, ISO 8601 text, the minute shown in lists and the
// calendar parts of a time.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

using UnixSeconds = std::int64_t;

inline constexpr UnixSeconds kSecondsPerDay = 86400;

// The days that "recent" spans wherever passes are shown: the History window's "Last 30
// days" and the history plot's span when it is given neither end nor any point.
inline constexpr int kRecentDays = 30;

// How a date without a time of day is read: as the day's first second or its last.
enum class DayEdge { Start, End };

// "2026-03-14", "2026-03-14T10:20", "2026-03-14T10:20:30", "2026-03-14 10:20:30Z" or
// "...+02:00". A time without an offset is UTC, as satellite passes are told. A date
// alone is the start of that day, or its last second with DayEdge::End. Empty when the
// text is none of these or names no real day or time.
[[nodiscard]] std::optional<UnixSeconds> ParseIsoTime(std::string_view text,
                                                      DayEdge dateAlone = DayEdge::Start);

// "2026-03-14T10:20:30Z".
[[nodiscard]] std::string FormatIsoTime(UnixSeconds time);

// "2026-03-14 10:20 UTC": a pass's time as the History window lists it.
[[nodiscard]] std::string FormatMinuteTime(UnixSeconds time);

// The calendar parts of time in UTC (tm_year counts from 1900, tm_mon from 0).
[[nodiscard]] std::tm UtcParts(UnixSeconds time);

// The first second of day (from 1) of month0 (from 0) of year, in UTC. A month0 of 12 or
// more runs on into the following years.
[[nodiscard]] UnixSeconds UtcDayStart(int year, int month0, int day);

}  // namespace kestrova
