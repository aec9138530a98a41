#include "cli/HistoryCsv.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "cli/CsvField.h"
#include "utctime/UtcTime.h"

namespace kestrova::cli {

namespace {

// Large enough that writing costs little per row, small enough to stay out of the way.
constexpr std::size_t kPieceBytes = 64 * 1024;

void appendNumber(std::string& row, double value) {
    char text[32];
    // As printf's "%.15g" writes it, without the locale and the format string.
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    row.append(text, written.ptr);
}

bool keeps(HistoryCsvRows rows, const std::vector<std::optional<double>>& values) {
    const auto held = [](const std::optional<double>& value) { return value.has_value(); };
    return rows == HistoryCsvRows::AnyValue ? std::any_of(values.begin(), values.end(), held)
                                            : std::all_of(values.begin(), values.end(), held);
}

}  // namespace

archive::ArchiveOutcome WriteHistoryCsv(archive::Archive& archive, const std::vector<int>& channels,
                                        HistoryCsvRows rows, const archive::TimeRange& range,
                                        const CsvPieceSink& write) {
    std::string text = "time,pass,file,group";
    for (const int channel : channels) {
        (text += ',') += archive::ArchiveChannels()[static_cast<std::size_t>(channel)].key;
    }
    text += "\r\n";
    // The fields of a pass, the same for each of its groups, are made once a pass.
    std::string passFields;
    std::int64_t passId = 0;
    bool writing = true;
    const archive::ArchiveOutcome outcome =
        archive.historyRows(channels, range, [&](const archive::HistoryRow& row) {
            if (!keeps(rows, row.values)) return true;
            if (row.passId != passId) {
                passId = row.passId;
                passFields = FormatIsoTime(row.time);
                (passFields += ',') += std::to_string(row.passId);
                passFields += ',';
                AppendCsvField(passFields, row.fileName);
                passFields += ',';
            }
            (text += passFields) += std::to_string(row.group);
            for (const std::optional<double>& value : row.values) {
                text += ',';
                if (value) appendNumber(text, *value);
            }
            text += "\r\n";
            if (text.size() < kPieceBytes) return true;
            writing = write(text);
            text.clear();
            return writing;
        });
    if (outcome.ok() && writing) write(text);
    return outcome;
}

}  // namespace kestrova::cli
