#include "archive/HistoryPairs.h"

#include <tuple>

namespace kestrova::archive {

namespace {

auto orderOf(const HistoryPoint& point) {
    return std::tie(point.time, point.passId, point.group);
}

}  // namespace

std::vector<HistoryPair> PairByGroup(const std::vector<HistoryPoint>& y,
                                     const std::vector<HistoryPoint>& x) {
    std::vector<HistoryPair> pairs;
    auto yi = y.begin();
    auto xi = x.begin();
    // Both run in one order, so one pass over each finds every match.
    while (yi != y.end() && xi != x.end()) {
        if (orderOf(*yi) < orderOf(*xi)) {
            ++yi;
        } else if (orderOf(*xi) < orderOf(*yi)) {
            ++xi;
        } else {
            pairs.push_back({yi->time, yi->passId, yi->group, xi->value, yi->value});
            ++yi;
            ++xi;
        }
    }
    return pairs;
}

}  // namespace kestrova::archive
