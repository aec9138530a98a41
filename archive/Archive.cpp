#include "archive/Archive.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "archive/ArchiveSchema.h"
#include "archive/CompactStorage.h"
#include "archive/PassIdentity.h"
#include "archive/RangeSql.h"
#include "archive/SqliteCalls.h"
#include "decoder/DataFileCheck.h"
#include "fileio/FileWriter.h"

namespace kestrova::archive {

namespace {

bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// What a file's header says about it, read before anything is written.
struct FileMarks {
    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    std::int64_t tables = 0;         // but SQLite's own (sqlite_sequence, sqlite_stat1)
    std::int64_t archiveTables = 0;  // of pass, pass_text and grp
};

enum class Kind { Empty, Archive, Newer, Foreign };

Kind kindOf(const FileMarks& marks) {
    if (marks.tables == 0 && marks.version == 0 &&
        (marks.applicationId == 0 || marks.applicationId == kApplicationId)) {
        return Kind::Empty;
    }
    if (marks.applicationId == kApplicationId) {
        if (marks.version > kSchemaVersion) return Kind::Newer;
        return marks.version >= 2 && marks.archiveTables == 3 ? Kind::Archive : Kind::Foreign;
    }
    // Schema 1 had no mark: its three tables alone, at version 1.
    const bool firstSchema = marks.applicationId == 0 && marks.version == 1 && marks.tables == 3 &&
                             marks.archiveTables == 3;
    return firstSchema ? Kind::Archive : Kind::Foreign;
}

std::string foreignMessage(const std::string& path, const FileMarks& marks) {
    std::string message = "The archive \"" + path + "\" is a database of some other program";
    if (marks.version < 0 || marks.version > kSchemaVersion) {
        message +=
            " (schema number " + std::to_string(marks.version) + ", which no kestrova writes)";
    }
    return message + "; it was left as it is.";
}

// The first finding of PRAGMA quick_check, or the empty text when the file is whole. It
// reads every page, so that damage is found before anything is written.
int quickCheck(sqlite3* db, std::string& finding) {
    Statement check(db, "PRAGMA quick_check(1)");
    if (check.prepareCode() != SQLITE_OK) return check.prepareCode();
    const int code = check.step();
    if (code != SQLITE_ROW) return code;
    finding = check.text(0);
    if (finding == "ok") finding.clear();
    return SQLITE_OK;
}

bool onReadOnlyMedium(const std::string& path) {
    struct statvfs medium {};
    return ::statvfs(path.c_str(), &medium) == 0 && (medium.f_flag & ST_RDONLY) != 0;
}

// The path as an SQLite file URI, with every byte outside a plain name's escaped.
std::string fileUri(const std::string& path) {
    std::string uri = path.front() == '/' ? "file://" : "file:";
    for (const char c : path) {
        if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/-._~", c) != nullptr) {
            uri += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        }
    }
    return uri;
}

// The file of the archive at archivePath (the archive or one of SQLite's companions) that
// writing destination would write over, through any path or link; nothing when none.
std::optional<std::string> archiveFileAt(const std::string& archivePath,
                                         const std::string& destination) {
    struct stat written {};
    const bool exists = ::stat(destination.c_str(), &written) == 0;
    std::error_code error;
    const std::filesystem::path named = std::filesystem::weakly_canonical(destination, error);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string own = archivePath + suffix;
        struct stat used {};
        if (exists && ::stat(own.c_str(), &used) == 0 && used.st_dev == written.st_dev &&
            used.st_ino == written.st_ino) {
            return own;
        }
        // A companion that is not there now may be made at any moment.
        std::error_code ownError;
        if (!error && named == std::filesystem::weakly_canonical(own, ownError) && !ownError) {
            return own;
        }
    }
    return std::nullopt;
}

