#pragma once

// The telemetry archive: every decoded pass kept in one SQLite database, with the history
// of any channel across passes. Standard library, SQLite and zlib only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiveChannels.h"
#include "archive/PassIdentity.h"
#include "utctime/UtcTime.h"

struct sqlite3;

namespace kestrova::archive {

// Pass times and the ends of ranges, in seconds since 1970-01-01 00:00 UTC.
using kestrova::UnixSeconds;

// The schema this build writes. An archive of an older version is migrated when opened
// for writing; one of a newer version is refused and left as it is.
inline constexpr int kSchemaVersion = 7;

// The mark of a kestrova archive in the database header (PRAGMA application_id): "KS41".
// Archives of schema 1 carry none and are known by their tables instead.
inline constexpr std::int32_t kApplicationId = 0x4B533431;

enum class ArchiveStatus {
    Ok,
    Missing,       // opened for reading, and there is no archive at the path
    NotAnArchive,  // not a database, or a database of some other program
    Damaged,       // a kestrova archive whose file is damaged; it is never written
    NewerSchema,   // written by a newer kestrova
    OlderSchema,   // opened for reading, and written by an older kestrova: opening it for
                   // writing brings it up to date
    ReadOnly,      // cannot be written (file or folder permissions, read-only medium)
    Locked,        // another program holds the lock longer than the busy timeout
    NotMovedIn,    // committed, but the passes stay in the "-wal" file beside the archive:
                   // moving them into it (a checkpoint) failed, as on a full disk
    Failed,        // anything else: the system's or the database's reason is in message
};

struct ArchiveOutcome {
    ArchiveStatus status = ArchiveStatus::Ok;
    // A sentence for the user naming the archive and the reason; empty when Ok.
    std::string message;

    bool ok() const { return status == ArchiveStatus::Ok; }
};

// One decoded data file.
struct PassInput {
    UnixSeconds time = 0;
    std::string fileName;  // the name shown for it, without its folder
    std::string rawText;   // the file's lines as the analysis window shows them
    std::vector<GroupRecord> groups;
    // The file's path, which tells which earlier passes are the same file (made absolute
    // and free of "." and ".." by PassFilePath when kept); empty when there is no file
    // (standard input), and then it supersedes nothing.
    std::string filePath{};
};

// A pass found in the archive.
struct PassSummary {
    std::int64_t id = 0;
    UnixSeconds time = 0;
    std::string fileName;
    int groupCount = 0;
    // The rows of its data file that looked mistyped when it was added (the lines of the
    // warnings of the check of mistyped rows); 0 for a pass added before the archive kept
    // them.
    int mistypedRows = 0;
    std::string filePath;  // its file's full path; empty when not known (older archives)
    // The pass that superseded it, when it is a revision; 0 while it is current.
    std::int64_t supersededBy = 0;
    // The latest earlier version of it that it superseded and that is kept as a revision
    // (`archive restore` brings it back); 0 when it replaced none.
    std::int64_t replaces = 0;
    // The stations whose receptions make the pass, in the order they received it; empty
    // where the archive keeps no stations.
    std::vector<std::string> stations{};
};

// Who received a pass, when, and the name of the data file there.
struct PassReception {
    std::string station;  // a call sign; empty for this archive's own station (see station())
    UnixSeconds time = 0;
    std::string fileName;

    bool operator==(const PassReception& other) const {
        return station == other.station && time == other.time && fileName == other.fileName;
    }
};

// A pass this archive's own station decoded, as a club is sent it.
struct OwnReading {
    std::int64_t passId = 0;
    UnixSeconds time = 0;
    std::string fileName;
    std::string content;  // its complete groups' bytes (PassContent::bytes)
    // False when a later decode of the same file, also the station's own, superseded it
    // (it grew or was corrected): a club should hold the later reading instead. After a
    // restore of the earlier reading, the later one is the one that is not.
    bool latest = true;
};

// How a reading of the own station stands among the passes, without its content: what
// tells whether it is the latest (OwnReading::latest) cheaply.
struct OwnReadingState {
    std::int64_t passId = 0;
    std::int64_t supersededBy = 0;  // 0 while it is current
    bool supersededByOwn = false;   // the pass superseding it was decoded here too
    std::string filePath;           // its file's full path; empty when not known

