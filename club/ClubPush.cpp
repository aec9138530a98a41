// Sending a station's receptions to the club, each joined to the pass it belongs to.
//
// A transaction takes a batch of receptions in a few statements, whatever its size: which
// of them the club holds already, then every pass sharing a group with any of them (with
// the passes joined to those), then the new rows in one statement. Between the two, the
// passes are joined here, in memory, one reception after another, just as the club would
// join them one at a time.

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "archive/Archive.h"
#include "archive/ReceptionJoin.h"
#include "club/Club.h"
#include "club/PgCalls.h"

namespace kestrova::club {

namespace {

using archive::kBytesPerGroup;

constexpr std::size_t kMostGroups = 20;
// Receptions a transaction sends at most; fewer after a serialization failure.
constexpr std::size_t kBatch = 100;

// Which of the receptions $1 (an array) the station $2 (this login) has sent: their
// places, from 1. One look into the index for each (OFFSET 0 keeps the planner from
// reading the whole table instead, as it would for a club it has no figures of yet).
constexpr const char* kAlreadySent =
    "SELECT c.place FROM unnest($1::bytea[]) WITH ORDINALITY AS c (groups, place), "
    "LATERAL (SELECT FROM kestrova.reception r WHERE r.station = $2::text "
    "AND r.content_hash = sha256(c.groups) OFFSET 0) AS r";

// The receptions of every pass holding any of the groups $1 (an array), found through the
// index of groups, and of every pass joined with those, each placed in its root pass (the
// pass the others were joined into): root, reception, its first group there, its groups.
constexpr const char* kReceptionsSharingGroups = R"sql(
WITH RECURSIVE
hit (pass_id) AS (
    SELECT DISTINCT r.pass_id FROM unnest($1::bytea[]) AS w (group_bytes),
    -- One look into the index for each group, as above.
    LATERAL (SELECT g.reception_id FROM kestrova.reception_group g
             WHERE g.group_bytes = w.group_bytes OFFSET 0) AS g
    JOIN kestrova.reception r ON r.id = g.reception_id),
up (pass_id) AS (
    SELECT pass_id FROM hit
    UNION
    SELECT j.into_pass FROM up JOIN kestrova.pass_join j ON j.joined = up.pass_id),
roots AS (
    SELECT pass_id FROM up
    WHERE NOT EXISTS (SELECT FROM kestrova.pass_join j WHERE j.joined = up.pass_id)),
down (pass_id, root, shift) AS (
    SELECT pass_id, pass_id, 0 FROM roots
    UNION
    SELECT j.joined, down.root, down.shift + j.shift
    FROM down JOIN kestrova.pass_join j ON j.into_pass = down.pass_id)
SELECT down.root, r.id, r.first_group + down.shift, r.groups
FROM down, LATERAL (SELECT r.id, r.first_group, r.groups FROM kestrova.reception r
                    WHERE r.pass_id = down.pass_id OFFSET 0) AS r
ORDER BY down.root, r.id
)sql";

// Ids for $1 new passes and $2 new receptions, ascending.
constexpr const char* kNewIds =
    "SELECT ARRAY(SELECT nextval('kestrova.pass_id_seq') FROM generate_series(1, $1::int)), "
    "ARRAY(SELECT nextval('kestrova.reception_id_seq') FROM generate_series(1, $2::int))";

// The new passes $1, the joins ($2 joined into $3 at $4) and the receptions (id $5 in pass
// $6 from group $7, received $8, file $9, groups $10), all arrays; the club indexes their
// groups itself. Returns one row per reception taken, none for one this station sent
// before.
constexpr const char* kAddRows = R"sql(
WITH new_pass AS (
    INSERT INTO kestrova.pass (id) SELECT unnest($1::bigint[])),
new_join AS (
    INSERT INTO kestrova.pass_join (joined, into_pass, shift)
    SELECT * FROM unnest($2::bigint[], $3::bigint[], $4::bigint[]))
INSERT INTO kestrova.reception (id, pass_id, first_group, received, file_name, groups)
SELECT * FROM unnest($5::bigint[], $6::bigint[], $7::bigint[], $8::bigint[], $9::text[],
                     $10::bytea[])
ON CONFLICT DO NOTHING RETURNING id
)sql";

// A failed statement: its SQLSTATE and reason.
struct StatementFailure {
    std::string sqlState;
    std::string reason;
};

bool retriable(const StatementFailure& failure) {
    // 40001: serialization failure; 40P01: deadlock detected.
    return failure.sqlState == "40001" || failure.sqlState == "40P01";
}

StatementFailure failureOf(const PgResult& result) {
    return {result.sqlState(), result.message()};
}