bool folderWritable(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    return ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

Archive::Archive(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

Archive::~Archive() {
    sqlite3_close_v2(db_);
    if (!copyFolder_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(copyFolder_, error);
    }
}

std::unique_ptr<Archive> Archive::OpenForReading(
    const std::string& path, ArchiveOutcome& outcome, const OpenOptions& options,
    const std::function<void(const std::string& sentence)>& tell) {
    OpenOptions reading = options;
    reading.access = Access::ReadOnly;
    auto opened = Open(path, outcome, reading);
    if (opened != nullptr || outcome.status != ArchiveStatus::OlderSchema) return opened;
    if (tell) tell("bringing the archive \"" + path + "\" up to date (once)");
    OpenOptions writing = reading;
    writing.access = Access::ReadWrite;
    ArchiveOutcome upgraded;
    if (auto writable = Open(path, upgraded, writing)) upgraded = writable->close();
    if (upgraded.ok()) return Open(path, outcome, reading);
    if (upgraded.status != ArchiveStatus::ReadOnly && upgraded.status != ArchiveStatus::Failed) {
        outcome = upgraded;
        return nullptr;
    }
    if (tell) {
        tell(upgraded.message + " It is read as an up-to-date copy in the temporary folder.");
    }
    return openUpgradedCopy(path, outcome, reading);
}

namespace {

// Copies the database sourceName (a path or a file: URI) of the archive at path into the
// new file copyPath with SQLite's backup interface.
ArchiveOutcome backupInto(const std::string& sourceName, const std::string& copyPath,
                          const std::string& path) {
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    int code = sqlite3_open_v2(sourceName.c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                               nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> sourceOwner(source, sqlite3_close_v2);
    if (code == SQLITE_OK) {
        code = sqlite3_open_v2(copyPath.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               nullptr);
    }
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> copyOwner(copy, sqlite3_close_v2);
    if (code == SQLITE_OK) {
        sqlite3_backup* job = sqlite3_backup_init(copy, "main", source, "main");
        code = job == nullptr ? sqlite3_errcode(copy) : sqlite3_backup_step(job, -1);
        const int finished = job == nullptr ? SQLITE_OK : sqlite3_backup_finish(job);
        if (code == SQLITE_DONE) code = finished;
    }
    return code == SQLITE_OK ? ArchiveOutcome{} : failure(source, code, path);
}

}  // namespace

std::unique_ptr<Archive> Archive::openUpgradedCopy(const std::string& path, ArchiveOutcome& outcome,
                                                   const OpenOptions& options) {
    std::error_code error;
    std::string folder =
        (std::filesystem::temp_directory_path(error) / "kestrova-archive-XXXXXX").string();
    if (error || ::mkdtemp(folder.data()) == nullptr) {
        outcome = {ArchiveStatus::Failed,
                   "No temporary folder can be made for a copy of the "
                   "archive \"" +
                       path + "\": " + std::strerror(errno) + "."};
        return nullptr;
    }
    const auto removeFolder = [&folder] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    };
    const std::string copyPath = folder + "/archive.sqlite";
    // Without a log beside it the file is all there is, also where SQLite could not make
    // the companions a WAL archive needs.
    const bool logged = fileExists(path + "-wal");
    ArchiveOutcome copied =
        backupInto(logged ? path : fileUri(path) + "?immutable=1", copyPath, path);
    // A log whose companion cannot be made where it lies (an upgrade that found the disk
    // full left it): the file and its log are copied as they are and read in the folder of
    // the copy, where SQLite can make it.
    if (!copied.ok() && copied.status != ArchiveStatus::Locked && logged) {
        const std::string asFound = folder + "/as-found.sqlite";
        std::error_code copyError;
        std::filesystem::copy_file(path, asFound, copyError);
        if (!copyError) std::filesystem::copy_file(path + "-wal", asFound + "-wal", copyError);
        if (!copyError) {
            std::filesystem::remove(copyPath, copyError);
            copied = backupInto(asFound, copyPath, path);
        }
    }
    if (!copied.ok()) {
        outcome = copied;
        removeFolder();
        return nullptr;
    }
    OpenOptions writing = options;
    writing.access = Access::ReadWrite;
    auto writable = Open(copyPath, outcome, writing);
    if (writable != nullptr) outcome = writable->close();
    writable.reset();
    std::unique_ptr<Archive> opened = outcome.ok() ? Open(copyPath, outcome, options) : nullptr;
    if (opened == nullptr) {
        removeFolder();
        return nullptr;
    }
    opened->copiedFrom_ = path;
    opened->copyFolder_ = folder;
    return opened;
}

int Archive::waitForLock(void* data, int attempts) {
    auto& wait = *static_cast<LockWait*>(data);
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0) {
        wait.since = now;
        wait.told = false;
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - wait.since).count();
    if (wait.timeoutMs >= 0 && waited >= wait.timeoutMs) return 0;
    if (!wait.told && wait.onWaiting && waited >= wait.noticeMs) {
        wait.told = true;
        wait.onWaiting();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 1;
}

std::unique_ptr<Archive> Archive::Open(const std::string& path, ArchiveOutcome& outcome,
                                       const OpenOptions& options) {
    outcome = {};
    if (path.empty()) {
        outcome = {ArchiveStatus::Failed, "No archive was named (the path is empty)."};
        return nullptr;
    }
    const bool writing = options.access == Access::ReadWrite;
    if (!fileExists(path)) {
        if (!writing) {
            outcome = {ArchiveStatus::Missing, "There is no archive at \"" + path + "\" yet."};
            return nullptr;
        }
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        std::error_code error;
        if (!folder.empty()) std::filesystem::create_directories(folder, error);
        if (error) {
            outcome = {ArchiveStatus::Failed, "The folder of the archive \"" + path +
                                                  "\" cannot be made: " + error.message() + "."};
            return nullptr;
        }
    }

    // A reader opens for writing where it may, though it writes nothing, so that when it
    // is the last to close the archive SQLite removes the companion files.
    const bool mayWrite = writing || (::access(path.c_str(), W_OK) == 0 && folderWritable(path));
    const int flags = mayWrite ? SQLITE_OPEN_READWRITE | (writing ? SQLITE_OPEN_CREATE : 0)
                               : SQLITE_OPEN_READONLY;
    // SQLite cannot make the companion files a WAL archive needs in a folder it may not
    // write, and refuses the archive unless told that the file cannot change: on a
    // read-only medium it cannot, and without a log beside it no program is writing it.
    const bool immutable =
        !writing && !mayWrite &&
        (onReadOnlyMedium(path) || (!folderWritable(path) && !fileExists(path + "-wal")));
    const std::string name = immutable ? fileUri(path) + "?immutable=1" : path;
    sqlite3* db = nullptr;
    // An Archive is used by one thread at a time (the desktop program's writer has one of its
    // own), so SQLite need not lock the connection around every call: a history makes some
    // ten calls a value.
    int code =
        sqlite3_open_v2(name.c_str(), &db,
                        flags | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0), nullptr);
    // The archive owns the connection from here, whatever happens next.
    std::unique_ptr<Archive> archive(new Archive(db, path));
    if (code != SQLITE_OK) {
        outcome = failure(db, code, path);
        return nullptr;
    }
    archive->writing_ = writing;
    archive->lockWait_ = {
        options.busyTimeoutMs, options.waitNoticeMs, options.onWaiting, {}, false};
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, &Archive::waitForLock, &archive->lockWait_);
    if (!writing) execute(db, "PRAGMA query_only = ON");
    if (writing && sqlite3_db_readonly(db, "main") == 1) {
        outcome = failure(db, SQLITE_READONLY, path);
        return nullptr;
    }

    // Reading first: a file that is no database, some other program's database or a
    // damaged archive is found before anything is written to it.
    FileMarks marks;
    {
        Statement read(db,
                       "SELECT (SELECT application_id FROM pragma_application_id),"
                       " (SELECT user_version FROM pragma_user_version),"
                       " (SELECT count(*) FROM sqlite_master WHERE type = 'table'"
                       "  AND name NOT LIKE 'sqlite!_%' ESCAPE '!'),"
                       " (SELECT count(*) FROM sqlite_master WHERE type = 'table'"
                       "  AND name IN ('pass', 'pass_text', 'grp'))");
        code = read.prepareCode() != SQLITE_OK ? read.prepareCode() : read.step();
        if (code != SQLITE_ROW) {
            outcome = failure(db, code, path);
            return nullptr;
        }
        marks = {read.int64(0), read.int64(1), read.int64(2), read.int64(3)};
    }
    switch (kindOf(marks)) {
        case Kind::Newer:
            outcome = {ArchiveStatus::NewerSchema,
                       "The archive \"" + path + "\" was written by a newer kestrova (schema " +
                           std::to_string(marks.version) + ", this one knows " +
                           std::to_string(kSchemaVersion) + "); it was left as it is."};
            return nullptr;
        case Kind::Foreign:
            outcome = {ArchiveStatus::NotAnArchive, foreignMessage(path, marks)};
            return nullptr;
        case Kind::Empty:
            if (!writing) {
                // Another program may be making it this moment.
                outcome = {ArchiveStatus::Missing,
                           "There is no archive at \"" + path + "\" yet (the file is empty)."};
                return nullptr;
            }
            break;
        case Kind::Archive:
            break;
    }
    auto version = static_cast<int>(marks.version);
    if (!writing) {
        if (version < kSchemaVersion) {
            outcome = {ArchiveStatus::OlderSchema, "The archive \"" + path +
                                                       "\" is of an older kestrova; open it for "
                                                       "writing once to bring it up to date."};
            return nullptr;
        }
        return archive;
    }

    std::string finding;
    if ((code = quickCheck(db, finding)) != SQLITE_OK) {
        outcome = failure(db, code, path);
        return nullptr;
    }
    if (!finding.empty()) {
        outcome = damaged(path, finding);
        return nullptr;
    }
    // WAL lets the desktop program read while the command line writes, and the other way.
    if ((code = execute(db, "PRAGMA journal_mode = WAL")) != SQLITE_OK) {
        outcome = failure(db, code, path);
        return nullptr;
    }
    // A migration builds tables again; foreign keys would delete the groups with them.
    execute(db, "PRAGMA foreign_keys = OFF");
    while (version < kSchemaVersion) {
        Transaction transaction(db);
        if ((code = transaction.begin()) != SQLITE_OK) {
            outcome = failure(db, code, path);
            return nullptr;
        }
        // Another program may have migrated while this one waited for the lock. The read
        // ends before the migration runs: SQLite drops no table under a running statement.
        {
            Statement read(db, "SELECT user_version FROM pragma_user_version");
            if ((code = read.step()) != SQLITE_ROW) {
                outcome = failure(db, code, path);
                return nullptr;
            }
            version = static_cast<int>(read.int64(0));
        }
        if (version >= kSchemaVersion) break;
        const Migration& migration = Migrations()[static_cast<std::size_t>(version)];
        std::string sql =
            migration.sql + "PRAGMA user_version = " + std::to_string(version + 1) + ";";
        // An archive that held passes keeps its old size after an upgrade until its file is
        // built again; the task is kept with the last step, so that it outlives a failure.
        if (marks.version >= 1 && version + 1 == kSchemaVersion) {
            sql += "INSERT OR IGNORE INTO archive_task (name) VALUES ('" +
                   std::string(kVacuumTask) + "');";
        }
        if ((code = execute(db, sql.c_str())) != SQLITE_OK ||
            (migration.step != nullptr && (code = migration.step(db)) != SQLITE_OK) ||
            (code = transaction.commit()) != SQLITE_OK) {
            outcome = failure(db, code, path);
            return nullptr;
        }
        ++version;
    }
    execute(db, "PRAGMA foreign_keys = ON");
    archive->finishVacuum();
    return archive;
}

