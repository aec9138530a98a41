#pragma once

// The club archive: the passes of many stations in one PostgreSQL database, each pass
// once with every station's reception of it. This is the one door to the club for the
// command line and the desktop program. Standard library and libpq only.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "club/ClubAddress.h"
#include "utctime/UtcTime.h"

namespace kestrova::archive {
class Archive;
struct ArchiveOutcome;
struct OwnReadingState;
}  // namespace kestrova::archive

namespace kestrova::club {

class ListingCache;
class PgConnection;

enum class ClubStatus {
    Ok,
    Unreachable,  // no connection (server down, wrong address, login refused)
    NotSetUp,     // the database holds no club archive: init-server was never run
    Refused,      // the login may not do this (a station's role asked a keeper's work)
    Failed,       // anything else: the server's reason is in message
    Stopped,      // ClubStop::stop() was called: what was committed before stays
};

struct ClubOutcome {
    ClubStatus status = ClubStatus::Ok;
    // A sentence for the user naming the club and the reason; empty when Ok.
    std::string message;

    bool ok() const { return status == ClubStatus::Ok; }
};

// What a station received of a pass: one decoded data file's complete groups.
struct Reception {
    UnixSeconds time = 0;
    std::string fileName;
    // 1 to 20 groups of kBytesPerGroup bytes as the decoder orders them (PassContent::bytes).
    std::string groups;
};

// What push did with the receptions it sent.
struct PushCounts {
    std::size_t newPasses = 0;     // receptions that began a pass of their own
    std::size_t joined = 0;        // receptions of a pass the club held already
    std::size_t alreadyThere = 0;  // sent by this station before
    std::size_t withdrawn = 0;     // earlier readings of this station taken back (withdraw)
};

// One station's reception as the club keeps it.
struct ClubReception {
    std::string station;
    UnixSeconds time = 0;
    std::string fileName;
    std::string groups;         // as the station read them; empty when listed without groups
    int firstGroup = 0;         // where they lie in the pass's groups
    std::int64_t id = 0;        // the club's number of it
    int groupCount = 0;         // how many groups it holds
    std::string contentHash{};  // the SHA-256 of its groups, by which the club knows them
};

// A pass as the club shows it: every group any station received, once, joined from its
// receptions (ReceptionJoin.h).
struct ClubPass {
    std::int64_t id = 0;                    // the oldest of the passes joined into it
    UnixSeconds time = 0;                   // its earliest reception's
    std::string groups;                     // the reading most stations agree on at each place;
                                            // empty when listed without groups
    std::vector<int> conflictGroups;        // places (0-based) where the readings differ
    std::vector<ClubReception> receptions;  // in the order the club received them
    int groupCount = 0;                     // how many groups it holds
};

// Whether a reading of the club's passes brings their groups too, or only what lists them.
enum class ClubGroups { Read, Left };

// Where a listing of the club's passes came from: the club, or the station's cache of the
// listing, when the club had not changed since (ListingCache.h).
enum class Listed { FromClub, FromCache };

// Called after each transaction of push with the receptions done so far and in all.
using PushProgress = std::function<void(std::size_t done, std::size_t total)>;

// What a station sends a club, read from its own archive.
struct StationReadings {
    // Its latest reading of every pass it decoded, in the archive's order (by time).
    std::vector<Reception> latest;
    // The pass ids of latest, in the same order.
    std::vector<std::int64_t> latestIds;
    // The contents of earlier readings that a later decode of the same file replaced (it
    // grew or was corrected), which the club gives back.
    std::vector<std::string> replaced;
    // The highest pass id among all the station's readings; 0 when there are none.
    std::int64_t highestId = 0;
    // Only what may have changed since a push's mark (ReadStationReadingsSince).
    bool sinceMark = false;
};

// Reads what the station of local sends a club. station, when empty, becomes the station
// local records (it stays empty when none is recorded). Damaged passes are left out and
// named in local.skippedPasses(). With only, the readings of those passes alone
// (Archive::ownReadings).
[[nodiscard]] archive::ArchiveOutcome ReadStationReadings(
    archive::Archive& local, std::string& station, StationReadings& readings,
    const std::vector<std::int64_t>* only = nullptr);

// Where a station's push that the club took whole left it, kept by the station so that the
// next push sends only what changed since. Empty (club empty) for none.
struct PushMark {
    std::int64_t through = 0;  // the highest pass id of the station's readings it read
    std::string readings;      // how those readings stood (ReadingsDigest)
    std::string club;          // the station's receptions the club held after it
                               // (Club::stationDigest)
};

// A digest of how the readings of states through pass id through stand: which pass
// superseded each, where that is one through through too, and whether the station decoded
// it. A reading superseded by a later pass counts as current: ChangedSince reads it again.
[[nodiscard]] std::string ReadingsDigest(const std::vector<archive::OwnReadingState>& states,
                                         std::int64_t through);

// The pass ids of the readings of states that may have changed since a mark through
// through that still holds: those after it, those a pass after it superseded, and every
// reading of their files, against which they are weighed. Ascending.
[[nodiscard]] std::vector<std::int64_t> ChangedSince(
    const std::vector<archive::OwnReadingState>& states, std::int64_t through);

// ReadStationReadings for a push since mark: where the station's readings through
// mark.through stand as the mark says, only those ChangedSince names (readings.sinceMark),
// else every one. next is the mark of what was read, to keep once the club holds it all
// (PushSinceMark fills in its club).
[[nodiscard]] archive::ArchiveOutcome ReadStationReadingsSince(archive::Archive& local,
                                                               std::string& station,
                                                               const PushMark& mark,
                                                               StationReadings& readings,
                                                               PushMark& next);

// Lets another thread stop a club's work at once: a push ends before its next transaction,
// and a connection being made or a statement waiting for the server gives up, so that a
// server that does not answer holds nobody up. The work then ends with Stopped. One stop
// serves any number of connections, one after another; once stopped, it stays stopped.
class ClubStop {
public:
    // Any thread, any number of times.
    void stop();
    [[nodiscard]] bool stopped() const { return stopped_.load(); }

