// Sending a station's receptions to the club, each joined to the pass it belongs to.

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "archive/ReceptionJoin.h"
#include "club/Club.h"
#include "club/PgCalls.h"

namespace kestrova::club {

namespace {

using archive::kBytesPerGroup;

constexpr std::size_t kMostGroups = 20;
// Receptions a transaction sends at most; fewer after a serialization failure.
constexpr std::size_t kBatch = 100;

// The passes holding any of the groups $1 (an array), found through the index of groups.
constexpr const char* kPassesSharingGroups =
    "SELECT DISTINCT r.pass_id FROM kestrova.reception_group g "
    "JOIN kestrova.reception r ON r.id = g.reception_id WHERE g.group_bytes = ANY ($1::bytea[])";

// The receptions of the passes $1 (an array) and of every pass joined with them, each
// placed in its root pass (the pass the others were joined into), by root.
constexpr const char* kReceptionsOfPasses = R"sql(
WITH RECURSIVE
up (pass_id) AS (
    SELECT unnest($1::bigint[])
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
SELECT down.root, r.first_group + down.shift, r.groups
FROM down JOIN kestrova.reception r ON r.pass_id = down.pass_id
ORDER BY down.root, r.id
)sql";

// A reception, in the pass $1, or with none ($1 null) in a new pass; the club indexes its
// groups itself. No row when this station sent these groups before.
constexpr const char* kNewReception = R"sql(
WITH new_pass AS (INSERT INTO kestrova.pass SELECT WHERE $1::bigint IS NULL RETURNING id)
INSERT INTO kestrova.reception (pass_id, first_group, received, file_name, groups)
SELECT coalesce($1::bigint, (SELECT id FROM new_pass)), $2, $3, $4, $5
ON CONFLICT (station, groups) DO NOTHING RETURNING id
)sql";
constexpr const char* kJoinPasses =
    "INSERT INTO kestrova.pass_join (joined, into_pass, shift) VALUES ($1, $2, $3)";
// Which of the receptions $1 (an array) this station has sent: their places, from 1.
constexpr const char* kAlreadySent =
    "SELECT c.place FROM unnest($1::bytea[]) WITH ORDINALITY AS c (groups, place) "
    "WHERE EXISTS (SELECT FROM kestrova.reception r "
    "WHERE r.station = current_user AND r.groups = c.groups)";

// bytea values as the text of an array: {"\\x0a1b...",...}; hexadecimal digits only.
std::string byteaArray(const std::vector<std::string_view>& values) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "{";
    for (const std::string_view value : values) {
        text += text.size() == 1 ? "\"\\\\x" : ",\"\\\\x";
        for (const char byte : value) {
            text += kDigits[static_cast<unsigned char>(byte) >> 4];
            text += kDigits[static_cast<unsigned char>(byte) & 15];
        }
        text += '"';
    }
    return text + "}";
}

// A failed statement: its SQLSTATE and reason.
struct StatementFailure {
    std::string sqlState;
    std::string reason;
};

bool retriable(const StatementFailure& failure) {
    // 40001: serialization failure; 40P01: deadlock detected.
    return failure.sqlState == "40001" || failure.sqlState == "40P01";
}