void Archive::finishVacuum() {
    // The task's name is a constant of the program, never outside input.
    const std::string task = std::string("'") + kVacuumTask + "'";
    bool pending = false;
    {
        Statement read(db_, "SELECT 1 FROM archive_task WHERE name = " + task);
        pending = read.prepareCode() == SQLITE_OK && read.step() == SQLITE_ROW;
    }
    // A VACUUM that fails (a full disk, another program reading) leaves the archive as it
    // was, only larger than it need be, and the task for the next opening.
    if (pending && execute(db_, "VACUUM") == SQLITE_OK) {
        execute(db_, ("DELETE FROM archive_task WHERE name = " + task).c_str());
    }
}

ArchiveOutcome Archive::close() {
    ArchiveOutcome outcome;
    if (db_ == nullptr) return outcome;
    if (writing_) {
        // Passive: a program reading an older state holds back the rest, which it then
        // moves in itself when it closes.
        const int code =
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (code != SQLITE_OK && (code & 0xff) != SQLITE_BUSY && (code & 0xff) != SQLITE_LOCKED) {
            const int error = sqlite3_system_errno(db_);
            const std::string reason = error != 0 ? std::strerror(error) : sqlite3_errstr(code);
            outcome = {ArchiveStatus::NotMovedIn,
                       "The new passes of the archive \"" + path_ +
                           "\" could not be moved into it (" + reason + "); they are safe in \"" +
                           path_ +
                           "-wal\" beside it, which must stay with the archive until a program "
                           "opens it with room to move them in."};
        }
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
    if (!copyFolder_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(copyFolder_, error);
        copyFolder_.clear();
    }
    return outcome;
}

ArchiveOutcome Archive::addPasses(const std::vector<PassInput>& passes,
                                  std::vector<AddedPass>& added, const PassAdded& onPassAdded) {
    std::size_t index = 0;
    return addPasses(
        [&](PassInput& pass) {
            if (index == passes.size()) return false;
            pass = passes[index++];
            return true;
        },
        added, onPassAdded);
}

int Archive::deletePass(std::int64_t id) {
    // Groups and values go first by hand: an archive opened without foreign keys on must
    // not keep orphans, and the values have none. The channels are listed so that SQLite
    // finds the rows of each through the key.
    std::string channels;
    for (int channel = 0; channel < kArchiveChannelCount; ++channel) {
        channels += (channel == 0 ? "" : ", ") + std::to_string(channel);
    }
    const std::string sqls[] = {
        "DELETE FROM grp WHERE pass_id = ?1",
        "DELETE FROM channel_values WHERE channel IN (" + channels + ") AND pass_id = ?1",
        "DELETE FROM pass_warning WHERE pass_id = ?1",
        "DELETE FROM pass_text WHERE pass_id = ?1",
        "DELETE FROM reception WHERE pass_id = ?1",
        "DELETE FROM pass WHERE id = ?1"};
    for (const std::string& sql : sqls) {
        Statement statement(db_, sql);
        statement.bind(1, id);
        if (const int code = statement.step(); code != SQLITE_DONE) return code;
    }
    return SQLITE_OK;
}

namespace {

// Writes new passes inside the open transaction: a pass's row, raw text, groups, values
// and the warnings of the check of mistyped rows, and receptions. Owns its statements.
class NewPassWriter {
public:
    explicit NewPassWriter(sqlite3* db)
        : db_(db),
          insertPass_(db,
                      "INSERT INTO pass (time, file_name, group_count, content_hash, added_at,"
                      " file_path) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
          insertText_(db, "INSERT INTO pass_text (pass_id, size, packed) VALUES (?1, ?2, ?3)"),
          insertGroup_(db, "INSERT INTO grp (pass_id, number, status_id) VALUES (?1, ?2, ?3)"),
          insertValues_(db,
                        "INSERT INTO channel_values (channel, pass_id, vals) VALUES (?1, ?2, ?3)"),
          insertWarning_(db,
                         "INSERT INTO pass_warning (pass_id, line, col, message)"
                         " VALUES (?1, ?2, ?3, ?4)"),
          insertReception_(db,
                           "INSERT OR IGNORE INTO reception (pass_id, station, time, file_name)"
                           " VALUES (?1, ?2, ?3, ?4)"),
          statusSets_(db) {}

    // SQLITE_OK when every statement was prepared.
    int prepareCode() const {
        for (const Statement* statement : {&insertPass_, &insertText_, &insertGroup_,
                                           &insertValues_, &insertWarning_, &insertReception_}) {
            if (statement->prepareCode() != SQLITE_OK) return statement->prepareCode();
        }
        return statusSets_.prepareCode();
    }

    // Writes pass, whose content is content, and sets id to its new id; an SQLite code.
    int write(const PassInput& pass, const PassContent& content, const std::string& hash,
              const std::string& filePath, std::int64_t now, std::int64_t& id) {
        // Groups with rows missing hold values the satellite never sent.
        std::vector<const GroupRecord*> groups;
        for (const GroupRecord& group : pass.groups) {
            if (std::find(content.completeGroups.begin(), content.completeGroups.end(),
                          group.number) != content.completeGroups.end()) {
                groups.push_back(&group);
            }
        }
        int code;
        insertPass_.reset();
        insertPass_.bind(1, pass.time);
        insertPass_.bindText(2, pass.fileName);
        insertPass_.bind(3, static_cast<std::int64_t>(groups.size()));
        insertPass_.bindText(4, hash);
        insertPass_.bind(5, now);
        insertPass_.bindText(6, filePath);
        if ((code = insertPass_.step()) != SQLITE_DONE) return code;
        id = sqlite3_last_insert_rowid(db_);
        const std::string packed = packer_.pack(pass.rawText);
        insertText_.reset();
        insertText_.bind(1, id);
        insertText_.bind(2, static_cast<std::int64_t>(pass.rawText.size()));
        insertText_.bindBlob(3, packed);
        if ((code = insertText_.step()) != SQLITE_DONE) return code;

        for (const GroupRecord* group : groups) {
            std::int64_t statusId = 0;
            if ((code = statusSets_.idOf(group->status, statusId)) != SQLITE_OK) return code;
            insertGroup_.reset();
            insertGroup_.bind(1, id);
            insertGroup_.bind(2, std::int64_t{group->number});
            insertGroup_.bind(3, statusId);
            if ((code = insertGroup_.step()) != SQLITE_DONE) return code;
        }
        std::vector<int> numbers;
        for (const GroupRecord* group : groups) numbers.push_back(group->number);
        std::vector<std::optional<double>> values(groups.size());
        for (int channel = 0; channel < kArchiveChannelCount && !groups.empty(); ++channel) {
            for (std::size_t g = 0; g < groups.size(); ++g) {
                values[g] = groups[g]->values[static_cast<std::size_t>(channel)];
            }
            const std::string channelValues = PackChannelValues(numbers, values);
            insertValues_.reset();
            insertValues_.bind(1, std::int64_t{channel});
            insertValues_.bind(2, id);
            insertValues_.bindBlob(3, channelValues);
            if ((code = insertValues_.step()) != SQLITE_DONE) return code;
        }
        for (const Finding& finding : CheckDataFile(pass.rawText).findings) {
            if (finding.severity != FindingSeverity::Warning) continue;
            insertWarning_.reset();
            insertWarning_.bind(1, id);
            insertWarning_.bind(2, std::int64_t{finding.line});
            insertWarning_.bind(3, std::int64_t{finding.column});
            insertWarning_.bindText(4, finding.message);
            if ((code = insertWarning_.step()) != SQLITE_DONE) return code;
        }
        return SQLITE_OK;
    }

    // Records a reception of pass id; an SQLite code.
    int addReception(std::int64_t id, const PassReception& reception) {
        insertReception_.reset();
        insertReception_.bind(1, id);
        insertReception_.bindText(2, reception.station);
        insertReception_.bind(3, reception.time);
        insertReception_.bindText(4, reception.fileName);
        const int code = insertReception_.step();
        return code == SQLITE_DONE ? SQLITE_OK : code;
    }

private:
    sqlite3* db_;
    Statement insertPass_;
    Statement insertText_;
    Statement insertGroup_;
    Statement insertValues_;
    Statement insertWarning_;
    Statement insertReception_;
    StatusSets statusSets_;
    TextPacker packer_;
};

}  // namespace

ArchiveOutcome Archive::addPasses(const NextPass& next, std::vector<AddedPass>& added,
                                  const PassAdded& onPassAdded) {
    added.clear();
    skipped_.clear();
    Transaction transaction(db_);
    if (const int code = transaction.begin(); code != SQLITE_OK) return failure(db_, code, path_);

    // The passes a new one is weighed against: those of its content or of its full path
    // (revisions too), and the current ones of its file name that could hold it.
    constexpr const char* kKeptColumns =
        "SELECT id, time, file_name, file_path, superseded_by IS NULL, size, packed"
        " FROM pass JOIN pass_text ON pass_text.pass_id = pass.id";
    Statement find(db_, std::string(kKeptColumns) + " WHERE content_hash = ?1");
    Statement related(db_, std::string(kKeptColumns) +
                               " WHERE group_count > 0 AND ((file_path = ?1 AND ?1 <> '') OR"
                               " (superseded_by IS NULL AND file_name = ?2 AND"
                               " group_count >= ?3))");
    Statement supersede(db_, "UPDATE pass SET superseded_by = ?2 WHERE id = ?1");
    for (const Statement* statement : {&find, &related, &supersede}) {
        if (statement->prepareCode() != SQLITE_OK) {
            return failure(db_, statement->prepareCode(), path_);
        }
    }
    NewPassWriter writer(db_);
    if (writer.prepareCode() != SQLITE_OK) return failure(db_, writer.prepareCode(), path_);

    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    std::vector<AddedPass> result;
    std::vector<KeptPass> kept;
    // Reads the rows of statement into kept, each pass once; an SQLite code.
    const auto readKept = [&](Statement& statement) {
        int code;
        std::string archivedText;
        while ((code = statement.step()) == SQLITE_ROW) {
            const std::int64_t id = statement.int64(0);
            if (std::any_of(kept.begin(), kept.end(),
                            [id](const KeptPass& k) { return k.id == id; }))
                continue;
            if (StoredText(statement, 5, archivedText) != SQLITE_OK) {
                skipDamaged(
                    {id, statement.int64(1), statement.text(2), "its raw text cannot be unpacked"});
                continue;
            }
            kept.push_back(
                {id, statement.text(3), statement.int64(4) != 0, ReadPassContent(archivedText)});
        }
        statement.reset();
        return code == SQLITE_DONE ? SQLITE_OK : code;
    };
    for (PassInput pass; next(pass);) {
        const PassContent content = ReadPassContent(pass.rawText);
        AddedPass done;
        if (content.completeGroups.empty()) {
            done.refused = true;
            result.push_back(std::move(done));
            if (onPassAdded) onPassAdded(result.size());
            continue;
        }
        const std::string hash = ContentHash(content.bytes);
        const std::string filePath = PassFilePath(pass.filePath);
        kept.clear();
        find.bindText(1, hash);
        related.bindText(1, filePath);
        related.bindText(2, pass.fileName);
        related.bind(3, static_cast<std::int64_t>(content.groupCount()));
        int code;
        if ((code = readKept(find)) != SQLITE_OK || (code = readKept(related)) != SQLITE_OK) {
            return failure(db_, code, path_);
        }
        const PassVerdict verdict = JudgePass(content, filePath, kept);
        done.id = verdict.alreadyThere;
        done.isNew = done.id == 0;
        done.replacedIds = verdict.supersedes;
        done.keptBeside = verdict.tooShortToTell;
        const auto supersedeReplaced = [&] {
            for (const std::int64_t id : done.replacedIds) {
                supersede.reset();
                supersede.bind(1, id);
                supersede.bind(2, done.id);
                if (const int step = supersede.step(); step != SQLITE_DONE) return step;
            }
            return SQLITE_OK;
        };
        if (!done.isNew) {
            if ((code = supersedeReplaced()) != SQLITE_OK) return failure(db_, code, path_);
            if (verdict.revives) {
                supersede.reset();
                supersede.bind(1, done.id);
                supersede.bindNull(2);
                if ((code = supersede.step()) != SQLITE_DONE) return failure(db_, code, path_);
            }
            if (verdict.keptAsReading) {
                std::int64_t& reading = done.keptReading;
                if ((code = writer.write(pass, content, hash, filePath, now, reading)) !=
                        SQLITE_OK ||
                    (code = writer.addReception(reading, {"", pass.time, pass.fileName})) !=
                        SQLITE_OK) {
                    return failure(db_, code, path_);
                }
                supersede.reset();
                supersede.bind(1, reading);
                supersede.bind(2, done.id);
                if ((code = supersede.step()) != SQLITE_DONE) return failure(db_, code, path_);
            }
            result.push_back(std::move(done));
            if (onPassAdded) onPassAdded(result.size());
            continue;
        }

        // A pass added here is a reception of the archive's own station.
        if ((code = writer.write(pass, content, hash, filePath, now, done.id)) != SQLITE_OK ||
            (code = supersedeReplaced()) != SQLITE_OK ||
            (code = writer.addReception(done.id, {"", pass.time, pass.fileName})) != SQLITE_OK) {
            return failure(db_, code, path_);
        }
        result.push_back(std::move(done));
        if (onPassAdded) onPassAdded(result.size());
    }
    if (const int code = transaction.commit(); code != SQLITE_OK) return failure(db_, code, path_);
    added = std::move(result);
    return {};
}

ArchiveOutcome Archive::removePass(std::int64_t id, bool& removed) {
    removed = false;
    Transaction transaction(db_);
    if (const int code = transaction.begin(); code != SQLITE_OK) return failure(db_, code, path_);
    if (const int code = deletePass(id); code != SQLITE_OK) return failure(db_, code, path_);
    removed = sqlite3_changes(db_) > 0;
    if (const int code = transaction.commit(); code != SQLITE_OK) return failure(db_, code, path_);
    return {};
}

ArchiveOutcome Archive::restorePass(std::int64_t id, Restored& restored) {
    restored = {};
    Transaction transaction(db_);
    if (const int code = transaction.begin(); code != SQLITE_OK) return failure(db_, code, path_);
    Statement supersededBy(db_, "SELECT superseded_by FROM pass WHERE id = ?1");
    if (supersededBy.prepareCode() != SQLITE_OK) {
        return failure(db_, supersededBy.prepareCode(), path_);
    }
    // Follows the passes that superseded id, each in turn, to the one standing now (none
    // when the last of them was removed). A pass met twice would be a loop: damage.
    std::int64_t standing = id;
    std::vector<std::int64_t> met;
    for (bool first = true;; first = false) {
        if (std::find(met.begin(), met.end(), standing) != met.end()) {
            return failure(db_, SQLITE_CORRUPT, path_);
        }
        met.push_back(standing);
        supersededBy.reset();
        supersededBy.bind(1, standing);
        const int code = supersededBy.step();
        if (code == SQLITE_DONE) {
            if (first) return {};
            standing = 0;
            break;
        }
        if (code != SQLITE_ROW) return failure(db_, code, path_);
        if (first) restored.found = true;
        if (sqlite3_column_type(supersededBy.get(), 0) == SQLITE_NULL) break;
        standing = supersededBy.int64(0);
    }
    supersededBy.reset();
    if (standing == id) {
        restored.wasCurrent = true;
        return {};
    }
    int code = runStatement(db_, "UPDATE pass SET superseded_by = NULL WHERE id = ?1",
                            [id](Statement& s) { s.bind(1, id); });
    if (code == SQLITE_OK && standing != 0) {
        code = runStatement(db_, "UPDATE pass SET superseded_by = ?2 WHERE id = ?1",
                            [&](Statement& s) {
                                s.bind(1, standing);
                                s.bind(2, id);
                            });
        restored.supersededId = standing;
    }
    if (code != SQLITE_OK) return failure(db_, code, path_);
    if ((code = transaction.commit()) != SQLITE_OK) return failure(db_, code, path_);
    return {};
}

void Archive::skipDamaged(DamagedPass pass) {
    for (const DamagedPass& skipped : skipped_) {
        if (skipped.id == pass.id) return;
    }
    skipped_.push_back(std::move(pass));
}

ArchiveOutcome Archive::addPulledPasses(const std::vector<PulledPass>& passes,
                                        std::vector<std::int64_t>& ids) {
    ids.clear();
    Transaction transaction(db_);
    if (const int code = transaction.begin(); code != SQLITE_OK) return failure(db_, code, path_);
    Statement supersede(
        db_, "UPDATE pass SET superseded_by = ?2 WHERE id = ?1 AND superseded_by IS NULL");
    if (supersede.prepareCode() != SQLITE_OK) {
        return failure(db_, supersede.prepareCode(), path_);
    }
    NewPassWriter writer(db_);
    if (writer.prepareCode() != SQLITE_OK) return failure(db_, writer.prepareCode(), path_);
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    std::vector<std::int64_t> made;
    for (const PulledPass& pulled : passes) {
        const PassContent content = ReadPassContent(pulled.pass.rawText);
        std::int64_t id = 0;
        int code = writer.write(pulled.pass, content, ContentHash(content.bytes), "", now, id);
        for (const PassReception& reception : pulled.receptions) {
            if (code == SQLITE_OK) code = writer.addReception(id, reception);
        }
        for (const std::int64_t old : pulled.supersedes) {
            if (code != SQLITE_OK) break;
            supersede.reset();
            supersede.bind(1, old);
            supersede.bind(2, id);
            code = supersede.step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
        }
        if (code != SQLITE_OK) return failure(db_, code, path_);
        made.push_back(id);
    }
    if (const int code = transaction.commit(); code != SQLITE_OK) return failure(db_, code, path_);
    ids = std::move(made);
    return {};
}

namespace {

// The own station's call sign as the archive records it, empty while it records none; an
// SQLite code.
int readOwnStation(sqlite3* db, std::string& name) {
    name.clear();
    Statement read(db, "SELECT value FROM archive_setting WHERE name = 'station'");
    if (read.prepareCode() != SQLITE_OK) return read.prepareCode();
    const int code = read.step();
    if (code == SQLITE_ROW) name = read.text(0);
    return code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_OK : code;
}

// Which pass superseded each revision, by the revision's id; an SQLite code.
int readSuccession(sqlite3* db, std::unordered_map<std::int64_t, std::int64_t>& supersededBy) {
    supersededBy.clear();
    Statement read(db, "SELECT id, superseded_by FROM pass WHERE superseded_by IS NOT NULL");
    if (read.prepareCode() != SQLITE_OK) return read.prepareCode();
    int code;
    while ((code = read.step()) == SQLITE_ROW) supersededBy[read.int64(0)] = read.int64(1);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// Whether the passes that superseded from, each in turn, come to to. A loop, which only
// damage makes, ends the search.
bool LeadsTo(const std::unordered_map<std::int64_t, std::int64_t>& supersededBy, std::int64_t from,
             std::int64_t to) {
    std::size_t steps = 0;
    for (auto next = supersededBy.find(from);
         next != supersededBy.end() && steps <= supersededBy.size();
         next = supersededBy.find(next->second), ++steps) {
        if (next->second == to) return true;
    }
    return false;
}

}  // namespace

ArchiveOutcome Archive::station(std::string& name) {
    if (const int code = readOwnStation(db_, name); code != SQLITE_OK) {
        return failure(db_, code, path_);
    }
    return {};
}

ArchiveOutcome Archive::setStation(const std::string& name) {
    const int code = runStatement(
        db_, "INSERT OR REPLACE INTO archive_setting (name, value) VALUES ('station', ?1)",
        [&](Statement& s) { s.bindText(1, name); });
    if (code != SQLITE_OK) return failure(db_, code, path_);
    return {};
}

ArchiveOutcome Archive::receptions(std::int64_t id, std::vector<PassReception>& found) {
    found.clear();
    Statement read(db_,
                   "SELECT station, time, file_name FROM reception WHERE pass_id = ?1"
                   " ORDER BY station, time, file_name");
    if (read.prepareCode() != SQLITE_OK) return failure(db_, read.prepareCode(), path_);
    read.bind(1, id);
    int code;
    while ((code = read.step()) == SQLITE_ROW) {
        found.push_back({read.text(0), read.int64(1), read.text(2)});
    }
    if (code != SQLITE_DONE) return failure(db_, code, path_);
    return {};
}

ArchiveOutcome Archive::ownReadingStates(std::vector<OwnReadingState>& states) {
    states.clear();
    Statement read(db_,
                   "SELECT pass.id, coalesce(pass.superseded_by, 0),"
                   " EXISTS (SELECT 1 FROM reception later WHERE later.station = ''"
                   " AND later.pass_id = pass.superseded_by), pass.file_path"
                   " FROM reception JOIN pass ON pass.id = reception.pass_id"
                   " WHERE reception.station = '' ORDER BY pass.id");
    if (read.prepareCode() != SQLITE_OK) return failure(db_, read.prepareCode(), path_);
    int code;
    while ((code = read.step()) == SQLITE_ROW) {
        states.push_back({read.int64(0), read.int64(1), read.int64(2) != 0, read.text(3)});
    }
    if (code != SQLITE_DONE) return failure(db_, code, path_);
    return {};
}

ArchiveOutcome Archive::ownReadings(std::vector<OwnReading>& readings,
                                    const std::vector<std::int64_t>* only) {
    readings.clear();
    skipped_.clear();
    // A reading is outdated when the pass that superseded it was decoded here too.
    Statement read(db_,
                   "SELECT pass.id, reception.time, reception.file_name, size, packed,"
                   " NOT EXISTS (SELECT 1 FROM reception later WHERE later.station = ''"
                   " AND later.pass_id = pass.superseded_by), pass.file_path"
                   " FROM reception JOIN pass ON pass.id = reception.pass_id"
                   " JOIN pass_text ON pass_text.pass_id = pass.id"
                   " WHERE reception.station = '' ORDER BY pass.time, pass.id");
    if (read.prepareCode() != SQLITE_OK) return failure(db_, read.prepareCode(), path_);
    int code;
    std::string rawText;
    // The readings of each file, in the order they were added, with their contents.
    std::map<std::string, std::vector<std::pair<std::size_t, PassContent>>> byFile;
    while ((code = read.step()) == SQLITE_ROW) {
        if (only != nullptr && !std::binary_search(only->begin(), only->end(), read.int64(0))) {
            continue;
        }
        if (StoredText(read, 3, rawText) != SQLITE_OK) {
            skipDamaged(
                {read.int64(0), read.int64(1), read.text(2), "its raw text cannot be unpacked"});
            continue;
        }
        PassContent content = ReadPassContent(rawText);
        if (content.completeGroups.empty()) continue;
        readings.push_back(
            {read.int64(0), read.int64(1), read.text(2), content.bytes, read.int64(5) != 0});
        if (!read.text(6).empty()) {
            byFile[read.text(6)].emplace_back(readings.size() - 1, std::move(content));
        }
    }
    if (code != SQLITE_DONE) return failure(db_, code, path_);
    // A pass brought from a club may stand between two decodes of one file, so that the
    // later did not supersede the earlier: the file's rule still tells a reading it grew
    // from or corrects. Of two such readings the archive holds the later decode, unless a
    // restore turned them round: then the passes that superseded the later lead to the
    // earlier, which the restore made current again.
    std::unordered_map<std::int64_t, std::int64_t> supersededBy;
    bool successionRead = false;
    for (auto& [file, decodes] : byFile) {
        if (decodes.size() < 2) continue;
        if (!successionRead) {
            if (const int failed = readSuccession(db_, supersededBy); failed != SQLITE_OK) {
                return failure(db_, failed, path_);
            }
            successionRead = true;
        }
        std::sort(decodes.begin(), decodes.end(), [&](const auto& a, const auto& b) {
            return readings[a.first].passId < readings[b.first].passId;
        });
        for (std::size_t earlier = 0; earlier < decodes.size(); ++earlier) {
            for (std::size_t later = earlier + 1; later < decodes.size(); ++later) {
                const Kinship kinship =
                    KinshipOf(decodes[later].second, decodes[earlier].second, true);
                if (kinship != Kinship::Grown && kinship != Kinship::Corrected) continue;
                OwnReading& earlierReading = readings[decodes[earlier].first];
                OwnReading& laterReading = readings[decodes[later].first];
                const bool restored =
                    LeadsTo(supersededBy, laterReading.passId, earlierReading.passId);
                (restored ? laterReading : earlierReading).latest = false;
            }
        }
    }
    return {};
}

ArchiveOutcome Archive::backup(const std::string& destination) {
    std::optional<std::string> own = archiveFileAt(path_, destination);
    if (!own && !copiedFrom_.empty()) own = archiveFileAt(copiedFrom_, destination);
    if (own) {
        return {ArchiveStatus::Failed,
                "The backup \"" + destination + "\" is not written: it is \"" + *own +
                    "\", a file the archive itself uses; name another file."};
    }
    // A log left by an archive that stood there would be read into the copy.
    if (fileExists(destination + "-wal")) {
        return {ArchiveStatus::Failed, "The backup \"" + destination + "\" is not written: \"" +
                                           destination +
                                           "-wal\" stands beside it; move both away first."};
    }
    sqlite3* copy = nullptr;
    // An in-memory database of the memdb kind, which hands out its bytes without a copy.
    int code =
        sqlite3_open_v2("backup", &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "memdb");
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> copyOwner(copy, sqlite3_close_v2);
    if (code != SQLITE_OK) return failure(db_, code, path_);
    sqlite3_backup* job = sqlite3_backup_init(copy, "main", db_, "main");
    if (job == nullptr) return failure(db_, sqlite3_errcode(copy), path_);
    code = sqlite3_backup_step(job, -1);
    const int finished = sqlite3_backup_finish(job);
    if (code != SQLITE_DONE) return failure(db_, code, path_);
    if (finished != SQLITE_OK) return failure(db_, finished, path_);

    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(copy, "main", &size, SQLITE_SERIALIZE_NOCOPY);
    if (bytes == nullptr || size < 100) return failure(db_, SQLITE_NOMEM, path_);
    // The copy is one whole file in rollback-journal mode; the first program to write it
    // switches it to WAL again.
    bytes[18] = 1;
    bytes[19] = 1;
    const WriteResult written = WriteFileAtomically(
        destination,
        std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)));
    if (!written.ok) {
        return {ArchiveStatus::Failed,
                "The backup \"" + destination + "\" cannot be written: " + written.reason + "."};
    }
    return {};
}

ArchiveOutcome Archive::check(std::vector<std::string>& problems,
                              std::vector<DamagedPass>& damaged) {
    problems.clear();
    damaged.clear();
    Statement check(db_, "PRAGMA integrity_check(100)");
    if (check.prepareCode() != SQLITE_OK) return failure(db_, check.prepareCode(), path_);
    int code;
    while ((code = check.step()) == SQLITE_ROW) problems.push_back(check.text(0));
    if (code != SQLITE_DONE) {
        problems.clear();
        if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB) {
            problems.push_back(sqlite3_errstr(code));
            return {};
        }
        return failure(db_, code, path_);
    }
    if (problems.size() == 1 && problems[0] == "ok") problems.clear();
    if (!problems.empty()) return {};
    return checkPasses(damaged);
}

