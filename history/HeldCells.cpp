/*
 * Thins channel values into pixel columns, reusing cells kept from the previous call. thin clamps
 * the request to within and computes the drawing's level. If the held cells do not cover the
 * request, it reads a span half as wide again on each side at a level two finer and keeps those
 * cells in channels_, level_, from_, to_ and cells_. The partial cells at either end are then read
 * anew. Head, held middle and tail pass in time order through a CellMerger up to the drawing level
 * and into a ColumnPlacer.
 */
#include "history/HeldCells.h"

#include <algorithm>

namespace kestrova::history {

using archive::ArchiveOutcome;
using archive::TimeRange;

namespace {

// Cells held this many levels finer than a drawing needs: a zoom in to a quarter of the
// span reads no more than its ends.
constexpr int kFinerLevels = 2;

}  // namespace

ArchiveOutcome HeldCells::thin(const std::vector<int>& channels, PlotTime from, PlotTime to,
                               int columns, const TimeRange& within, const RowReader& read,
                               std::vector<std::vector<PlotColumn>>& thinned) {
    thinned.assign(channels.size(), {});
    // An empty request still leaves one empty column list per channel.
    if (channels.empty() || columns <= 0 || to < from) return {};
    const PlotTime first = within.from ? std::max(from, *within.from) : from;
    const PlotTime last = within.to ? std::min(to, *within.to) : to;
    if (last < first) return {};
    // The level comes from the unclamped [from, to], so the columns match a drawing of the whole
    // range.
    const int level = CellLevel(from, to, columns);
    if (!cover(channels, first, last, level)) {
        forget();
        const int held = std::max(0, level - kFinerLevels);
        const PlotTime half = (last - first + 1) / 2;
        // The held span is widened to whole cells. Take first 1000, last 1999 and level 6: held is
        // 4, half is 500, heldFrom is 31 * 16 = 496 and heldTo is 157 * 16 - 1 = 2511.
        const PlotTime heldFrom = CellStart(CellIndex(first - half, held), held);
        const PlotTime heldTo = CellStart(CellIndex(last + half, held) + 1, held) - 1;
        // The archive read is clipped to within, but from_ and to_ keep the whole-cell bounds.
        const TimeRange span{within.from ? std::max(heldFrom, *within.from) : heldFrom,
                             within.to ? std::min(heldTo, *within.to) : heldTo};
        std::vector<std::vector<TimeCell>> cells(channels.size());
        const ArchiveOutcome outcome = readCells(span, held, read, cells);
        if (!outcome.ok()) return outcome;
        channels_ = channels;
        level_ = held;
        from_ = heldFrom;
        to_ = heldTo;
        cells_ = std::move(cells);
    }
    // A cell at either end that the span takes only a part of is read anew, that part
    // alone; the cells between are held.
    const std::int64_t firstCell = CellIndex(first, level_);
    const std::int64_t lastCell = CellIndex(last, level_);
    const bool wholeFirst = CellStart(firstCell, level_) == first;
    const bool wholeLast = CellStart(lastCell + 1, level_) - 1 == last;
    std::int64_t heldFirst = wholeFirst ? firstCell : firstCell + 1;
    std::int64_t heldLast = wholeLast ? lastCell : lastCell - 1;
    std::vector<std::vector<TimeCell>> head(channels.size());
    std::vector<std::vector<TimeCell>> tail(channels.size());
    ArchiveOutcome outcome;
    // When one partial cell holds the whole request, only [first, last] is read and the held range
    // is left empty.
    if (firstCell == lastCell && !(wholeFirst && wholeLast)) {
        outcome = readCells({first, last}, level_, read, head);
        heldLast = heldFirst - 1;
    } else {
        if (!wholeFirst) {
            outcome = readCells({first, CellStart(firstCell + 1, level_) - 1}, level_, read, head);
        }
        if (outcome.ok() && !wholeLast) {
            outcome = readCells({CellStart(lastCell, level_), last}, level_, read, tail);
        }
    }
    if (!outcome.ok()) {
        // After a failed read nothing stays held, so the next call reads afresh.
        forget();
        return outcome;
    }
    for (std::size_t c = 0; c < channels.size(); ++c) {
        ColumnPlacer placer(from, to, columns, level);
        CellMerger cells(level_, level, [&placer](const TimeCell& cell) { placer.add(cell); });
        for (const TimeCell& cell : head[c]) cells.add(cell);
        const std::vector<TimeCell>& held = cells_[c];
        // Held cells are sorted by index, so lower_bound finds the first cell at or after
        // heldFirst.
        auto it = std::lower_bound(
            held.begin(), held.end(), heldFirst,
            [](const TimeCell& cell, std::int64_t index) { return cell.index < index; });
        for (; it != held.end() && it->index <= heldLast; ++it) cells.add(*it);
        for (const TimeCell& cell : tail[c]) cells.add(cell);
        cells.finish();
        thinned[c] = placer.take();
    }
    return outcome;
}

void HeldCells::forget() {
    channels_.clear();
    // With to_ below from_, cover's from_ <= to_ check fails until cells are read again.
    to_ = from_ - 1;
    cells_.clear();
}

bool HeldCells::cover(const std::vector<int>& channels, PlotTime from, PlotTime to,
                      int level) const {
    // Held cells may be finer than needed, because the merger combines them up to level.
    return channels == channels_ && from_ <= to_ && level_ <= level && from >= from_ && to <= to_;
}

ArchiveOutcome HeldCells::readCells(const TimeRange& span, int level, const RowReader& read,
                                    std::vector<std::vector<TimeCell>>& cells) const {
    const std::size_t channels = cells.size();
    std::vector<CellMerger> mergers;
    mergers.reserve(channels);
    for (std::size_t c = 0; c < channels; ++c) {
        mergers.emplace_back(0, level,
                             [&one = cells[c]](const TimeCell& cell) { one.push_back(cell); });
    }
    const ArchiveOutcome outcome = read(span, [&](const archive::HistoryRow& row) {
        // Row values line up with mergers by position. Absent values are skipped, so only cells
        // that hold values are made.
        for (std::size_t c = 0; c < mergers.size() && c < row.values.size(); ++c) {
            if (row.values[c]) mergers[c].add(row.time, *row.values[c]);
        }
        return true;
    });
    if (!outcome.ok()) {
        // A failed read leaves every channel without cells rather than with part of a span.
        cells.assign(channels, {});
        return outcome;
    }
    for (CellMerger& merger : mergers) merger.finish();
    return outcome;
}

}  // namespace kestrova::history
