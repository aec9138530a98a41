/*
 * Writes the history table as CSV text appended to a caller's string, each line ending in CRLF.
 * The header names the chosen channels by their keys. Each later row is a pass's fields followed
 * by one group's fields. AppendHistoryCsvPass leaves a trailing comma, so AppendHistoryCsvGroup
 * can follow it at once, and AppendHistoryCsvRow does just that.
 */
#include "archive/HistoryCsv.h"

#include <algorithm>
#include <charconv>

#include "archive/ArchiveChannels.h"
#include "fileio/CsvField.h"

namespace kestrova::archive {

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
    // The file name goes through AppendCsvField. Time, id and group numbers are appended as they
    // are.
    AppendCsvField(csv, fileName);
    csv += ',';
}

void AppendHistoryCsvGroup(std::string& csv, int group,
                           const std::vector<std::optional<double>>& values) {
    csv += std::to_string(group);
    // Fifteen significant digits, a sign, a point and an exponent need about 22 characters at
    // most, so 32 is enough.
    char text[32];
    for (const std::optional<double>& value : values) {
        csv += ',';
        // The comma is written first, so a missing value leaves an empty field. For example,
        // values {1, none, 3} give "…,1,,3".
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

}  // namespace kestrova::archive