ArchiveOutcome Archive::conflicts(const TimeRange&, std::vector<ReadingConflict>& found) {
    found.clear();
    return {};
}

ArchiveOutcome Archive::checkPasses(std::vector<DamagedPass>& damaged) {
    Statement passes(db_,
                     "SELECT id, time, file_name, content_hash, group_count, size, packed"
                     " FROM pass LEFT JOIN pass_text ON pass_text.pass_id = pass.id ORDER BY id");
    std::string channels;
    for (int channel = 0; channel < kArchiveChannelCount; ++channel) {
        channels += (channel == 0 ? "" : ", ") + std::to_string(channel);
    }
    // The channels are listed so that SQLite finds each row through the key.
    Statement values(db_, "SELECT channel, vals FROM channel_values WHERE channel IN (" + channels +
                              ") AND pass_id = ?1");
    if (passes.prepareCode() != SQLITE_OK) return failure(db_, passes.prepareCode(), path_);
    if (values.prepareCode() != SQLITE_OK) return failure(db_, values.prepareCode(), path_);
    int code;
    std::string rawText;
    while ((code = passes.step()) == SQLITE_ROW) {
        const std::int64_t id = passes.int64(0);
        const auto groupCount = static_cast<std::size_t>(passes.int64(4));
        std::string reason;
        if (sqlite3_column_type(passes.get(), 6) == SQLITE_NULL) {
            reason = "its raw text is missing";
        } else if (StoredText(passes, 5, rawText) != SQLITE_OK) {
            reason = "its raw text cannot be unpacked";
        } else if (ContentHash(ReadPassContent(rawText).bytes) != passes.text(3)) {
            reason = "its raw text does not decode to the content it was kept with";
        }
        values.reset();
        values.bind(1, id);
        int rows = 0;
        while (reason.empty() && (code = values.step()) == SQLITE_ROW) {
            ++rows;
            GroupValues read(values.blob(1));
            std::size_t groups = 0;
            int group = 0;
            std::optional<double> value;
            while (read.next(group, value)) ++groups;
            if (read.damaged() || groups != groupCount) {
                reason =
                    "its values of " +
                    std::string(kChannelColumns[static_cast<std::size_t>(
                        std::clamp<std::int64_t>(values.int64(0), 0, kArchiveChannelCount - 1))]) +
                    " cannot be unpacked";
            }
        }
        if (reason.empty() && code != SQLITE_DONE && code != SQLITE_ROW) {
            return failure(db_, code, path_);
        }
        if (reason.empty() && groupCount > 0 && rows != kArchiveChannelCount) {
            reason = "some of its values are missing";
        }
        if (!reason.empty()) damaged.push_back({id, passes.int64(1), passes.text(2), reason});
    }
    if (code != SQLITE_DONE) return failure(db_, code, path_);
    return {};
}

