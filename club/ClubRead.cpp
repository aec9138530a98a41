// Reading the club: its passes joined from every station's receptions.

#include <algorithm>
#include <map>
#include <optional>

#include "archive/ReceptionJoin.h"
#include "club/Club.h"
#include "club/ListingCache.h"
#include "club/PgCalls.h"

namespace kestrova::club {

namespace {

constexpr const char* kJoins = "SELECT joined, into_pass, shift FROM kestrova.pass_join";
// Binary results: the groups come as their bytes, not as twice as many hexadecimal digits.
constexpr const char* kReceptions =
    "SELECT id, pass_id, first_group, station, received, file_name, content_hash, "
    "length(groups) / 60 FROM kestrova.reception ORDER BY id";
constexpr const char* kReceptionsWithGroups =
    "SELECT id, pass_id, first_group, station, received, file_name, content_hash, "
    "length(groups) / 60, groups FROM kestrova.reception ORDER BY id";
// A listing is read in one snapshot, which a later listing asks the club's changes about.
constexpr const char* kBeginListing = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
// The club's number; its identity (ListingMark); and the snapshot of the transaction, which
// its first statement takes.
constexpr const char* kState =
    "SELECT c.id::text, c.id::text || ' ' || d.oid::text || ' ' || "
    "'kestrova.club_change'::regclass::oid::text || ' ' || "
    "extract(epoch FROM pg_postmaster_start_time())::text, pg_current_snapshot()::text "
    "FROM kestrova.club c, pg_database d WHERE d.datname = current_database()";
// Whether a transaction that the snapshot $1 did not see changed the club: one committed
// after it was taken, or running then. Those older than its xmin had ended before.
constexpr const char* kChangedSince =
    "SELECT EXISTS (SELECT FROM kestrova.club_change "
    "WHERE xact >= pg_snapshot_xmin($1::pg_snapshot) "
    "AND NOT pg_visible_in_snapshot(xact, $1::pg_snapshot))";
constexpr const char* kGroupsOf =
    "SELECT id, content_hash, groups FROM kestrova.reception WHERE id = ANY($1)";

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

// The groups of a pass from its receptions' (JoinReceptions), where every reception
// holds its own.
void joinGroups(ClubPass& pass) {
    std::vector<archive::PlacedReception> placed;
    for (const ClubReception& reception : pass.receptions) {
        placed.push_back({reception.groups, reception.firstGroup});
    }
    archive::JoinedPass joined = archive::JoinReceptions(placed);
    pass.groups = std::move(joined.groups);
    pass.conflictGroups = std::move(joined.conflictGroups);
}

// The passes of the rows of kReceptions (with kReceptionsWithGroups, their groups too),
// placed through joins, oldest first.
std::vector<ClubPass> passesOf(const PgResult& joins, const PgResult& receptions,
                               ClubGroups groups) {
    std::map<std::int64_t, Placing> joinOf;
    for (int row = 0; row < joins.rows(); ++row) {
        joinOf[joins.number(row, 0)] = {joins.number(row, 1),
                                        static_cast<int>(joins.number(row, 2))};
    }
    const bool withGroups = groups == ClubGroups::Read;
    std::map<std::int64_t, ClubPass> byRoot;
    for (int row = 0; row < receptions.rows(); ++row) {
        const Placing root = rootOf(receptions.number(row, 1), joinOf);
        ClubPass& pass = byRoot[root.into];
        pass.id = root.into;
        ClubReception reception;
        reception.id = receptions.number(row, 0);
        reception.firstGroup = static_cast<int>(receptions.number(row, 2)) + root.shift;
        reception.station = receptions.text(row, 3);
        reception.time = receptions.number(row, 4);
        reception.fileName = receptions.text(row, 5);
        reception.contentHash = receptions.bytes(row, 6);
        reception.groupCount = static_cast<int>(receptions.number(row, 7));
        if (withGroups) reception.groups = receptions.bytes(row, 8);
        pass.receptions.push_back(std::move(reception));
    }
    std::vector<ClubPass> passes;
    passes.reserve(byRoot.size());
    for (auto& [root, pass] : byRoot) {
        // Receptions placed by AlignReceptions cover one span: the pass's groups.
        int start = pass.receptions.front().firstGroup;
        int end = start;
        pass.time = pass.receptions.front().time;
        for (const ClubReception& reception : pass.receptions) {
            start = std::min(start, reception.firstGroup);
            end = std::max(end, reception.firstGroup + reception.groupCount);
            pass.time = std::min(pass.time, reception.time);
        }
        for (ClubReception& reception : pass.receptions) reception.firstGroup -= start;
        pass.groupCount = end - start;
        if (withGroups) joinGroups(pass);
        passes.push_back(std::move(pass));
    }
    std::sort(passes.begin(), passes.end(), [](const ClubPass& a, const ClubPass& b) {
        return a.time != b.time ? a.time < b.time : a.id < b.id;
    });
    return passes;
}

}  // namespace

ClubOutcome Club::readPasses(std::vector<ClubPass>& passes, ClubGroups groups) {
    passes.clear();
    const PgResult begun = connection_->run(kBeginListing);
    if (!begun.ok()) return failure("to be read", begun.sqlState(), begun.message());
    return listInTransaction(passes, groups);
}

ClubOutcome Club::listPasses(std::vector<ClubPass>& passes, const ListingCache& cache,
                             Listed& listed) {
    passes.clear();
    listed = Listed::FromClub;
    const PgResult begun = connection_->run(kBeginListing);
    if (!begun.ok()) return failure("to be read", begun.sqlState(), begun.message());
    const PgResult state = connection_->run(kState, {});
    if (!state.ok()) {
        connection_->run("ROLLBACK");
        // 3F000, 42P01: no such schema or table; a club of an older schema keeps no changes.
        if (state.sqlState() == "3F000" || state.sqlState() == "42P01") {
            return readPasses(passes, ClubGroups::Left);
        }
        return failure("to be read", state.sqlState(), state.message());
    }
    // A club whose number a keeper removed by hand is listed, not kept.
    std::optional<ListingMark> mark;
    if (state.rows() == 1) {
        mark = ListingMark{std::string(state.text(0, 0)), std::string(state.text(0, 1)),
                           std::string(state.text(0, 2))};
    }
    std::string keptSnapshot;
    std::vector<ClubPass> kept;
    if (mark && cache.find(*mark, keptSnapshot, kept)) {
        const PgResult changed = connection_->run(kChangedSince, {PgParam::Text(keptSnapshot)});
        if (!changed.ok()) {
            connection_->run("ROLLBACK");
            if (connection_->broken()) {
                return failure("to be read", changed.sqlState(), changed.message());
            }
            // A snapshot the server does not take (a damaged file): the club is listed in a
            // snapshot of its own, later than the mark's, which can only make the next
            // reading list it again.
            const ClubOutcome outcome = readPasses(passes, ClubGroups::Left);
            if (outcome.ok()) cache.keep(*mark, passes);
            return outcome;
        }
        if (changed.text(0, 0) == "f") {
            connection_->run("COMMIT");
            passes = std::move(kept);
            listed = Listed::FromCache;
            return {};
        }
    }
    const ClubOutcome outcome = listInTransaction(passes, ClubGroups::Left);
    if (outcome.ok() && mark) cache.keep(*mark, passes);
    return outcome;
}

ClubOutcome Club::listInTransaction(std::vector<ClubPass>& passes, ClubGroups groups) {
    const PgResult joins = connection_->run(kJoins, {}, PgResults::Binary);
    const PgResult receptions =
        joins.ok()
            ? connection_->run(groups == ClubGroups::Read ? kReceptionsWithGroups : kReceptions, {},
                               PgResults::Binary)
            : PgResult(nullptr);
    connection_->run("COMMIT");
    if (!joins.ok()) return failure("to be read", joins.sqlState(), joins.message());
    if (!receptions.ok()) {
        return failure("to be read", receptions.sqlState(), receptions.message());
    }
    passes = passesOf(joins, receptions, groups);
    return {};
}

ClubOutcome Club::readGroups(const std::vector<ClubPass*>& passes) {
    std::vector<std::int64_t> ids;
    for (const ClubPass* pass : passes) {
        for (const ClubReception& reception : pass->receptions) ids.push_back(reception.id);
    }
    const PgResult read =
        connection_->run(kGroupsOf, {PgParam::NumberArray(ids)}, PgResults::Binary);
    if (!read.ok()) return failure("to be read", read.sqlState(), read.message());
    std::map<std::int64_t, int> rowOf;
    for (int row = 0; row < read.rows(); ++row) rowOf[read.number(row, 0)] = row;
    for (ClubPass* pass : passes) {
        bool whole = true;
        for (ClubReception& reception : pass->receptions) {
            const auto found = rowOf.find(reception.id);
            whole = whole && found != rowOf.end() &&
                    read.bytes(found->second, 1) == reception.contentHash;
            if (whole) reception.groups = read.bytes(found->second, 2);
        }
        if (whole) {
            joinGroups(*pass);
        } else {
            for (ClubReception& reception : pass->receptions) reception.groups.clear();
        }
    }
    return {};
}

}  // namespace kestrova::club
