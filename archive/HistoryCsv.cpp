#include "archive/HistoryCsv.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "archive/ArchiveChannels.h"
#include "fileio/CsvField.h"

namespace kestrova::archive {

namespace {

auto GroupKey(const HistoryPoint& point) {
    return std::make_tuple(point.time, point.passId, point.group);
}

}  // namespace

std::string HistoryCsvHeader(const std::vector<int>& channels) {
    std::string header = "time,pass,file,group";
    for (const int channel : channels) {
        (header += ',') += ArchiveChannels()[static_cast<std::size_t>(channel)].key;
    }
    return header + "\r\n";
}

void AppendHistoryCsvPass(std::string& csv, UnixSeconds time, std::int64_t passId,
                          std::string_view fileName) {
    csv += FormatIsoTime(time);
    (csv += ',') += std::to_string(passId);
    csv += ',';
    AppendCsvField(csv, fileName);
    csv += ',';
}

void AppendHistoryCsvGroup(std::string& csv, int group,
                           const std::vector<std::optional<double>>& values) {
    csv += std::to_string(group);
    char text[32];
    for (const std::optional<double>& value : values) {
        csv += ',';
        if (!value) continue;
        // Every digit the value has and no more, as "%.15g" writes it, without the locale:
        // 14.2 stays "14.2".
        const auto written =
            std::to_chars(text, text + sizeof text, *value, std::chars_format::general, 15);
        csv.append(text, written.ptr);
    }
    csv += "\r\n";
}

void AppendHistoryCsvRow(std::string& csv, UnixSeconds time, std::int64_t passId,
                         std::string_view fileName, int group,
                         const std::vector<std::optional<double>>& values) {
    AppendHistoryCsvPass(csv, time, passId, fileName);
    AppendHistoryCsvGroup(csv, group, values);
}

std::string HistoryCsvOfPoints(const std::vector<int>& channels,
                               const std::vector<const std::vector<HistoryPoint>*>& points,
                               UnixSeconds from, UnixSeconds to, const PassFileName& fileName) {
    // A cursor a channel over its points in range; each row takes the earliest group any
    // cursor stands on and every value of that group.
    std::vector<std::pair<std::size_t, std::size_t>> cursors;
    for (const std::vector<HistoryPoint>* channel : points) {
        cursors.push_back(PointsIn(*channel, from, to));
    }
    std::string csv = HistoryCsvHeader(channels);
    std::vector<std::optional<double>> row(points.size());
    for (;;) {
        const HistoryPoint* next = nullptr;
        for (std::size_t c = 0; c < points.size(); ++c) {
            if (cursors[c].first == cursors[c].second) continue;
            const HistoryPoint& point = (*points[c])[cursors[c].first];
            if (next == nullptr || GroupKey(point) < GroupKey(*next)) next = &point;
        }
        if (next == nullptr) return csv;
        const HistoryPoint group = *next;
        for (std::size_t c = 0; c < points.size(); ++c) {
            row[c].reset();
            if (cursors[c].first == cursors[c].second) continue;
            const HistoryPoint& point = (*points[c])[cursors[c].first];
            if (GroupKey(point) == GroupKey(group)) {
                row[c] = point.value;
                ++cursors[c].first;
            }
        }
        AppendHistoryCsvRow(csv, group.time, group.passId, fileName(group.passId), group.group,
                            row);
    }
}

std::string HistoryCsvOfPairs(int y, int x, const std::vector<HistoryPair>& pairs, UnixSeconds from,
                              UnixSeconds to, const PassFileName& fileName) {
    std::string csv = HistoryCsvHeader({y, x});
    const auto [begin, end] = PointsIn(pairs, from, to);
    for (std::size_t p = begin; p < end; ++p) {
        const HistoryPair& pair = pairs[p];
        AppendHistoryCsvRow(csv, pair.time, pair.passId, fileName(pair.passId), pair.group,
                            {pair.y, pair.x});
    }
    return csv;
}

}  // namespace kestrova::archive