ArchiveOutcome Archive::listPasses(const TimeRange& range, std::vector<PassSummary>& passes,
                                   Listing listing) {
    passes.clear();
    Statement statement(
        db_,
        "SELECT id, time, file_name, group_count,"
        " (SELECT count(DISTINCT line) FROM pass_warning WHERE pass_id = pass.id), file_path,"
        " coalesce(superseded_by, 0),"
        " coalesce((SELECT max(id) FROM pass AS earlier WHERE earlier.superseded_by = pass.id),"
        " 0) FROM pass" +
            rangeCondition(range, "time") +
            (listing == Listing::Current ? " AND superseded_by IS NULL" : "") +
            " ORDER BY time, id");
    if (statement.prepareCode() != SQLITE_OK) return failure(db_, statement.prepareCode(), path_);
    bindRange(statement, range);
    int code;
    while ((code = statement.step()) == SQLITE_ROW) {
        passes.push_back({statement.int64(0), statement.int64(1), statement.text(2),
                          static_cast<int>(statement.int64(3)),
                          static_cast<int>(statement.int64(4)), statement.text(5),
                          statement.int64(6), statement.int64(7)});
    }
    if (code == SQLITE_DONE) code = fillStations(passes);
    if (code != SQLITE_DONE) {
        passes.clear();
        return failure(db_, code, path_);
    }
    return {};
}

