/*
 * Maps times to power-of-two cells of seconds and picks the cell level for a plot's column count.
 * CellMerger takes values or cells of one level in time order and carries each finished cell up
 * one level at a time through its per-level slots in filling_, until cells of the target level
 * reach the sink. The sink is typically a ColumnPlacer, which joins consecutive cells that start
 * in the same pixel column. take() then hands back the finished columns.
 */
#include "graphs/TimeCells.h"

#include <algorithm>

namespace kestrova {

namespace {

// Appends later, which follows into in time, to into: a cell to a cell or a column.
template <typename Into, typename Later>
void Append(Into& into, const Later& later) {
    // into keeps its own first and takes later's last, so later must not come earlier in time than
    // into.
    into.last = later.last;
    into.low = std::min(into.low, later.low);
    into.high = std::max(into.high, later.high);
    into.sum += later.sum;
    into.count += later.count;
}

// floor(index / 2): the cell of the next level up.
std::int64_t ParentOf(std::int64_t index) {
    // This is a floor for negatives too: -3 gives -((1 + 3) / 2) = -2, which is floor(-1.5).
    return index >= 0 ? index / 2 : -((1 - index) / 2);
}

}  // namespace

std::int64_t CellIndex(PlotTime t, int level) {
    const std::int64_t size = std::int64_t{1} << level;
    // Integer division truncates toward zero, so negative times are floored by hand: t = -1 at
    // level 2 gives -((3 + 1) / 4) = -1.
    return t >= 0 ? t / size : -((size - 1 - t) / size);
}

PlotTime CellStart(std::int64_t index, int level) {
    return index * (std::int64_t{1} << level);
}

int CellLevel(PlotTime from, PlotTime to, int columns) {
    if (columns <= 0 || to < from) return 0;
    // Seconds a column spans, rounded down: a cell of 2^level seconds fits four times.
    const std::int64_t perColumn = (to - from + 1) / columns;
    int level = 0;
    while (level < 40 && (std::int64_t{4} << (level + 1)) <= perColumn) ++level;
    return level;
}

CellMerger::CellMerger(int fromLevel, int toLevel, Sink sink)
    : fromLevel_(fromLevel),
      toLevel_(std::max(fromLevel, toLevel)),
      sink_(std::move(sink)),
      filling_(static_cast<std::size_t>(toLevel_ - fromLevel_ + 1)) {}

void CellMerger::add(PlotTime t, double value) {
    // Raw values belong to level 0, where a cell's index is its second. Values of the same second
    // join the open cell.
    std::optional<TimeCell>& second = filling_.front();
    if (second && second->index == t) {
        Append(*second, TimeCell{t, value, value, value, value, value, 1});
        return;
    }
    if (second) {
        const TimeCell done = *second;
        second.reset();
        // A new second means the open cell is done; the slot is reset before complete so the new
        // value can take it.
        complete(0, done);
    }
    second = TimeCell{t, value, value, value, value, value, 1};
}

void CellMerger::add(const TimeCell& cell) {
    // A whole cell of fromLevel_ enters as already complete and goes straight to its parent.
    complete(fromLevel_, cell);
}

void CellMerger::finish() {
    // Finest first, so each flushed cell joins its parent before that parent is flushed in turn.
    for (int level = fromLevel_; level <= toLevel_; ++level) {
        std::optional<TimeCell>& cell = filling_[static_cast<std::size_t>(level - fromLevel_)];
        if (!cell) continue;
        const TimeCell done = *cell;
        cell.reset();
        complete(level, done);
    }
}

void CellMerger::complete(int level, const TimeCell& cell) {
    if (level == toLevel_) {
        sink_(cell);
        return;
    }
    const std::int64_t parent = ParentOf(cell.index);
    std::optional<TimeCell>& up = filling_[static_cast<std::size_t>(level + 1 - fromLevel_)];
    // Input comes in time order, so once a cell with another parent arrives, nothing more can join
    // the open parent. The open parent goes up first.
    if (up && up->index != parent) {
        const TimeCell done = *up;
        up.reset();
        complete(level + 1, done);
    }
    if (up) {
        Append(*up, cell);
    } else {
        // The first child becomes the parent; it keeps its first, low, high, sum and count and
        // takes the parent's index.
        up = cell;
        up->index = parent;
    }
}

ColumnPlacer::ColumnPlacer(PlotTime from, PlotTime to, int columns, int level)
    : from_(from), to_(to), columnCount_(columns), level_(level) {}

void ColumnPlacer::add(const TimeCell& cell) {
    // A cell begun before from is clamped so it lands in the first column.
    const PlotTime start = std::max(CellStart(cell.index, level_), from_);
    const int x = ColumnOf(start, from_, to_, columnCount_);
    // Cells arrive in time order, so a cell can only share a column with the last one placed.
    if (!columns_.empty() && columns_.back().x == x) {
        Append(columns_.back(), cell);
        return;
    }
    columns_.push_back({x, cell.first, cell.last, cell.low, cell.high, cell.sum, cell.count});
}

}  // namespace kestrova
