#pragma once

// The CSV of a history, as kestrova-cli history writes it and the History window saves it:
// channels' values across archived passes, one row per group, made as the archive reads
// them so that no history is ever held whole.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/Archive.h"
#include "limits/Limits.h"

namespace kestrova::history {

// Which groups get a row.
enum class HistoryCsvRows {
    AnyValue,    // those holding a value of at least one channel
    EveryValue,  // those holding a value of every channel (one channel against another)
};

// Takes the next piece of the text; returns false when it cannot be written, which stops
// the reading.
using CsvPieceSink = std::function<bool(std::string_view piece)>;

// "time,pass,file,group,<key>..." (the channels' keys, in the order given) and the line
// end; with limits, "<key>,<key>_state" for each channel.
[[nodiscard]] std::string HistoryCsvHeader(const std::vector<int>& channels,
                                           const limits::LimitSet* limits);

// Writes the header (HistoryCsvHeader), then
// one row per group of range as rows says, by time, pass and group: the pass time in ISO
// 8601, pass id, data file name (RFC 4180 quoting), group number and each channel's value
// ("%.15g"; an empty field where the group holds none). CR LF line ends. With limits,
// each channel's column is followed by "<key>_state": "red" or "yellow" where the value is
// out of its limits (PassJudge), else empty. The text goes to write in pieces of some
// 64 KiB. Returns the archive's outcome; a stop by write is Ok.
[[nodiscard]] archive::ArchiveOutcome WriteHistoryCsv(archive::ArchiveReader& archive,
                                                      const std::vector<int>& channels,
                                                      HistoryCsvRows rows,
                                                      const archive::TimeRange& range,
                                                      const CsvPieceSink& write,
                                                      const limits::LimitSet* limits = nullptr);

}  // namespace kestrova::history