    bool operator==(const OwnReadingState& other) const {
        return passId == other.passId && supersededBy == other.supersededBy &&
               supersededByOwn == other.supersededByOwn && filePath == other.filePath;
    }
};

// A pass as a club holds it, joined from the receptions of several stations, to keep in
// place of the passes here that it holds.
struct PulledPass {
    PassInput pass;  // its groups as a data file, without a file path
    std::vector<PassReception> receptions;
    std::vector<std::int64_t> supersedes;  // current passes here whose groups it holds
};

// A pass whose stored data cannot be read back (its raw text or values damaged), left out
// of a reading or a comparison so that the rest of the archive is still served.
struct DamagedPass {
    std::int64_t id = 0;
    UnixSeconds time = 0;
    std::string fileName;
    std::string reason;  // what is damaged, as a phrase: "its raw text cannot be unpacked"
};

// Which passes a listing holds.
enum class Listing {
    Current,        // the passes history counts
    WithRevisions,  // and the revisions later decodes superseded
};

// What restorePass did.
struct Restored {
    bool found = false;       // whether there is a pass of that id
    bool wasCurrent = false;  // it was no revision: nothing changed
    // The current pass that stood in its place and is now a revision of it; 0 for none.
    std::int64_t supersededId = 0;
};

// One group's value of one channel.
struct HistoryPoint {
    UnixSeconds time = 0;
    std::int64_t passId = 0;
    int group = 0;  // 1-based
    double value = 0;
};

// One group's values of several channels, in the order asked; an empty value where the
// group holds none (a sun angle without sun).
struct HistoryRow {
    UnixSeconds time = 0;
    std::int64_t passId = 0;
    int group = 0;         // 1-based
    std::string fileName;  // the pass's data file name
    std::vector<std::optional<double>> values;
};

// Called per group of the range, by time, pass, group; returns false to stop (the call then
// still returns Ok). The row is reused between calls.
using HistoryRowSink = std::function<bool(const HistoryRow& row)>;

// Both ends inclusive; an empty end is open.
struct TimeRange {
    std::optional<UnixSeconds> from;
    std::optional<UnixSeconds> to;
};

// Where stations read a group of a pass differently (a typing slip at one of them): every
// reading is kept, and the pass shows the one most stations agree on.
struct ReadingConflict {
    std::int64_t passId = 0;
    UnixSeconds passTime = 0;
    int group = 0;  // 1-based, in the pass
    struct Reading {
        std::string station;
        UnixSeconds time = 0;  // of its reception
        std::string fileName;
        int differingBytes = 0;  // from the reading shown; 0 for the reading shown
    };
    // The reading shown first, then the others, each in the order received.
    std::vector<Reading> readings;
};

// What every reading command needs of an archive, whichever kind it is: the station's own
// SQLite file or a club's server. The history model, the History window and the reading
// commands of kestrova-cli go through this alone, so that both kinds answer alike.
class ArchiveReader {
public:
    virtual ~ArchiveReader() = default;

    // The archive as messages name it: the file's path, or the club's address.
    [[nodiscard]] virtual std::string name() const = 0;

