#pragma once

// One channel's history against another's: the groups that hold a value of both.

#include <cstdint>
#include <vector>

#include "archive/Archive.h"

namespace kestrova::archive {

struct HistoryPair {
    UnixSeconds time = 0;
    std::int64_t passId = 0;
    int group = 0;  // 1-based
    double x = 0;
    double y = 0;
};

// y's and x's points (each sorted by time, pass and group, as Archive::history gives them)
// joined by pass and group, in that order; a group that lacks either value is left out.
[[nodiscard]] std::vector<HistoryPair> PairByGroup(const std::vector<HistoryPoint>& y,
                                                   const std::vector<HistoryPoint>& x);

}  // namespace kestrova::archive
