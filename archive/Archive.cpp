#include "archive/Archive.h"

#include <sqlite3.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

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

bool folderWritable(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    return ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

Archive::Archive(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

Archive::~Archive() {
    sqlite3_close_v2(db_);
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
        const std::string sql =
            migration.sql + "PRAGMA user_version = " + std::to_string(version + 1) + ";";
        if ((code = execute(db, sql.c_str())) != SQLITE_OK ||
            (migration.step != nullptr && (code = migration.step(db)) != SQLITE_OK) ||
            (code = transaction.commit()) != SQLITE_OK) {
            outcome = failure(db, code, path);
            return nullptr;
        }
        ++version;
    }
    execute(db, "PRAGMA foreign_keys = ON");
    // Schema 5 keeps a pass in a sixth of the room, but the file keeps its size until it is
    // built again. A VACUUM that fails (a full disk) leaves the archive as it was,
    // only larger than it need be.
    if (marks.version >= 1 && marks.version < kCompactSchemaVersion) execute(db, "VACUUM");
    return archive;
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
            outcome = {ArchiveStatus::Failed,
                       "The new passes of the archive \"" + path_ +
                           "\" could not be moved into it (" + reason + "); they are safe in \"" +
                           path_ +
                           "-wal\" beside it, which must stay with the archive until a program "
                           "opens it with room to move them in."};
        }
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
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
        "DELETE FROM pass_warning WHERE pass_id = ?1", "DELETE FROM pass_text WHERE pass_id = ?1",
        "DELETE FROM pass WHERE id = ?1"};
    for (const std::string& sql : sqls) {
        Statement statement(db_, sql);
        statement.bind(1, id);
        if (const int code = statement.step(); code != SQLITE_DONE) return code;
    }
    return SQLITE_OK;
}