std::vector<std::string_view> groupsOf(std::string_view groups) {
    std::vector<std::string_view> each;
    for (std::size_t at = 0; at < groups.size(); at += kBytesPerGroup) {
        each.push_back(groups.substr(at, kBytesPerGroup));
    }
    return each;
}

// The club's passes that a batch touches, as the club would hold them after each of the
// batch's receptions in turn, and the rows that make it so. Ids of the passes and
// receptions the batch makes are provisional, above every id the club gave, in the order
// made, until the club gives real ones (newIdsFrom).
class BatchJoin {
public:
    // A reception already at the club, in its root pass.
    void addKnown(std::int64_t root, std::int64_t id, int firstGroup, std::string groups) {
        keep(root, {id, firstGroup, std::move(groups)});
    }

    // Joins a new reception to the passes it shares groups with, or begins a pass with it.
    // Returns whether it joined a pass there was.
    bool addNew(const Reception& reception) {
        // Each root pass sharing a group, oldest first, and where the reception lies in it.
        std::set<std::int64_t> candidates;
        for (const std::string_view group : groupsOf(reception.groups)) {
            const auto found = rootsOfGroup_.find(group);
            if (found == rootsOfGroup_.end()) continue;
            for (const std::int64_t root : found->second) candidates.insert(rootOf(root));
        }
        struct Match {
            std::int64_t root;
            int place;
        };
        std::vector<Match> matches;
        for (const std::int64_t root : candidates) {
            std::vector<archive::PlacedReception> placed;
            for (const Member& member : passes_[root])
                placed.push_back({member.groups, member.first});
            const archive::JoinedPass pass = archive::JoinReceptions(placed);
            const archive::ReceptionAlignment alignment =
                archive::AlignReceptions(pass.groups, reception.groups);
            if (alignment.overlap != archive::ReceptionOverlap::Disjoint) {
                matches.push_back({root, pass.firstGroup + alignment.shift});
            }
        }

        const std::int64_t id = kProvisional + static_cast<std::int64_t>(receptions_.size());
        const std::int64_t target = matches.empty()
                                        ? kProvisional + static_cast<std::int64_t>(newPasses_++)
                                        : matches.front().root;
        const int place = matches.empty() ? 0 : matches.front().place;
        receptions_.push_back({id, target, place, &reception});
        keep(target, {id, place, reception.groups});
        for (std::size_t i = 1; i < matches.size(); ++i) {
            // The reception lies at place in the target and at matches[i].place in the other
            // pass, whose group 0 so lies at the difference.
            const int shift = place - matches[i].place;
            joins_.push_back({matches[i].root, target, shift});
            std::vector<Member>& into = passes_[target];
            for (Member& member : passes_[matches[i].root]) {
                member.first += shift;
                into.push_back(std::move(member));
            }
            std::sort(into.begin(), into.end(),
                      [](const Member& a, const Member& b) { return a.id < b.id; });
            passes_.erase(matches[i].root);
            joinedInto_[matches[i].root] = target;
        }
        return !matches.empty();
    }

    std::size_t newPasses() const { return newPasses_; }
    std::size_t newReceptions() const { return receptions_.size(); }

    // The statement's values for the rows, with the provisional ids replaced by the
    // club's: passIds and receptionIds ascending, as many as newPasses and newReceptions.
    std::vector<PgParam> rows(const std::vector<std::int64_t>& passIds,
                              const std::vector<std::int64_t>& receptionIds) const {
        const auto real = [&](std::int64_t id) {
            return id < kProvisional ? id : passIds[static_cast<std::size_t>(id - kProvisional)];
        };
        std::vector<std::int64_t> joined, into, shifts;
        for (const Join& join : joins_) {
            joined.push_back(real(join.joined));
            into.push_back(real(join.into));
            shifts.push_back(join.shift);
        }
        std::vector<std::int64_t> ids, passes, firsts, times;
        std::vector<std::string> files;
        std::vector<std::string_view> groups;
        for (std::size_t i = 0; i < receptions_.size(); ++i) {
            ids.push_back(receptionIds[i]);
            passes.push_back(real(receptions_[i].pass));
            firsts.push_back(receptions_[i].firstGroup);
            times.push_back(receptions_[i].reception->time);
            files.push_back(receptions_[i].reception->fileName);
            groups.push_back(receptions_[i].reception->groups);
        }
        return {PgParam::NumberArray(passIds), PgParam::NumberArray(joined),
                PgParam::NumberArray(into),    PgParam::NumberArray(shifts),
                PgParam::NumberArray(ids),     PgParam::NumberArray(passes),
                PgParam::NumberArray(firsts),  PgParam::NumberArray(times),
                PgParam::TextArray(files),     PgParam::BytesArray(groups)};
    }

private:
    static constexpr std::int64_t kProvisional = std::int64_t{1} << 62;