// Sends one reception inside the open transaction. Returns the failure, if any.
std::optional<StatementFailure> sendReception(PgConnection& connection, const Reception& reception,
                                              PushCounts& counts) {
    std::vector<std::string_view> ownGroups;
    for (std::size_t at = 0; at < reception.groups.size(); at += kBytesPerGroup) {
        ownGroups.push_back(std::string_view(reception.groups).substr(at, kBytesPerGroup));
    }
    const PgResult passes =
        connection.runPrepared(kPassesSharingGroups, {PgParam::Text(byteaArray(ownGroups))});
    if (!passes.ok()) return StatementFailure{passes.sqlState(), passes.message()};
    std::string passIds = "{";
    for (int row = 0; row < passes.rows(); ++row) {
        passIds += (row == 0 ? "" : ",") + std::string(passes.text(row, 0));
    }
    passIds += "}";
    const PgResult sharing =
        passes.rows() == 0 ? PgResult(nullptr)
                           : connection.runPrepared(kReceptionsOfPasses, {PgParam::Text(passIds)});
    if (passes.rows() > 0 && !sharing.ok()) {
        return StatementFailure{sharing.sqlState(), sharing.message()};
    }

    // Each root pass with its receptions, joined, and where the new reception lies in it.
    struct Match {
        std::int64_t root;
        int place;
    };
    std::vector<Match> matches;
    std::vector<std::string> groups;
    std::vector<archive::PlacedReception> placed;
    for (int row = 0; passes.rows() > 0 && row < sharing.rows();) {
        const std::int64_t root = sharing.number(row, 0);
        groups.clear();
        std::vector<int> firsts;
        for (; row < sharing.rows() && sharing.number(row, 0) == root; ++row) {
            groups.push_back(sharing.bytes(row, 2));
            firsts.push_back(static_cast<int>(sharing.number(row, 1)));
        }
        placed.clear();
        for (std::size_t i = 0; i < groups.size(); ++i) placed.push_back({groups[i], firsts[i]});
        const archive::JoinedPass pass = archive::JoinReceptions(placed);
        const archive::ReceptionAlignment alignment =
            archive::AlignReceptions(pass.groups, reception.groups);
        if (alignment.overlap != archive::ReceptionOverlap::Disjoint) {
            matches.push_back({root, pass.firstGroup + alignment.shift});
        }
    }

    std::optional<std::int64_t> target;
    int place = 0;
    if (!matches.empty()) {
        // The oldest pass takes the others in.
        std::sort(matches.begin(), matches.end(),
                  [](const Match& a, const Match& b) { return a.root < b.root; });
        target = matches.front().root;
        place = matches.front().place;
    }
    const PgResult added = connection.runPrepared(
        kNewReception, {target ? PgParam::Number(*target) : PgParam::Null(), PgParam::Number(place),
                        PgParam::Number(reception.time), PgParam::Text(reception.fileName),
                        PgParam::Bytes(reception.groups)});
    if (!added.ok()) return StatementFailure{added.sqlState(), added.message()};
    if (added.rows() == 0) {
        ++counts.alreadyThere;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < matches.size(); ++i) {
        // The new reception lies at place in the target and at matches[i].place in the
        // other pass, whose group 0 so lies at the difference.
        const PgResult joined =
            connection.run(kJoinPasses, {PgParam::Number(matches[i].root), PgParam::Number(*target),
                                         PgParam::Number(place - matches[i].place)});
        if (!joined.ok()) return StatementFailure{joined.sqlState(), joined.message()};
    }
    ++(matches.empty() ? counts.newPasses : counts.joined);
    return std::nullopt;
}

// Sends receptions [from, to) in one serializable transaction; counts only what it
// committed.
std::optional<StatementFailure> sendBatch(PgConnection& connection,
                                          const std::vector<Reception>& receptions,
                                          std::size_t from, std::size_t to, PushCounts& counts) {
    const auto fail = [&connection](const PgResult& result) {
        StatementFailure failure{result.sqlState(), result.message()};
        connection.run("ROLLBACK");
        return failure;
    };
    const PgResult begun = connection.run("BEGIN ISOLATION LEVEL SERIALIZABLE");
    if (!begun.ok()) return StatementFailure{begun.sqlState(), begun.message()};
    std::vector<std::string_view> contents;
    for (std::size_t i = from; i < to; ++i) contents.push_back(receptions[i].groups);
    const PgResult sent =
        connection.runPrepared(kAlreadySent, {PgParam::Text(byteaArray(contents))});
    if (!sent.ok()) return fail(sent);
    std::set<std::size_t> already;
    for (int row = 0; row < sent.rows(); ++row) {
        already.insert(from + static_cast<std::size_t>(sent.number(row, 0)) - 1);
    }
    PushCounts batch;
    batch.alreadyThere = already.size();
    for (std::size_t i = from; i < to; ++i) {
        if (already.count(i) != 0) continue;
        if (auto failure = sendReception(connection, receptions[i], batch)) {
            connection.run("ROLLBACK");
            return failure;
        }
    }
    const PgResult committed = connection.run("COMMIT");
    if (!committed.ok()) return fail(committed);
    counts.newPasses += batch.newPasses;
    counts.joined += batch.joined;
    counts.alreadyThere += batch.alreadyThere;
    return std::nullopt;
}

}  // namespace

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
        const std::size_t to = std::min(receptions.size(), done + batch);
        const std::optional<StatementFailure> failure =
            sendBatch(*connection_, receptions, done, to, counts);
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

}  // namespace kestrova::club