ArchiveOutcome Archive::addPasses(const NextPass& next, std::vector<AddedPass>& added,
                                  const PassAdded& onPassAdded) {
    added.clear();
    Transaction transaction(db_);
    if (const int code = transaction.begin(); code != SQLITE_OK) return failure(db_, code, path_);

    Statement find(db_,
                   "SELECT id, size, packed FROM pass JOIN pass_text ON pass_text.pass_id = pass.id"
                   " WHERE content_hash = ?1");
    Statement sameName(
        db_,
        "SELECT id, size, packed FROM pass JOIN pass_text ON pass_text.pass_id = pass.id"
        " WHERE file_name = ?1 AND group_count > 0");
    Statement insertPass(db_,
                         "INSERT INTO pass (time, file_name, group_count, content_hash, added_at)"
                         " VALUES (?1, ?2, ?3, ?4, ?5)");
    Statement insertText(db_, "INSERT INTO pass_text (pass_id, size, packed) VALUES (?1, ?2, ?3)");
    Statement insertGroup(db_, "INSERT INTO grp (pass_id, number, status_id) VALUES (?1, ?2, ?3)");
    Statement insertValues(
        db_, "INSERT INTO channel_values (channel, pass_id, vals) VALUES (?1, ?2, ?3)");
    Statement insertWarning(
        db_, "INSERT INTO pass_warning (pass_id, line, col, message) VALUES (?1, ?2, ?3, ?4)");
    for (const Statement* statement : {&find, &sameName, &insertPass, &insertText, &insertGroup,
                                       &insertValues, &insertWarning}) {
        if (statement->prepareCode() != SQLITE_OK) {
            return failure(db_, statement->prepareCode(), path_);
        }
    }
    StatusSets statusSets(db_);
    TextPacker packer;
    if (statusSets.prepareCode() != SQLITE_OK) {
        return failure(db_, statusSets.prepareCode(), path_);
    }

    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    std::vector<AddedPass> result;
    for (PassInput pass; next(pass);) {
        const PassContent content = ReadPassContent(pass.rawText);
        const std::string hash = ContentHash(content.bytes);
        find.reset();
        find.bindText(1, hash);
        AddedPass done;
        int code;
        std::string archivedText;
        while ((code = find.step()) == SQLITE_ROW) {
            if ((code = StoredText(find, 1, archivedText)) != SQLITE_OK) {
                return failure(db_, code, path_);
            }
            if (ReadPassContent(archivedText).bytes == content.bytes) done.id = find.int64(0);
        }
        if (code != SQLITE_DONE) return failure(db_, code, path_);
        done.isNew = done.id == 0;
        find.reset();
        // A file that grew into a pass archived under another name still replaces its own
        // earlier state.
        if (!content.completeGroups.empty()) {
            sameName.reset();
            sameName.bindText(1, pass.fileName);
            while ((code = sameName.step()) == SQLITE_ROW) {
                if (sameName.int64(0) == done.id) continue;
                if ((code = StoredText(sameName, 1, archivedText)) != SQLITE_OK) {
                    return failure(db_, code, path_);
                }
                if (RepeatsGroups(ReadPassContent(archivedText).bytes, content.bytes)) {
                    done.replacedIds.push_back(sameName.int64(0));
                }
            }
            if (code != SQLITE_DONE) return failure(db_, code, path_);
            sameName.reset();
        }
        for (const std::int64_t id : done.replacedIds) {
            if ((code = deletePass(id)) != SQLITE_OK) return failure(db_, code, path_);
        }
        if (!done.isNew) {
            result.push_back(std::move(done));
            if (onPassAdded) onPassAdded(result.size());
            continue;
        }

        // Groups with rows missing hold values the satellite never sent.
        std::vector<const GroupRecord*> groups;
        for (const GroupRecord& group : pass.groups) {
            if (std::find(content.completeGroups.begin(), content.completeGroups.end(),
                          group.number) != content.completeGroups.end()) {
                groups.push_back(&group);
            }
        }
        insertPass.reset();
        insertPass.bind(1, pass.time);
        insertPass.bindText(2, pass.fileName);
        insertPass.bind(3, static_cast<std::int64_t>(groups.size()));
        insertPass.bindText(4, hash);
        insertPass.bind(5, now);
        if ((code = insertPass.step()) != SQLITE_DONE) return failure(db_, code, path_);
        done.id = sqlite3_last_insert_rowid(db_);
        const std::string packed = packer.pack(pass.rawText);
        insertText.reset();
        insertText.bind(1, done.id);
        insertText.bind(2, static_cast<std::int64_t>(pass.rawText.size()));
        insertText.bindBlob(3, packed);
        if ((code = insertText.step()) != SQLITE_DONE) return failure(db_, code, path_);

        for (const GroupRecord* group : groups) {
            std::int64_t statusId = 0;
            if ((code = statusSets.idOf(group->status, statusId)) != SQLITE_OK) {
                return failure(db_, code, path_);
            }
            insertGroup.reset();
            insertGroup.bind(1, done.id);
            insertGroup.bind(2, std::int64_t{group->number});
            insertGroup.bind(3, statusId);
            if ((code = insertGroup.step()) != SQLITE_DONE) return failure(db_, code, path_);
        }
        std::vector<int> numbers;
        for (const GroupRecord* group : groups) numbers.push_back(group->number);
        std::vector<std::optional<double>> values(groups.size());
        for (int channel = 0; channel < kArchiveChannelCount && !groups.empty(); ++channel) {
            for (std::size_t g = 0; g < groups.size(); ++g) {
                values[g] = groups[g]->values[static_cast<std::size_t>(channel)];
            }
            const std::string channelValues = PackChannelValues(numbers, values);
            insertValues.reset();
            insertValues.bind(1, std::int64_t{channel});
            insertValues.bind(2, done.id);
            insertValues.bindBlob(3, channelValues);
            if ((code = insertValues.step()) != SQLITE_DONE) return failure(db_, code, path_);
        }
        for (const Finding& finding : CheckDataFile(pass.rawText).findings) {
            if (finding.severity != FindingSeverity::Warning) continue;
            insertWarning.reset();
            insertWarning.bind(1, done.id);
            insertWarning.bind(2, std::int64_t{finding.line});
            insertWarning.bind(3, std::int64_t{finding.column});
            insertWarning.bindText(4, finding.message);
            if ((code = insertWarning.step()) != SQLITE_DONE) return failure(db_, code, path_);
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

ArchiveOutcome Archive::backup(const std::string& destination) {
    std::error_code error;
    if (std::filesystem::equivalent(destination, path_, error)) {
        return {ArchiveStatus::Failed,
                "The backup cannot replace the archive \"" + path_ + "\" itself."};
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

ArchiveOutcome Archive::check(std::vector<std::string>& problems) {
    problems.clear();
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
    return {};
}

ArchiveOutcome Archive::listPasses(const TimeRange& range, std::vector<PassSummary>& passes) {
    passes.clear();
    Statement statement(
        db_,
        "SELECT id, time, file_name, group_count,"
        " (SELECT count(DISTINCT line) FROM pass_warning WHERE pass_id = pass.id) FROM pass" +
            rangeCondition(range, "time") + " ORDER BY time, id");
    if (statement.prepareCode() != SQLITE_OK) return failure(db_, statement.prepareCode(), path_);
    bindRange(statement, range);
    int code;
    while ((code = statement.step()) == SQLITE_ROW) {
        passes.push_back({statement.int64(0), statement.int64(1), statement.text(2),
                          static_cast<int>(statement.int64(3)),
                          static_cast<int>(statement.int64(4))});
    }
    if (code != SQLITE_DONE) {
        passes.clear();
        return failure(db_, code, path_);
    }
    return {};
}

ArchiveOutcome Archive::passText(std::int64_t id, PassSummary& pass, std::string& rawText,
                                 bool& found) {
    found = false;
    Statement statement(db_,
                        "SELECT id, time, file_name, group_count, size, packed"
                        " FROM pass JOIN pass_text ON pass_text.pass_id = pass.id WHERE id = ?1");
    if (statement.prepareCode() != SQLITE_OK) return failure(db_, statement.prepareCode(), path_);
    statement.bind(1, id);
    int code = statement.step();
    if (code == SQLITE_ROW) {
        if ((code = StoredText(statement, 4, rawText)) != SQLITE_OK) {
            return failure(db_, code, path_);
        }
        pass = {statement.int64(0), statement.int64(1), statement.text(2),
                static_cast<int>(statement.int64(3))};
        found = true;
        return {};
    }
    if (code != SQLITE_DONE) return failure(db_, code, path_);
    return {};
}

ArchiveOutcome Archive::history(int channel, const TimeRange& range,
                                std::vector<HistoryPoint>& points) {
    points.clear();
    if (channel < 0 || channel >= kArchiveChannelCount) {
        return {ArchiveStatus::Failed,
                "There is no archived channel number " + std::to_string(channel) + "."};
    }
    // The number comes from the check above, never from outside input.
    Statement statement(db_,
                        "SELECT pass.time, pass.id, channel_values.vals FROM pass JOIN"
                        " channel_values ON channel_values.channel = " +
                            std::to_string(channel) + " AND channel_values.pass_id = pass.id" +
                            rangeCondition(range, "pass.time") + " ORDER BY pass.time, pass.id");
    if (statement.prepareCode() != SQLITE_OK) return failure(db_, statement.prepareCode(), path_);
    bindRange(statement, range);
    int code;
    while ((code = statement.step()) == SQLITE_ROW) {
        GroupValues values(statement.blob(2));
        int group = 0;
        std::optional<double> value;
        while (values.next(group, value)) {
            if (value) points.push_back({statement.int64(0), statement.int64(1), group, *value});
        }
        if (values.damaged()) {
            code = SQLITE_CORRUPT;
            break;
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
        // The numbers come from the check above, never from outside input.
        const std::string table = "v" + std::to_string(i);
        columns += ", " + table + ".vals";
        joins += " JOIN channel_values " + table + " ON " + table +
                 ".channel = " + std::to_string(read[i]) + " AND " + table + ".pass_id = pass.id";
    }
    Statement statement(db_, "SELECT pass.time, pass.id, pass.file_name" + columns + " FROM pass" +
                                 joins + rangeCondition(range, "pass.time") +
                                 " ORDER BY pass.time, pass.id");
    if (statement.prepareCode() != SQLITE_OK) return failure(db_, statement.prepareCode(), path_);
    bindRange(statement, range);
    HistoryRow row;
    row.values.resize(channels.size());
    std::vector<GroupValues> values;
    int code;
    while ((code = statement.step()) == SQLITE_ROW) {
        row.time = statement.int64(0);
        row.passId = statement.int64(1);
        row.fileName = statement.text(2);
        values.clear();
        for (std::size_t i = 0; i < read.size(); ++i) {
            values.emplace_back(statement.blob(static_cast<int>(i) + 3));
        }
        // The rows of one pass list the same groups, read side by side.
        std::optional<double> value;
        while (values[0].next(row.group, value)) {
            if (!channels.empty()) row.values[0] = value;
            for (std::size_t i = 1; i < values.size(); ++i) {
                int group = 0;
                if (!values[i].next(group, row.values[i]) || group != row.group) {
                    return failure(db_, SQLITE_CORRUPT, path_);
                }
            }
            if (!sink(row)) return {};
        }
        if (values[0].damaged()) return failure(db_, SQLITE_CORRUPT, path_);
    }
    if (code != SQLITE_DONE) return failure(db_, code, path_);
    return {};
}

}  // namespace kestrova::archive