int Archive::fillStations(std::vector<PassSummary>& passes) {
    std::string own;
    if (const int code = readOwnStation(db_, own); code != SQLITE_OK) return code;
    std::unordered_map<std::int64_t, PassSummary*> byId;
    for (PassSummary& pass : passes) byId[pass.id] = &pass;
    // Every reception in the order of its key, a pass's together, in one statement: the
    // History window lists ten years of passes, and a scan of them all costs less than a
    // search or a sort.
    Statement statement(db_, "SELECT pass_id, station, time FROM reception");
    if (statement.prepareCode() != SQLITE_OK) return statement.prepareCode();
    // The receptions of the pass being read, to be named in the order received.
    std::vector<std::pair<UnixSeconds, std::string>> received;
    PassSummary* pass = nullptr;
    const auto name = [&] {
        std::sort(received.begin(), received.end());
        for (auto& [time, station] : received) {
            // The own station goes unnamed until the archive records its call sign.
            if (station.empty()) station = own;
            std::vector<std::string>& stations = pass->stations;
            if (!station.empty() &&
                std::find(stations.begin(), stations.end(), station) == stations.end()) {
                stations.push_back(std::move(station));
            }
        }
        received.clear();
    };
    int code;
    while ((code = statement.step()) == SQLITE_ROW) {
        const auto listed = byId.find(statement.int64(0));
        if (listed == byId.end()) continue;
        if (listed->second != pass && pass != nullptr) name();
        pass = listed->second;
        received.emplace_back(statement.int64(2), statement.text(1));
    }
    if (pass != nullptr) name();
    return code;
}