    // See Archive for what each of these gives.
    [[nodiscard]] virtual ArchiveOutcome listPasses(const TimeRange& range,
                                                    std::vector<PassSummary>& passes,
                                                    Listing listing = Listing::Current) = 0;
    [[nodiscard]] virtual ArchiveOutcome passText(std::int64_t id, PassSummary& pass,
                                                  std::string& rawText, bool& found) = 0;
    [[nodiscard]] virtual ArchiveOutcome history(int channel, const TimeRange& range,
                                                 std::vector<HistoryPoint>& points) = 0;
    [[nodiscard]] virtual ArchiveOutcome historyRows(const std::vector<int>& channels,
                                                     const TimeRange& range,
                                                     const HistoryRowSink& sink) = 0;
    // The groups of the passes in range that stations read differently, by pass time and
    // group.
    [[nodiscard]] virtual ArchiveOutcome conflicts(const TimeRange& range,
                                                   std::vector<ReadingConflict>& found) = 0;
    // A consistent copy of every pass into the SQLite archive file destination, written
    // whole or not at all.
    [[nodiscard]] virtual ArchiveOutcome backup(const std::string& destination) = 0;
    [[nodiscard]] virtual ArchiveOutcome check(std::vector<std::string>& problems,
                                               std::vector<DamagedPass>& damaged) = 0;
    [[nodiscard]] virtual const std::vector<DamagedPass>& skippedPasses() const = 0;
};

enum class Access { ReadWrite, ReadOnly };

struct OpenOptions {
    Access access = Access::ReadWrite;
    // How long to wait for another program's lock before giving up with Locked; negative
    // waits as long as the lock is held.
    int busyTimeoutMs = 5000;
    // Called once when a wait for another program's lock has lasted waitNoticeMs, so
    // that the user learns why nothing happens.
    std::function<void()> onWaiting = nullptr;
    int waitNoticeMs = 1000;
};

// What addPasses did with each pass, in input order.
struct AddedPass {
    bool isNew = false;   // false: already there, or refused
    std::int64_t id = 0;  // the pass's id, new or found; 0 when refused
    // It holds no complete group (a file of one part-group): nothing was kept.
    bool refused = false;
    // The current passes of the same file that this decode grew from or corrects, kept as
    // revisions of pass id (also when its content was there already): see addPasses.
    std::vector<std::int64_t> replacedIds;
    // Passes of the same file too short to tell a correction of them from a new pass: both
    // are kept.
    std::vector<std::int64_t> keptBeside;
    // Already there in a pass a club brought, yet the file's latest reading: kept as this
    // revision of pass id, for push (PassVerdict::keptAsReading); 0 when not.
    std::int64_t keptReading = 0;
};

// Called after each pass of addPasses is written, with the count so far.
using PassAdded = std::function<void(std::size_t passesDone)>;

// An open archive. Owns the database connection.
class Archive : public ArchiveReader {
public:
    // Opens the archive at path. ReadWrite creates the file (and its folder) when missing,
    // checks the file for damage (PRAGMA quick_check), migrates an older schema and
    // switches the database to WAL mode so that several programs can use it at once;
    // ReadOnly never writes a pass and leaves no companion files behind. A file is taken
    // for an archive by its application id, or, from before there was one, by its tables;
    // any other database, a damaged archive and one of a newer schema are refused and
    // never changed. Returns nullptr and sets outcome when the archive cannot be used.
    [[nodiscard]] static std::unique_ptr<Archive> Open(const std::string& path,
                                                       ArchiveOutcome& outcome,
                                                       const OpenOptions& options = {});
    // Opens the archive for reading whatever its schema. One of an older kestrova is brought
    // up to date first (tell is called with a sentence saying so); where that cannot be done
    // (a read-only medium or folder, a full disk), it is read as an up-to-date copy made in
    // the temporary folder and removed on closing (tell says so), and the archive file is
    // left as it is. An upgrade whose passes could not be moved into the file fails with
    // NotMovedIn.
    [[nodiscard]] static std::unique_ptr<Archive> OpenForReading(
        const std::string& path, ArchiveOutcome& outcome, const OpenOptions& options = {},
        const std::function<void(const std::string& sentence)>& tell = nullptr);

    // Closes without the checks of close(); SQLite still moves what it can into the file.
    ~Archive() override;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    const std::string& path() const { return path_; }
    std::string name() const override { return path_; }

    // Moves every committed pass from the write-ahead log into the archive file itself
    // (a checkpoint), so that the file alone holds them, and closes the connection; the
    // archive cannot be used afterwards. A checkpoint that fails (a full disk) is
    // reported; the passes then stay safe in the log beside the file, which the next
    // program to open the archive moves in. A checkpoint that another program's reading
    // holds back is no failure: that program finishes it when it closes.
    [[nodiscard]] ArchiveOutcome close();