    // For the club's connection at work: stop() shuts its socket down, which wakes a wait on
    // the server. watch() returns false, watching nothing, when stop() came first.
    bool watch(int socket);
    void unwatch();

private:
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    int socket_ = -1;
};

// An open connection to a club. Owns the connection.
class Club {
public:
    // Connects to the club at address; station, when not empty, is the login unless the
    // address names one. Returns nullptr with outcome set when the server cannot be
    // reached; whether a club archive is set up there is learnt by the first use. With
    // stop, the connection gives up when it is stopped (Stopped), and when the server has
    // not let it in after kStoppableConnectSeconds (Unreachable); the club's work on it
    // then heeds stop too. stop must outlive the club.
    static constexpr int kStoppableConnectSeconds = 30;
    [[nodiscard]] static std::unique_ptr<Club> Connect(const ClubAddress& address,
                                                       const std::string& station,
                                                       ClubOutcome& outcome,
                                                       ClubStop* stop = nullptr);
    ~Club();
    Club(const Club&) = delete;
    Club& operator=(const Club&) = delete;

    const ClubAddress& address() const { return address_; }
    // The login, which names this station's receptions.
    const std::string& station() const { return station_; }

    // Runs the club's setup SQL (the shipped club-server.sql) in one transaction: the
    // schema and the roles kestrova_station and kestrova_keeper. Running it again changes
    // nothing. Needs a login that may create roles and tables.
    [[nodiscard]] ClubOutcome initServer(const std::string& setupSql);

