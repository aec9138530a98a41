// Reading the club: its passes joined from every station's receptions.

#include <algorithm>
#include <map>

#include "archive/ReceptionJoin.h"
#include "club/Club.h"
#include "club/PgCalls.h"

namespace kestrova::club {

namespace {

constexpr const char* kJoins = "SELECT joined, into_pass, shift FROM kestrova.pass_join";
constexpr const char* kReceptions =
    "SELECT pass_id, first_group, station, received, file_name, groups "
    "FROM kestrova.reception ORDER BY id";

struct Placing {
    std::int64_t into = 0;
    int shift = 0;
};

// The root pass a pass was joined into, through any number of joins, and where the
// pass's group 0 lies there.
Placing rootOf(std::int64_t pass, const std::map<std::int64_t, Placing>& joins) {
    Placing placing{pass, 0};
    // Joins form a forest: every pass is joined at most once, into an older or newer one,
    // and never into itself; the bound only guards against a keeper's hand-made cycle.
    for (std::size_t steps = 0; steps <= joins.size(); ++steps) {
        const auto join = joins.find(placing.into);
        if (join == joins.end()) break;
        placing = {join->second.into, placing.shift + join->second.shift};
    }
    return placing;
}

}  // namespace

ClubOutcome Club::readPasses(std::vector<ClubPass>& passes) {
    passes.clear();
    const PgResult begun = connection_->run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    if (!begun.ok()) return failure("to be read", begun.sqlState(), begun.message());
    const PgResult joins = connection_->run(kJoins, {});
    const PgResult receptions = joins.ok() ? connection_->run(kReceptions, {}) : PgResult(nullptr);
    connection_->run("COMMIT");
    if (!joins.ok()) return failure("to be read", joins.sqlState(), joins.message());
    if (!receptions.ok()) {
        return failure("to be read", receptions.sqlState(), receptions.message());
    }

    std::map<std::int64_t, Placing> joinOf;
    for (int row = 0; row < joins.rows(); ++row) {
        joinOf[joins.number(row, 0)] = {joins.number(row, 1),
                                        static_cast<int>(joins.number(row, 2))};
    }
    std::map<std::int64_t, ClubPass> byRoot;
    for (int row = 0; row < receptions.rows(); ++row) {
        const Placing root = rootOf(receptions.number(row, 0), joinOf);
        ClubPass& pass = byRoot[root.into];
        pass.id = root.into;
        pass.receptions.push_back({std::string(receptions.text(row, 2)), receptions.number(row, 3),
                                   std::string(receptions.text(row, 4)), receptions.bytes(row, 5),
                                   static_cast<int>(receptions.number(row, 1)) + root.shift});
    }
    for (auto& [root, pass] : byRoot) {
        std::vector<archive::PlacedReception> placed;
        pass.time = pass.receptions.front().time;
        for (const ClubReception& reception : pass.receptions) {
            placed.push_back({reception.groups, reception.firstGroup});
            pass.time = std::min(pass.time, reception.time);
        }
        archive::JoinedPass joined = archive::JoinReceptions(placed);
        for (ClubReception& reception : pass.receptions) reception.firstGroup -= joined.firstGroup;
        pass.groups = std::move(joined.groups);
        pass.conflictGroups = std::move(joined.conflictGroups);
        passes.push_back(std::move(pass));
    }
    std::sort(passes.begin(), passes.end(), [](const ClubPass& a, const ClubPass& b) {
        return a.time != b.time ? a.time < b.time : a.id < b.id;
    });
    return {};
}

}  // namespace kestrova::club
