#pragma once

// The values of a history summed into cells of time on their way to the plot's pixel
// columns. A cell of level L is the 2^L seconds from index * 2^L (seconds since 1970 UTC);
// it holds the two cells of level L - 1 it covers, combined in their order, and a cell of
// level 0 holds its second's values in their order. However the values of a span reach a
// cell, from the values themselves or from cells of a finer level kept from an earlier
// drawing, the cell holds the very same numbers, its sum to the last bit: a plot drawn
// from kept cells is the plot drawn from the values.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "graphs/HistoryPlot.h"

namespace kestrova {

struct TimeCell {
    std::int64_t index = 0;
    double first = 0, last = 0, low = 0, high = 0;
    double sum = 0;
    std::size_t count = 0;
};

// The cell of level that time t falls in, and the first second of a cell.
[[nodiscard]] std::int64_t CellIndex(PlotTime t, int level);
[[nodiscard]] PlotTime CellStart(std::int64_t index, int level);

// The level of the cells a plot of `columns` pixel columns over [from, to] is made of: the
// coarsest whose cells span no more than a quarter of a column's time, level 0 (a second)
// at the least. A cell goes whole into the column its first second falls in, so a value
// is drawn at most a quarter of a column left of its own time.
[[nodiscard]] int CellLevel(PlotTime from, PlotTime to, int columns);

// Combines cells of one level, or values, into the cells of a coarser level.
class CellMerger {
public:
    using Sink = std::function<void(const TimeCell& cell)>;
    // Cells of fromLevel (or values, with fromLevel 0) come in by add, in the order of
    // time; the cells of toLevel they make go to sink, in the order of time.
    CellMerger(int fromLevel, int toLevel, Sink sink);
    void add(PlotTime t, double value);
    void add(const TimeCell& cell);
    // Hands the cells still being filled to the sink.
    void finish();

private:
    // A cell of level that nothing more goes into.
    void complete(int level, const TimeCell& cell);

    int fromLevel_;
    int toLevel_;
    Sink sink_;
    // Per level from fromLevel_ to toLevel_, the cell being filled.
    std::vector<std::optional<TimeCell>> filling_;
};

// Cells of level in the order of time, each whole into the pixel column (of `columns` over
// [from, to]) its first second falls in, a cell begun before from into the first: the
// columns of the values the cells hold.
class ColumnPlacer {
public:
    ColumnPlacer(PlotTime from, PlotTime to, int columns, int level);
    void add(const TimeCell& cell);
    [[nodiscard]] std::vector<PlotColumn> take() { return std::move(columns_); }

private:
    PlotTime from_, to_;
    int columnCount_;
    int level_;
    std::vector<PlotColumn> columns_;
};

}  // namespace kestrova