    // Adds the passes in one transaction. A pass is known by its content, the bytes of its
    // complete groups as the decoder orders them (taken from its raw text), so that blank
    // lines, letter case and line ends make no new pass. Which pass is already there and
    // which supersedes which is JudgePass's rule (PassIdentity.h), weighed against the
    // passes of the same content, of the same full path and of the same file name. A
    // superseded pass stays as a revision: history and the listing of current passes leave
    // it out, restorePass brings it back. A pass without a complete group is refused.
    // Groups with missing rows are not stored. A new pass is kept with the warnings that
    // the check of mistyped rows finds in its raw text. added tells, per pass, whether it
    // was new, its id and what it superseded. A kept pass that cannot be read back is left
    // out of the comparison and named in skippedPasses(). On failure nothing of the call is
    // kept and added is empty.
    [[nodiscard]] ArchiveOutcome addPasses(const std::vector<PassInput>& passes,
                                           std::vector<AddedPass>& added,
                                           const PassAdded& onPassAdded = {});

    // The same for passes made one at a time, so that a large import never holds them
    // all: next fills in the next pass and returns true, or returns false at the end.
    using NextPass = std::function<bool(PassInput& pass)>;
    [[nodiscard]] ArchiveOutcome addPasses(const NextPass& next, std::vector<AddedPass>& added,
                                           const PassAdded& onPassAdded = {});

    // Removes the pass with its groups; removed says whether there was one with that id.
    // Ids are never given again, so a stale id removes nothing else. Its revisions stay
    // revisions, for restorePass.
    [[nodiscard]] ArchiveOutcome removePass(std::int64_t id, bool& removed);

    // Makes the revision id current again; the current pass that stands in its place (the
    // last of the passes that superseded it in turn) becomes a revision of it.
    [[nodiscard]] ArchiveOutcome restorePass(std::int64_t id, Restored& restored);

    // The passes in range, oldest first (ties by id): the current ones, or with their
    // revisions.
    [[nodiscard]] ArchiveOutcome listPasses(const TimeRange& range,
                                            std::vector<PassSummary>& passes,
                                            Listing listing = Listing::Current) override;

    // The pass with its raw text; found is false when there is none with that id.
    [[nodiscard]] ArchiveOutcome passText(std::int64_t id, PassSummary& pass, std::string& rawText,
                                          bool& found) override;

    // Every group's value of channel (an index of ArchiveChannels()) in range, by time,
    // then pass, then group, of the current passes. Groups without a value (a sun angle
    // when the sensor saw no sun) are left out, and so are the passes whose values cannot
    // be read back (named in skippedPasses()).
    [[nodiscard]] ArchiveOutcome history(int channel, const TimeRange& range,
                                         std::vector<HistoryPoint>& points) override;

    // Every group of the current passes in range, by time, then pass, then group, handed to
    // sink one at a time with its values of channels (indexes of ArchiveChannels(), in the
    // order asked), with or without values, so that a long history is never held whole. A
    // channel that is not archived fails before any row. A pass whose values cannot be read
    // back is left out whole and named in skippedPasses().
    [[nodiscard]] ArchiveOutcome historyRows(const std::vector<int>& channels,
                                             const TimeRange& range,
                                             const HistoryRowSink& sink) override;

    // Keeps each pulled pass as a new pass with its receptions, in one transaction; the
    // current passes it supersedes become its revisions (one that is a revision already is
    // left as it is). ids holds the new passes' ids, in order; empty on failure.
    [[nodiscard]] ArchiveOutcome addPulledPasses(const std::vector<PulledPass>& passes,
                                                 std::vector<std::int64_t>& ids);

    // The call sign of this archive's own station, recorded by setStation; empty while none
    // was.
    [[nodiscard]] ArchiveOutcome station(std::string& name);
    // Records name (a call sign, not empty) as this archive's own station, whose receptions
    // are those of every pass decoded here.
    [[nodiscard]] ArchiveOutcome setStation(const std::string& name);

