/*
 * Checks PairByGroup, which joins a list of y points and a list of x points on their time, pass
 * and group, and gives one pair for each group found in both lists. Each case lists the y points
 * first, then the x points, then the pairs expected in order. A group that appears in only one
 * list gives no pair, so either list being empty gives nothing.
 */
#include "archive/HistoryPairs.h"

#include <gtest/gtest.h>

#include <tuple>

namespace kestrova::archive {
namespace {

// Compared as (time, pass, group, x, y).
using Row = std::tuple<UnixSeconds, std::int64_t, int, double, double>;

// Turns the pairs into tuples so that EXPECT_EQ can compare whole vectors and print a mismatch
// field by field; note that x comes before y here, the reverse of PairByGroup's arguments.
std::vector<Row> rowsOf(const std::vector<HistoryPair>& pairs) {
    std::vector<Row> rows;
    for (const HistoryPair& p : pairs) rows.emplace_back(p.time, p.passId, p.group, p.x, p.y);
    return rows;
}

TEST(PairByGroup, JoinsTheGroupsThatHoldBothValues) {
    struct Case {
        const char* name;
        std::vector<HistoryPoint> y, x;
        std::vector<Row> expected;
    };
    // The points are written as (time, pass, group, value). In each case the pairs come out in the
    // order of the groups they share, and a group missing from either side is simply dropped.
    const Case cases[] = {
        {"every group both",
         {{100, 1, 1, 10}, {100, 1, 2, 11}},
         {{100, 1, 1, -1}, {100, 1, 2, -2}},
         {{100, 1, 1, -1, 10}, {100, 1, 2, -2, 11}}},
        // A sun angle without sun: x lacks groups 1 and 3 of pass 1.
        {"gaps in x",
         {{100, 1, 1, 10}, {100, 1, 2, 11}, {100, 1, 3, 12}, {200, 2, 1, 13}},
         {{100, 1, 2, 50}, {200, 2, 1, 60}},
         {{100, 1, 2, 50, 11}, {200, 2, 1, 60, 13}}},
        {"gaps in y",
         {{200, 2, 1, 13}},
         {{100, 1, 1, 5}, {200, 2, 1, 6}, {300, 3, 1, 7}},
         {{200, 2, 1, 6, 13}}},
        // Two passes at one second, told apart by their ids.
        {"passes at one time",
         {{100, 1, 1, 10}, {100, 2, 1, 20}},
         {{100, 2, 1, 200}},
         {{100, 2, 1, 200, 20}}},
        {"no common group", {{100, 1, 1, 10}}, {{100, 1, 2, 5}}, {}},
        {"empty y", {}, {{100, 1, 1, 5}}, {}},
        {"empty x", {{100, 1, 1, 5}}, {}, {}},
    };
    // y is passed before x, so the expected rows show x's value fourth and y's fifth: for example
    // (100, 1, 2, 50, 11).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowsOf(PairByGroup(c.y, c.x)), c.expected);
    }
}

}  // namespace
}  // namespace kestrova::archive
