#include "history/HistoryCsv.h"

#include <algorithm>
#include <string>

#include "archive/ArchiveChannels.h"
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

// A group's row with each value's state: the group number, then value and state of each
// channel, the value as the plain row writes it.
void appendGroupWithStates(std::string& text, const archive::HistoryRow& row,
                           const std::vector<limits::LimitLevel>& states) {
    text += std::to_string(row.group);
    for (std::size_t c = 0; c < states.size(); ++c) {
        text += ',';
        if (row.values[c]) text += limits::NumberText(*row.values[c]);
        text += ',';
        text += limits::LevelName(states[c]);
    }
    text += "\r\n";
}

}  // namespace

std::string HistoryCsvHeader(const std::vector<int>& channels, const limits::LimitSet* limits) {
    if (limits == nullptr) return archive::HistoryCsvHeader(channels);
    std::string header = "time,pass,file,group";
    for (const int channel : channels) {
        const std::string& key = archive::ArchiveChannels()[static_cast<std::size_t>(channel)].key;
        (header += ',') += key;
        (header += ',') += key + "_state";
    }
    return header + "\r\n";
}

archive::ArchiveOutcome WriteHistoryCsv(archive::ArchiveReader& archive,
                                        const std::vector<int>& channels, HistoryCsvRows rows,
                                        const archive::TimeRange& range, const CsvPieceSink& write,
                                        const limits::LimitSet* limits) {
    std::string text = HistoryCsvHeader(channels, limits);
    std::optional<limits::PassJudge> judge;
    std::vector<limits::LimitLevel> states(channels.size());
    // The fields of a pass, the same for each of its groups, are made once a pass.
    std::string passFields;
    std::int64_t passId = 0;
    bool writing = true;
    const archive::ArchiveOutcome outcome =
        archive.historyRows(channels, range, [&](const archive::HistoryRow& row) {
            if (row.passId != passId) {
                passId = row.passId;
                passFields.clear();
                archive::AppendHistoryCsvPass(passFields, row.time, row.passId, row.fileName);
                if (limits != nullptr) judge.emplace(*limits, row.time);
            }
            // Every group is judged, also one without a row, so that runs count as the
            // limits command counts them.
            if (judge) {
                for (std::size_t c = 0; c < channels.size(); ++c) {
                    states[c] = judge->judge(channels[c], row.values[c]).level;
                }
            }
            if (!keeps(rows, row.values)) return true;
            text += passFields;
            if (judge) {
                appendGroupWithStates(text, row, states);
            } else {
                archive::AppendHistoryCsvGroup(text, row.group, row.values);
            }
            if (text.size() < kPieceBytes) return true;
            writing = write(text);
            text.clear();
            return writing;
        });
    if (outcome.ok() && writing) write(text);
    return outcome;
}

}  // namespace kestrova::history