    // The receptions of pass id, its own station's first, then by station and time; empty
    // when there is no such pass. A pass added here is the own station's reception.
    [[nodiscard]] ArchiveOutcome receptions(std::int64_t id, std::vector<PassReception>& found);

    // Every pass the own station decoded, current or a revision, oldest first (ties by id),
    // with its content. A pass whose raw text cannot be unpacked is left out and named in
    // skippedPasses().
    // With only (ascending pass ids), only the readings of those passes, each weighed
    // against the others of only alone: only must hold every reading of each file it holds.
    [[nodiscard]] ArchiveOutcome ownReadings(std::vector<OwnReading>& readings,
                                             const std::vector<std::int64_t>* only = nullptr);

    // How every pass the own station decoded stands, by pass id, without reading its
    // content: a few milliseconds where ownReadings takes seconds.
    [[nodiscard]] ArchiveOutcome ownReadingStates(std::vector<OwnReadingState>& states);

    // A consistent copy of the archive (SQLite's backup interface), written to destination
    // through WriteFileAtomically: a destination that cannot be written keeps what it had.
    // The copy holds every committed pass in the one file.
    [[nodiscard]] ArchiveOutcome backup(const std::string& destination) override;

    // The full check: SQLite's of the file (PRAGMA integrity_check; problems holds its
    // findings, at most 100, and is empty when the file is whole), then every pass read
    // back (its raw text unpacked and its content hash compared, every value row unpacked
    // and its groups matched); damaged names each pass that fails.
    [[nodiscard]] ArchiveOutcome check(std::vector<std::string>& problems,
                                       std::vector<DamagedPass>& damaged) override;

    // The file keeps one reading of every group (of a pulled pass, the one its club shows):
    // it holds no conflicts.
    [[nodiscard]] ArchiveOutcome conflicts(const TimeRange& range,
                                           std::vector<ReadingConflict>& found) override;

    // The damaged passes the last addPasses, history or historyRows left out, each once.
    [[nodiscard]] const std::vector<DamagedPass>& skippedPasses() const override {
        return skipped_;
    }

    // Whether this is an up-to-date copy of an older archive that could not be brought up to
    // date itself (OpenForReading): what is read is the archive's, but nothing can be written.
    [[nodiscard]] bool readsACopy() const { return !copiedFrom_.empty(); }

private:
    // How long to wait for another program's lock, as OpenOptions asks.
    struct LockWait {
        int timeoutMs = 0;
        int noticeMs = 0;
        std::function<void()> onWaiting = nullptr;
        std::chrono::steady_clock::time_point since;
        bool told = false;
    };

    Archive(sqlite3* db, std::string path);
    // SQLite's busy handler: true (1) to try the lock again.
    static int waitForLock(void* wait, int attempts);
    // Removes the pass's rows inside the open transaction; an SQLite result code.
    int deletePass(std::int64_t id);
    // An up-to-date copy of the older archive at path in a new temporary folder, opened as
    // options ask.
    static std::unique_ptr<Archive> openUpgradedCopy(const std::string& path,
                                                     ArchiveOutcome& outcome,
                                                     const OpenOptions& options);
    // Fills the stations of the passes listPasses found; an SQLite code, SQLITE_DONE when
    // done.
    int fillStations(std::vector<PassSummary>& passes);
    // The read-back part of check().
    ArchiveOutcome checkPasses(std::vector<DamagedPass>& damaged);
    // Builds the file again when an upgrade left that task.
    void finishVacuum();
    // Adds pass to skipped_ unless it is named there already.
    void skipDamaged(DamagedPass pass);

    sqlite3* db_;
    std::string path_;
    bool writing_ = false;
    LockWait lockWait_;
    std::vector<DamagedPass> skipped_;
    // For an archive read as an up-to-date copy: the archive it copies, whose files a backup
    // must not write either, and the temporary folder of the copy.
    std::string copiedFrom_;
    std::string copyFolder_;
};

}  // namespace kestrova::archive
