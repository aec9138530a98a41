/*
 * Tests CellMerger, which gathers timed values into cells of one level, and the helpers that
 * choose a level and map times to cells. One test chains two mergers so that values pass through a
 * finer level first; the resulting cells must match a direct merge field for field. The other test
 * checks CellLevel, CellIndex and CellStart on fixed numbers.
 */
#include "graphs/TimeCells.h"

#include <gtest/gtest.h>

#include <tuple>

namespace kestrova {
namespace {

using CellNumbers =
    std::vector<std::tuple<std::int64_t, double, double, double, double, double, std::size_t>>;

// The cells of toLevel that values make, through the cells of viaLevel on the way.
CellNumbers CellsOf(const std::vector<TimeValue>& values, int viaLevel, int toLevel) {
    CellNumbers numbers;
    CellMerger coarse(viaLevel, toLevel, [&numbers](const TimeCell& c) {
        numbers.emplace_back(c.index, c.first, c.last, c.low, c.high, c.sum, c.count);
    });
    // The fine merger feeds each finished cell into the coarse one. fine must therefore finish
    // before coarse, or its last cell never reaches the coarse merger.
    CellMerger fine(0, viaLevel, [&coarse](const TimeCell& cell) { coarse.add(cell); });
    for (const TimeValue& value : values) fine.add(value.time, value.value);
    fine.finish();
    coarse.finish();
    return numbers;
}

TEST(TimeCells, ACellHoldsTheSameNumbersHoweverItIsReached) {
    // Tenths, whose sums come out to other last bits in another order, at uneven times, some
    // several to a second.
    std::vector<TimeValue> values;
    for (int i = 0; i < 2000; ++i) {
        values.push_back({1000 + (i * i) % 997 + i * 40, 0.1 * (i % 13) + 11.7});
        // Every fifth value adds a second value, 0.3, at the same time.
        if (i % 5 == 0) values.push_back({values.back().time, 0.3});
    }
    for (const int level : {0, 4, 11}) {
        const CellNumbers direct = CellsOf(values, level, level);
        for (int via = 0; via <= level; ++via) {
            SCOPED_TRACE(std::to_string(level) + " via " + std::to_string(via));
            EXPECT_EQ(CellsOf(values, via, level), direct);
        }
    }
}

TEST(TimeCells, AreAQuarterOfAColumnsTimeAtTheMost) {
    const struct {
        PlotTime from, to;
        int columns;
        int level;
    } cases[] = {
        {0, 9, 5, 0},    {0, 999, 10, 4},     {0, 1023, 8, 5},        {0, 1022, 8, 4},
        {100, 99, 8, 0}, {0, 999999, 800, 8}, {-500, 1000000, 1, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // A cell is at most a quarter of a column's time, in powers of two. From 0 to 999 over 10
        // columns gives 100 a column and a quarter of 25, so the level is 4 (16 fits, 32 does
        // not).
        EXPECT_EQ(CellLevel(c.from, c.to, c.columns), c.level);
    }
    // The index divides by 2 to the level, rounded down even for negative times: -9/8 gives -2.
    // CellStart reverses this: -2*8 = -16.
    EXPECT_EQ(CellIndex(-1, 3), -1);
    EXPECT_EQ(CellIndex(-8, 3), -1);
    EXPECT_EQ(CellIndex(-9, 3), -2);
    EXPECT_EQ(CellIndex(15, 3), 1);
    EXPECT_EQ(CellStart(-2, 3), -16);
}

}  // namespace
}  // namespace kestrova
