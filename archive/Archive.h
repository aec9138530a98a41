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
inline constexpr int kSchemaVersion = 5;

// The mark of a kestrova archive in the database header (PRAGMA application_id): "KS41".
// Archives of schema 1 carry none and are known by their tables instead.
inline constexpr std::int32_t kApplicationId = 0x4B533431;

// Two groups at the same place count as one group, typed in again with a correction,
// when at most this many of their 60 bytes differ. Consecutive groups of one pass differ
// in some fifteen bytes, groups of different passes in more.
inline constexpr int kCorrectedBytes = 4;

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
    std::string fileName;
    std::string rawText;  // the file's lines as the analysis window shows them
    std::vector<GroupRecord> groups;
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
    bool isNew = false;   // false: the same content was already there
    std::int64_t id = 0;  // the pass's id, new or found
    // The earlier passes of the same file name this one grew from or corrects, removed in
    // its favour: see addPasses.
    std::vector<std::int64_t> replacedIds;
};

// Called after each pass of addPasses is written, with the count so far.
using PassAdded = std::function<void(std::size_t passesDone)>;

// An open archive. Owns the database connection.
class Archive {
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
    // Closes without the checks of close(); SQLite still moves what it can into the file.
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    const std::string& path() const { return path_; }

    // Moves every committed pass from the write-ahead log into the archive file itself
    // (a checkpoint), so that the file alone holds them, and closes the connection; the
    // archive cannot be used afterwards. A checkpoint that fails (a full disk) is
    // reported; the passes then stay safe in the log beside the file, which the next
    // program to open the archive moves in. A checkpoint that another program's reading
    // holds back is no failure: that program finishes it when it closes.
    [[nodiscard]] ArchiveOutcome close();

    // Adds the passes in one transaction. A pass is known by its content, the bytes of its
    // complete groups as the decoder orders them (taken from its raw text), so that blank
    // lines, letter case and line ends make no new pass; a raw text without a complete
    // group is known by its bytes. A pass whose content is archived already is not stored
    // again. A pass replaces every other pass of the same file name whose groups it
    // repeats: the earlier one's groups at the same places as far as both go, each equal
    // or differing in at most kCorrectedBytes bytes (the file grew, or a typo was
    // corrected); a new pass typed into a reused file name differs at once and stays
    // apart. Groups with missing rows are not stored. A new pass is kept with the warnings
    // that the check of mistyped rows finds in its raw text. added tells, per pass, whether
    // it was new, its id and what it replaced. On failure nothing of the call is kept and
    // added is empty.
    [[nodiscard]] ArchiveOutcome addPasses(const std::vector<PassInput>& passes,
                                           std::vector<AddedPass>& added,
                                           const PassAdded& onPassAdded = {});

    // The same for passes made one at a time, so that a large import never holds them
    // all: next fills in the next pass and returns true, or returns false at the end.
    using NextPass = std::function<bool(PassInput& pass)>;
    [[nodiscard]] ArchiveOutcome addPasses(const NextPass& next, std::vector<AddedPass>& added,
                                           const PassAdded& onPassAdded = {});

    // Removes the pass with its groups; removed says whether there was one with that id.
    // Ids are never given again, so a stale id removes nothing else.
    [[nodiscard]] ArchiveOutcome removePass(std::int64_t id, bool& removed);

    // The passes in range, oldest first (ties by id).
    [[nodiscard]] ArchiveOutcome listPasses(const TimeRange& range,
                                            std::vector<PassSummary>& passes);

    // The pass with its raw text; found is false when there is none with that id.
    [[nodiscard]] ArchiveOutcome passText(std::int64_t id, PassSummary& pass, std::string& rawText,
                                          bool& found);

    // Every group's value of channel (an index of ArchiveChannels()) in range, by time,
    // then pass, then group. Groups without a value (a sun angle when the sensor saw no
    // sun) are left out.
    [[nodiscard]] ArchiveOutcome history(int channel, const TimeRange& range,
                                         std::vector<HistoryPoint>& points);

    // Every group in range, by time, then pass, then group, handed to sink one at a time
    // with its values of channels (indexes of ArchiveChannels(), in the order asked), with
    // or without values, so that a long history is never held whole. A channel that is not
    // archived fails before any row.
    [[nodiscard]] ArchiveOutcome historyRows(const std::vector<int>& channels,
                                             const TimeRange& range, const HistoryRowSink& sink);

    // A consistent copy of the archive (SQLite's backup interface), written to destination
    // through WriteFileAtomically: a destination that cannot be written keeps what it had.
    // The copy holds every committed pass in the one file.
    [[nodiscard]] ArchiveOutcome backup(const std::string& destination);

    // The full integrity check of the file (PRAGMA integrity_check): problems is empty
    // when the archive is whole, else holds SQLite's findings (at most 100).
    [[nodiscard]] ArchiveOutcome check(std::vector<std::string>& problems);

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

    sqlite3* db_;
    std::string path_;
    bool writing_ = false;
    LockWait lockWait_;
};

}  // namespace kestrova::archive
