#include "history/HistoryCsv.h"

#include <algorithm>
#include <string>

#include "archive/HistoryCsv.h"

namespace kestrova::history {

namespace {

// Large enough that writing costs little per row, small enough to stay out of the way.
constexpr std::size_t kPieceBytes = 64 * 1024;

bool keeps(HistoryCsvRows rows, const std::vector<std::optional<double>>& values) {
    const auto held = [](const std::optional<double>& value) { return value.has_value(); };
    return rows == HistoryCsvRows::AnyValue ? std::any_of(values.begin(), values.end(), held)
                                            : std::all_of(values.begin(), values.end(), held);
}

}  // namespace

archive::ArchiveOutcome WriteHistoryCsv(archive::Archive& archive, const std::vector<int>& channels,
                                        HistoryCsvRows rows, const archive::TimeRange& range,
                                        const CsvPieceSink& write) {
    std::string text = archive::HistoryCsvHeader(channels);
    // The fields of a pass, the same for each of its groups, are made once a pass.
    std::string passFields;
    std::int64_t passId = 0;
    bool writing = true;
    const archive::ArchiveOutcome outcome =
        archive.historyRows(channels, range, [&](const archive::HistoryRow& row) {
            if (!keeps(rows, row.values)) return true;
            if (row.passId != passId) {
                passId = row.passId;
                passFields.clear();
                archive::AppendHistoryCsvPass(passFields, row.time, row.passId, row.fileName);
            }
            text += passFields;
            archive::AppendHistoryCsvGroup(text, row.group, row.values);
            if (text.size() < kPieceBytes) return true;
            writing = write(text);
            text.clear();
            return writing;
        });
    if (outcome.ok() && writing) write(text);
    return outcome;
}

}  // namespace kestrova::history
