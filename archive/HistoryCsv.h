#pragma once

// The rows of the CSV table of archived values, one row per group and one column per
// channel, as the history model writes it.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/Archive.h"
#include "utctime/UtcTime.h"

namespace kestrova::archive {

// "time,pass,file,group,<column of each channel>" and the line end; channels are indexes
// of ArchiveChannels().
[[nodiscard]] std::string HistoryCsvHeader(const std::vector<int>& channels);

// The fields a row starts with, the same for every group of a pass: its time (ISO 8601,
// UTC), id and file name, each followed by a comma.
void AppendHistoryCsvPass(std::string& csv, UnixSeconds time, std::int64_t passId,
                          std::string_view fileName);

// The rest of a group's row: its number and the values in the header's order ("%.15g"),
// an empty field where the group holds none, and the line end.
void AppendHistoryCsvGroup(std::string& csv, int group,
                           const std::vector<std::optional<double>>& values);

// A whole row: the pass's fields, then the group's.
void AppendHistoryCsvRow(std::string& csv, UnixSeconds time, std::int64_t passId,
                         std::string_view fileName, int group,
                         const std::vector<std::optional<double>>& values);

// The first and one past the last of points (anything with a time, sorted by it) in
// [from, to].
template <typename Point>
[[nodiscard]] std::pair<std::size_t, std::size_t> PointsIn(const std::vector<Point>& points,
                                                           UnixSeconds from, UnixSeconds to) {
    const auto byTime = [](const Point& point, UnixSeconds time) { return point.time < time; };
    const auto begin = std::lower_bound(points.begin(), points.end(), from, byTime);
    const auto end = std::lower_bound(begin, points.end(), to + 1, byTime);
    return {static_cast<std::size_t>(begin - points.begin()),
            static_cast<std::size_t>(end - points.begin())};
}

}  // namespace kestrova::archive
