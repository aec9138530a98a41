#pragma once

// Pass times: seconds since 1970-01-01 00:00 UTC, read from and written as ISO 8601.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::archive {

using UnixSeconds = std::int64_t;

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

}  // namespace kestrova::archive