ArchiveOutcome Archive::passText(std::int64_t id, PassSummary& pass, std::string& rawText,
                                 bool& found) {
    found = false;
    Statement statement(db_,
                        "SELECT id, time, file_name, group_count, size, packed, file_path,"
                        " coalesce(superseded_by, 0)"
                        " FROM pass JOIN pass_text ON pass_text.pass_id = pass.id WHERE id = ?1");
    if (statement.prepareCode() != SQLITE_OK) return failure(db_, statement.prepareCode(), path_);
    statement.bind(1, id);
    int code = statement.step();
    if (code == SQLITE_ROW) {
        if ((code = StoredText(statement, 4, rawText)) != SQLITE_OK) {
            return failure(db_, code, path_);
        }
        pass = {statement.int64(0),
                statement.int64(1),
                statement.text(2),
                static_cast<int>(statement.int64(3)),
                0,
                statement.text(6),
                statement.int64(7)};
        found = true;
        return {};
    }
    if (code != SQLITE_DONE) return failure(db_, code, path_);
    return {};
}

ArchiveOutcome Archive::history(int channel, const TimeRange& range,
                                std::vector<HistoryPoint>& points) {
    points.clear();
    skipped_.clear();
    if (channel < 0 || channel >= kArchiveChannelCount) {
        return {ArchiveStatus::Failed,
                "There is no archived channel number " + std::to_string(channel) + "."};
    }
    // The number comes from the check above, never from outside input.
    Statement statement(db_,
                        "SELECT pass.time, pass.id, channel_values.vals, pass.file_name FROM pass"
                        " JOIN channel_values ON channel_values.channel = " +
                            std::to_string(channel) + " AND channel_values.pass_id = pass.id" +
                            rangeCondition(range, "pass.time") +
                            " AND pass.superseded_by IS NULL ORDER BY pass.time, pass.id");
    if (statement.prepareCode() != SQLITE_OK) return failure(db_, statement.prepareCode(), path_);
    bindRange(statement, range);
    int code;
    while ((code = statement.step()) == SQLITE_ROW) {
        GroupValues values(statement.blob(2));
        const std::size_t passStart = points.size();
        int group = 0;
        std::optional<double> value;
        while (values.next(group, value)) {
            if (value) points.push_back({statement.int64(0), statement.int64(1), group, *value});
        }
        if (values.damaged()) {
            points.resize(passStart);
            skipDamaged({statement.int64(1), statement.int64(0), statement.text(3),
                         "its values of " +
                             std::string(kChannelColumns[static_cast<std::size_t>(channel)]) +
                             " cannot be unpacked"});
        }
    }
    if (code != SQLITE_DONE) {
        points.clear();
        return failure(db_, code, path_);
    }
    return {};
}

