// A station's push that sends only what changed since the last one the club took whole.
//
// Reading every content of a station's archive costs seconds at ten years, and sending every
// one to be checked costs the club as much; what a push needs to know is cheap by
// comparison: how each reading stands (its pass, what superseded it, its file), read without
// its content. A reading through the mark whose standing did not change is as the last push
// left it at the club, so long as the club still holds what that push left there.

#include <algorithm>
#include <set>

#include "archive/Archive.h"
#include "archive/PassIdentity.h"
#include "club/Club.h"
#include "club/PgCalls.h"

namespace kestrova::club {

namespace {

// The station $1's receptions at the club: how many, and a digest of their contents in the
// order of the index that keeps one of each.
constexpr const char* kStationDigest =
    "SELECT count(*)::text || ':' || coalesce(md5(string_agg(content_hash, ''::bytea "
    "ORDER BY content_hash)), '') FROM kestrova.reception WHERE station = $1::text";

}  // namespace

std::string ReadingsDigest(const std::vector<archive::OwnReadingState>& states,
                           std::int64_t through) {
    // A reading superseded by a pass past through stands as a current one does: the decodes
    // since are read again anyway, and so is every reading of their files.
    std::string standing;
    for (const archive::OwnReadingState& state : states) {
        if (state.passId > through) continue;
        const bool byEarlier = state.supersededBy != 0 && state.supersededBy <= through;
        standing +=
            std::to_string(state.passId) + ":" +
            (byEarlier ? std::to_string(state.supersededBy) + (state.supersededByOwn ? "o" : "c")
                       : std::string()) +
            ";";
    }
    return archive::ContentHash(standing);
}

std::vector<std::int64_t> ChangedSince(const std::vector<archive::OwnReadingState>& states,
                                       std::int64_t through) {
    std::set<std::string> files;
    std::set<std::int64_t> changed;
    for (const archive::OwnReadingState& state : states) {
        if (state.passId > through || state.supersededBy > through) {
            changed.insert(state.passId);
            if (!state.filePath.empty()) files.insert(state.filePath);
        }
    }
    // Whether a reading is its file's latest is weighed against the file's other readings.
    for (const archive::OwnReadingState& state : states) {
        if (files.count(state.filePath) != 0) changed.insert(state.passId);
    }
    return {changed.begin(), changed.end()};
}

archive::ArchiveOutcome ReadStationReadingsSince(archive::Archive& local, std::string& station,
                                                 const PushMark& mark, StationReadings& readings,
                                                 PushMark& next) {
    readings = {};
    next = {};
    // The standing first: a decode that comes while the contents are read is past next's
    // mark, and the next push reads it.
    std::vector<archive::OwnReadingState> states;
    if (archive::ArchiveOutcome outcome = local.ownReadingStates(states); !outcome.ok()) {
        return outcome;
    }
    for (const archive::OwnReadingState& state : states) {
        next.through = std::max(next.through, state.passId);
    }
    next.readings = ReadingsDigest(states, next.through);
    readings.sinceMark = !mark.club.empty() && mark.through > 0 &&
                         ReadingsDigest(states, mark.through) == mark.readings;
    if (!readings.sinceMark) return ReadStationReadings(local, station, readings);
    const std::vector<std::int64_t> changed = ChangedSince(states, mark.through);
    return ReadStationReadings(local, station, readings, &changed);
}

ClubOutcome Club::stationDigest(std::string& digest) {
    const PgResult read = connection_->run(kStationDigest, {PgParam::Text(station_)});
    if (!read.ok()) {
        return failure("to count the receptions of \"" + station_ + "\"", read.sqlState(),
                       read.message());
    }
    digest = std::string(read.text(0, 0));
    return {};
}

ClubOutcome PushSinceMark(Club& club, StationReadings& readings, const PushMark& next,
                          const std::function<archive::ArchiveOutcome(StationReadings&)>& readAll,
                          PushMark& mark, PushCounts& counts, const PushProgress& progress) {
    if (readings.sinceMark) {
        std::string held;
        if (ClubOutcome outcome = club.stationDigest(held); !outcome.ok()) return outcome;
        // Another push of the station, a keeper's removal or a club set up anew: what the
        // mark says is there may not be.
        if (held != mark.club) {
            if (const archive::ArchiveOutcome outcome = readAll(readings); !outcome.ok()) {
                return {ClubStatus::Failed, outcome.message};
            }
        }
    }
    if (ClubOutcome outcome = club.pushReadings(readings, counts, progress); !outcome.ok()) {
        return outcome;
    }
    std::string held;
    if (ClubOutcome outcome = club.stationDigest(held); !outcome.ok()) return outcome;
    mark = next;
    mark.club = held;
    return {};
}

}  // namespace kestrova::club