    // Sends this station's receptions that the club lacks, a transaction for every few, so
    // that a push stopped at any point (killed, the connection dropped) keeps what it
    // committed and the next push sends the rest. Each reception joins the pass whose
    // groups it shares (ReceptionJoin.h), and passes it shows to be one are joined; a
    // reception of none begins a pass. Transactions that another station's push makes
    // fail (a serialization failure) are tried again, in smaller pieces, never left to
    // the user. Receptions that are not 1 to 20 whole groups are refused before any is
    // sent. counts adds up what was done, also when the push fails part-way.
    [[nodiscard]] ClubOutcome push(const std::vector<Reception>& receptions, PushCounts& counts,
                                   const PushProgress& progress = {});

    // Takes back this station's receptions of the contents given (each a reception's
    // groups): earlier readings of passes it has sent again since, grown or corrected, so
    // that the club holds one reception of a pass from it. Contents it never sent are no
    // failure. counts.withdrawn adds up the receptions removed.
    [[nodiscard]] ClubOutcome withdraw(const std::vector<std::string>& contents,
                                       PushCounts& counts);

    // A digest of this station's receptions at the club (how many, and their contents),
    // which changes whenever one comes or goes, by this push or any other.
    [[nodiscard]] ClubOutcome stationDigest(std::string& digest);

    // What archive push does with a station's readings: pushes the latest, then, once they
    // are there (so that they join the passes of the earlier), withdraws the replaced.
    [[nodiscard]] ClubOutcome pushReadings(const StationReadings& readings, PushCounts& counts,
                                           const PushProgress& progress = {});

    // Every pass of the club that any reception holds, oldest first (ties by id), read
    // in one transaction so that a push at the same time shows whole or not at all. With
    // ClubGroups::Left the groups, nearly all of the club's bytes, stay there, and the
    // passes and their receptions carry the rest (the group counts too).
    [[nodiscard]] ClubOutcome readPasses(std::vector<ClubPass>& passes,
                                         ClubGroups groups = ClubGroups::Read);

    // The passes as readPasses lists them with ClubGroups::Left, from cache when the club
    // shows no change since the listing kept there was read, else from the club, kept in
    // cache then. In one transaction too: the club's changes are read in the snapshot of
    // the listing, so that a change committed while it is read is found the next time. A
    // club set up by an older kestrova, which keeps no changes, is listed whole. listed
    // says where the passes came from.
    [[nodiscard]] ClubOutcome listPasses(std::vector<ClubPass>& passes, const ListingCache& cache,
                                         Listed& listed);

    // Brings the groups of passes listed without them, each reception's checked against its
    // content hash, and joins them as readPasses does. A pass whose receptions are not all
    // at the club any more (a station took one back since) keeps no groups.
    [[nodiscard]] ClubOutcome readGroups(const std::vector<ClubPass*>& passes);

private:
    Club(std::unique_ptr<PgConnection> connection, ClubAddress address, std::string station,
         ClubStop* stop);
    // The outcome of a failed statement, worded for the user.
    ClubOutcome failure(const std::string& doing, const std::string& sqlState,
                        const std::string& reason) const;
    ClubOutcome stoppedOutcome() const;
    // Lists the passes in the transaction begun (readPasses), and ends it.
    ClubOutcome listInTransaction(std::vector<ClubPass>& passes, ClubGroups groups);

    std::unique_ptr<PgConnection> connection_;
    ClubAddress address_;
    std::string station_;
    ClubStop* stop_;
};

// Pushes readings read since mark (ReadStationReadingsSince, whose next is given): where
// they are only what changed and the club no longer holds what mark says (another push of
// the station, a keeper's removal, a club set up anew), readAll reads every reading first.
// Once the club took them all, mark becomes next with the club's digest; it stays as it was
// when the push fails.
[[nodiscard]] ClubOutcome PushSinceMark(
    Club& club, StationReadings& readings, const PushMark& next,
    const std::function<archive::ArchiveOutcome(StationReadings&)>& readAll, PushMark& mark,
    PushCounts& counts, const PushProgress& progress = {});

}  // namespace kestrova::club