ArchiveOutcome Archive::historyRows(const std::vector<int>& channels, const TimeRange& range,
                                    const HistoryRowSink& sink) {
    for (const int channel : channels) {
        if (channel < 0 || channel >= kArchiveChannelCount) {
            return {ArchiveStatus::Failed,
                    "There is no archived channel number " + std::to_string(channel) + "."};
        }
    }
    // Every channel's row lists every group of its pass: without a channel asked, the
    // first one's gives the groups.
    const std::vector<int> read = channels.empty() ? std::vector<int>{0} : channels;
    std::string columns;
    std::string joins;
    for (std::size_t i = 0; i < read.size(); ++i) {
        // The numbers come from the check above, never from outside input. CROSS JOIN keeps
        // SQLite to the passes of the range by their time first: left to itself it walks
        // every pass's values of the first channel, 20 ms at ten years for a span of a few
        // passes (a tooltip's, the ends of a pan).
        const std::string table = "v" + std::to_string(i);
        columns += ", " + table + ".vals";
        joins += " CROSS JOIN channel_values " + table + " ON " + table +
                 ".channel = " + std::to_string(read[i]) + " AND " + table + ".pass_id = pass.id";
    }
    Statement statement(db_, "SELECT pass.time, pass.id, pass.file_name" + columns + " FROM pass" +
                                 joins + rangeCondition(range, "pass.time") +
                                 " AND pass.superseded_by IS NULL ORDER BY pass.time, pass.id");
    if (statement.prepareCode() != SQLITE_OK) return failure(db_, statement.prepareCode(), path_);
    bindRange(statement, range);
    skipped_.clear();
    HistoryRow row;
    row.values.resize(channels.size());
    // A pass's groups and its values, channel after channel, read whole before any row goes
    // out, so that a pass with damaged values is left out whole.
    std::vector<int> groups;
    std::vector<std::optional<double>> passValues;
    int code;
    while ((code = statement.step()) == SQLITE_ROW) {
        groups.clear();
        passValues.clear();
        bool damaged = false;
        for (std::size_t i = 0; i < read.size() && !damaged; ++i) {
            GroupValues values(statement.blob(static_cast<int>(i) + 3));
            std::size_t n = 0;
            int group = 0;
            std::optional<double> value;
            while (!damaged && values.next(group, value)) {
                if (i == 0) {
                    groups.push_back(group);
                    passValues.push_back(value);
                } else if (n < groups.size() && groups[n] == group) {
                    passValues[i * groups.size() + n] = value;
                } else {
                    damaged = true;
                }
                ++n;
            }
            damaged = damaged || values.damaged() || n != groups.size();
            if (i == 0) passValues.resize(read.size() * groups.size());
        }
        if (damaged) {
            skipDamaged({statement.int64(1), statement.int64(0), statement.text(2),
                         "its values cannot be unpacked"});
            continue;
        }
        row.time = statement.int64(0);
        row.passId = statement.int64(1);
        row.fileName = statement.text(2);
        for (std::size_t n = 0; n < groups.size(); ++n) {
            row.group = groups[n];
            for (std::size_t i = 0; i < channels.size(); ++i) {
                row.values[i] = passValues[i * groups.size() + n];
            }
            if (!sink(row)) return {};
        }
    }
    if (code != SQLITE_DONE) return failure(db_, code, path_);
    return {};
}

}  // namespace kestrova::archive