    // A reception placed in its root pass: its groups from the root's group first on.
    struct Member {
        std::int64_t id;
        int first;
        std::string groups;
    };
    struct Join {
        std::int64_t joined;
        std::int64_t into;
        int shift;
    };
    // A new reception's row: the pass it goes into and its first group there.
    struct NewRow {
        std::int64_t id;
        std::int64_t pass;
        int firstGroup;
        const Reception* reception;
    };

    void keep(std::int64_t root, Member member) {
        for (const std::string_view group : groupsOf(member.groups)) {
            rootsOfGroup_[std::string(group)].insert(root);
        }
        passes_[root].push_back(std::move(member));
    }

    // The pass a pass was joined into, through any number of joins in this batch.
    std::int64_t rootOf(std::int64_t pass) const {
        for (auto joined = joinedInto_.find(pass); joined != joinedInto_.end();
             joined = joinedInto_.find(pass)) {
            pass = joined->second;
        }
        return pass;
    }

    // Root passes with their receptions by id, which orders their readings.
    std::map<std::int64_t, std::vector<Member>> passes_;
    std::map<std::string, std::set<std::int64_t>, std::less<>> rootsOfGroup_;
    std::map<std::int64_t, std::int64_t> joinedInto_;
    std::vector<NewRow> receptions_;
    std::vector<Join> joins_;
    std::size_t newPasses_ = 0;
};

// Sends receptions [from, to) in one serializable transaction; counts only what it
// committed.
std::optional<StatementFailure> sendBatch(PgConnection& connection, const std::string& station,
                                          const std::vector<Reception>& receptions,
                                          std::size_t from, std::size_t to, PushCounts& counts) {
    const auto fail = [&connection](StatementFailure failure) {
        connection.run("ROLLBACK");
        return failure;
    };
    const PgResult begun = connection.run("BEGIN ISOLATION LEVEL SERIALIZABLE");
    if (!begun.ok()) return failureOf(begun);
    std::vector<std::string_view> contents;
    for (std::size_t i = from; i < to; ++i) contents.push_back(receptions[i].groups);
    const PgResult sent = connection.runPrepared(
        kAlreadySent, {PgParam::BytesArray(contents), PgParam::Text(station)});
    if (!sent.ok()) return fail(failureOf(sent));
    std::set<std::size_t> already;
    for (int row = 0; row < sent.rows(); ++row) {
        already.insert(from + static_cast<std::size_t>(sent.number(row, 0)) - 1);
    }
    // A content twice in the batch goes once.
    std::set<std::string_view> sending;
    std::vector<const Reception*> toSend;
    for (std::size_t i = from; i < to; ++i) {
        if (already.count(i) == 0 && sending.insert(receptions[i].groups).second) {
            toSend.push_back(&receptions[i]);
        }
    }
    PushCounts batch;
    batch.alreadyThere = (to - from) - toSend.size();
    if (!toSend.empty()) {
        std::set<std::string_view> groups;
        for (const Reception* reception : toSend) {
            for (const std::string_view group : groupsOf(reception->groups)) groups.insert(group);
        }
        const PgResult sharing = connection.runPrepared(
            kReceptionsSharingGroups,
            {PgParam::BytesArray(std::vector<std::string_view>(groups.begin(), groups.end()))});
        if (!sharing.ok()) return fail(failureOf(sharing));
        BatchJoin join;
        for (int row = 0; row < sharing.rows(); ++row) {
            join.addKnown(sharing.number(row, 0), sharing.number(row, 1),
                          static_cast<int>(sharing.number(row, 2)), sharing.bytes(row, 3));
        }
        for (const Reception* reception : toSend) {
            ++(join.addNew(*reception) ? batch.joined : batch.newPasses);
        }

        const PgResult ids = connection.runPrepared(
            kNewIds, {PgParam::Number(static_cast<std::int64_t>(join.newPasses())),
                      PgParam::Number(static_cast<std::int64_t>(join.newReceptions()))});
        if (!ids.ok()) return fail(failureOf(ids));
        const auto numbers = [&ids](int column) {
            std::vector<std::int64_t> values;
            const std::string_view text = ids.text(0, column);  // {1,2,3}
            for (std::size_t at = 1; at + 1 < text.size();) {
                const std::size_t end = std::min(text.find(',', at), text.size() - 1);
                values.push_back(std::stoll(std::string(text.substr(at, end - at))));
                at = end + 1;
            }
            std::sort(values.begin(), values.end());
            return values;
        };
        const PgResult added = connection.runPrepared(kAddRows, join.rows(numbers(0), numbers(1)));
        if (!added.ok()) return fail(failureOf(added));
        if (static_cast<std::size_t>(added.rows()) != toSend.size()) {
            // Another push of this station sent some of them at the same time: what was
            // joined here no longer holds, so the batch is tried again.
            return fail({"40001", "receptions sent twice at once"});
        }
    }
    // A COMMIT that fails ends the transaction itself.
    const PgResult committed = connection.run("COMMIT");
    if (!committed.ok()) return failureOf(committed);
    counts.newPasses += batch.newPasses;
    counts.joined += batch.joined;
    counts.alreadyThere += batch.alreadyThere;
    return std::nullopt;
}

