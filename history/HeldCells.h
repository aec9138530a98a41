#pragma once

// The History window's values between two drawings: the cells of time (graphs/TimeCells.h)
// of the channels last drawn, kept at a finer level than the drawing needed and for half
// its span more on either side, so that the next drawing after a pan or a zoom within
// them reads from the archive no more than the values at its two ends.

#include <cstdint>
#include <functional>
#include <vector>

#include "archive/Archive.h"
#include "graphs/TimeCells.h"

namespace kestrova::history {

// Reads the rows of a span of the history's range from the archive, as
// ArchiveReader::historyRows does for the channels held.
using RowReader = std::function<archive::ArchiveOutcome(const archive::TimeRange& span,
                                                        const archive::HistoryRowSink& sink)>;

// Owns the cells held: per channel, those holding values, by time.
class HeldCells {
public:
    // Per channel of channels, its values in [from, to] (as far as it lies in within)
    // thinned to `columns` pixel columns as ThinToColumns thins points: the same columns,
    // to the last bit, whatever was held before. Reads with read what the cells held do not
    // cover, keeping the new cells in place of the old. A failure leaves none held and no
    // columns.
    [[nodiscard]] archive::ArchiveOutcome thin(const std::vector<int>& channels, PlotTime from,
                                               PlotTime to, int columns,
                                               const archive::TimeRange& within,
                                               const RowReader& read,
                                               std::vector<std::vector<PlotColumn>>& thinned);
    // Lets go of what is held: after another range, another archive, or a change to it.
    void forget();

private:
    // Whether the cells held cover [from, to] at level or finer.
    [[nodiscard]] bool cover(const std::vector<int>& channels, PlotTime from, PlotTime to,
                             int level) const;
    // Reads span into cells of level, per channel: as many as cells holds.
    [[nodiscard]] archive::ArchiveOutcome readCells(
        const archive::TimeRange& span, int level, const RowReader& read,
        std::vector<std::vector<TimeCell>>& cells) const;

    std::vector<int> channels_;
    int level_ = 0;
    // The cells of [from_, to_] are held whole; none while to_ < from_.
    PlotTime from_ = 0, to_ = -1;
    std::vector<std::vector<TimeCell>> cells_;
};

}  // namespace kestrova::history
