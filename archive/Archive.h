#pragma once

// The telemetry archive: every decoded pass kept in one SQLite database, with the history
// of any channel across passes. Standard library and SQLite only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiveChannels.h"
#include "archive/IsoTime.h"

struct sqlite3;

namespace kestrova::archive {

// The schema this build writes. An archive of an older version is migrated when opened
// for writing; one of a newer version is refused and left as it is.
inline constexpr int kSchemaVersion = 2;

enum class ArchiveStatus {
    Ok,
    Missing,       // opened for reading, and there is no archive at the path
    NotAnArchive,  // not a database, or a database of some other program
    NewerSchema,   // written by a newer kestrova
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

// Both ends inclusive; an empty end is open.
struct TimeRange {
    std::optional<UnixSeconds> from;
    std::optional<UnixSeconds> to;
};

enum class Access { ReadWrite, ReadOnly };

struct OpenOptions {
    Access access = Access::ReadWrite;
    // How long to wait for another program's lock before giving up with Locked.
    int busyTimeoutMs = 5000;
};

// What addPasses did with each pass, in input order.
struct AddedPass {
    bool isNew = false;   // false: the same content was already there
    std::int64_t id = 0;  // the pass's id, new or found
};

// Called after each pass of addPasses is written, with the count so far.
using PassAdded = std::function<void(std::size_t passesDone)>;

// An open archive. Owns the database connection.
class Archive {
public:
    // Opens the archive at path. ReadWrite creates the file (and its folder) when missing,
    // migrates an older schema and switches the database to WAL mode so that several
    // programs can use it at once; ReadOnly never writes. Returns nullptr and sets outcome
    // when the archive cannot be used; an archive that cannot be read is never changed.
    [[nodiscard]] static std::unique_ptr<Archive> Open(const std::string& path,
                                                       ArchiveOutcome& outcome,
                                                       const OpenOptions& options = {});
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    const std::string& path() const { return path_; }

    // Adds the passes in one transaction, each new one with the warnings that the check of
    // mistyped rows finds in its raw text. A pass whose raw text is already archived is
    // not stored again; added tells, per pass, whether it was new and its id. On failure
    // nothing of the call is kept and added is empty.
    [[nodiscard]] ArchiveOutcome addPasses(const std::vector<PassInput>& passes,
                                           std::vector<AddedPass>& added,
                                           const PassAdded& onPassAdded = {});

    // The same for passes made one at a time, so that a large import never holds them
    // all: next fills in the next pass and returns true, or returns false at the end.
    using NextPass = std::function<bool(PassInput& pass)>;
    [[nodiscard]] ArchiveOutcome addPasses(const NextPass& next, std::vector<AddedPass>& added,
                                           const PassAdded& onPassAdded = {});

    // Removes the pass with its groups; removed says whether there was one with that id.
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

private:
    Archive(sqlite3* db, std::string path);

    sqlite3* db_;
    std::string path_;
};

// A content hash of a pass's raw text (64-bit FNV-1a, 16 hexadecimal digits). Equal texts
// have equal hashes; the archive compares the texts themselves before calling two passes
// the same.
[[nodiscard]] std::string ContentHash(const std::string& rawText);

}  // namespace kestrova::archive
