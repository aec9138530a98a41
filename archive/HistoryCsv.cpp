#include "archive/HistoryCsv.h"

#include <cstdio>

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

void AppendHistoryCsvRow(std::string& csv, UnixSeconds time, std::int64_t passId,
                         std::string_view fileName, int group,
                         const std::vector<std::optional<double>>& values) {
    csv += FormatIsoTime(time);
    (csv += ',') += std::to_string(passId);
    csv += ',';
    AppendCsvField(csv, fileName);
    (csv += ',') += std::to_string(group);
    char text[32];
    for (const std::optional<double>& value : values) {
        csv += ',';
        // Every digit the value has, and no more: 14.2 stays "14.2".
        if (value) {
            const int length = std::snprintf(text, sizeof text, "%.15g", *value);
            csv.append(text, static_cast<std::size_t>(length));
        }
    }
    csv += "\r\n";
}

}  // namespace kestrova::archive