// Removes the station $1's receptions of the contents $2 (an array); their ids.
constexpr const char* kWithdraw =
    "DELETE FROM kestrova.reception WHERE station = $1::text AND content_hash IN "
    "(SELECT sha256(c) FROM unnest($2::bytea[]) AS c) RETURNING id";

}  // namespace

ClubOutcome Club::withdraw(const std::vector<std::string>& contents, PushCounts& counts) {
    if (contents.empty()) return {};
    const PgResult removed = connection_->run(
        kWithdraw, {PgParam::Text(station_), PgParam::BytesArray(std::vector<std::string_view>(
                                                 contents.begin(), contents.end()))});
    if (!removed.ok()) {
        return failure("to take back earlier readings of \"" + station_ + "\"", removed.sqlState(),
                       removed.message());
    }
    counts.withdrawn += static_cast<std::size_t>(removed.rows());
    return {};
}

ClubOutcome Club::push(const std::vector<Reception>& receptions, PushCounts& counts,
                       const PushProgress& progress) {
    for (const Reception& reception : receptions) {
        const std::size_t size = reception.groups.size();
        if (size == 0 || size % kBytesPerGroup != 0 || size > kMostGroups * kBytesPerGroup) {
            return {ClubStatus::Failed, "the reception \"" + reception.fileName +
                                            "\" is not 1 to 20 whole groups; nothing was sent"};
        }
    }
    std::mt19937 jitter(std::random_device{}());
    std::size_t batch = kBatch;
    int failuresInARow = 0;
    for (std::size_t done = 0; done < receptions.size();) {
        if (stop_ != nullptr && stop_->stopped()) return stoppedOutcome();
        const std::size_t to = std::min(receptions.size(), done + batch);
        const std::optional<StatementFailure> failure =
            sendBatch(*connection_, station_, receptions, done, to, counts);
        if (!failure) {
            done = to;
            failuresInARow = 0;
            batch = std::min(kBatch, batch * 2);
            if (progress) progress(done, receptions.size());
            continue;
        }
        if (!retriable(*failure)) {
            return this->failure("to take the receptions of \"" + station_ + "\"",
                                 failure->sqlState, failure->reason);
        }
        // Another station's push wrote the same passes: try again in a moment, with less.
        batch = std::max<std::size_t>(1, batch / 2);
        const int most = 2 << std::min(++failuresInARow, 8);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(1, most)(jitter)));
    }
    return {};
}

ClubOutcome Club::pushReadings(const StationReadings& readings, PushCounts& counts,
                               const PushProgress& progress) {
    const ClubOutcome pushed = push(readings.latest, counts, progress);
    if (!pushed.ok()) return pushed;
    return withdraw(readings.replaced, counts);
}

archive::ArchiveOutcome ReadStationReadings(archive::Archive& local, std::string& station,
                                            StationReadings& readings,
                                            const std::vector<std::int64_t>* only) {
    if (station.empty()) {
        if (archive::ArchiveOutcome outcome = local.station(station); !outcome.ok()) {
            return outcome;
        }
    }
    std::vector<archive::OwnReading> own;
    if (archive::ArchiveOutcome outcome = local.ownReadings(own, only); !outcome.ok()) {
        return outcome;
    }
    std::set<std::string> latestContents;
    for (archive::OwnReading& reading : own) {
        readings.highestId = std::max(readings.highestId, reading.passId);
        if (!reading.latest) continue;
        latestContents.insert(reading.content);
        readings.latestIds.push_back(reading.passId);
        readings.latest.push_back({reading.time, reading.fileName, std::move(reading.content)});
    }
    // A revision with the content of a latest reading (merged copies) stays at the club.
    for (archive::OwnReading& reading : own) {
        if (!reading.latest && latestContents.count(reading.content) == 0) {
            readings.replaced.push_back(std::move(reading.content));
        }
    }
    return {};
}

}  // namespace kestrova::club
