#include "archive/Archive.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "decoder/DataFileCheck.h"

namespace kestrova::archive {

namespace {

// Column names of the group table, frozen with the schema: index i of GroupRecord holds
// the value of column i. A new channel or item means a new schema version.
constexpr std::array<const char*, kStatusItemCount> kStatusColumns = {
    "main_relay",
    "dcm",
    "sram",
    "packet",
    "jta",
    "jtd",
    "gas",
    "sas",
    "uvc",
    "uvc_level",
    "pcu_mode",
    "pcu_level",
    "battery_mode",
    "battery_logic",
    "data_collect_mode",
    "data_replay_mode",
    "packet_mode_hk",
    "packet_mode_data",
    "digitalker_mode",
    "digital_tx",
    "cw_telemetry",
};
constexpr std::array<const char*, kArchiveChannelCount> kChannelColumns = {
    "spin_period_msec",
    "sun_angle_deg",
    "solar_current_mA",
    "battery_current_mA",
    "battery_voltage_V",
    "battery_middle_voltage_V",
    "bus_voltage_V",
    "plus5v_stabilizer_voltage_V",
    "minus5v_stabilizer_voltage_V",
    "plus10v_stabilizer_voltage_V",
    "analog_tx_power_mW",
    "digital_tx_power_mW",
    "battery_cell_temp_C",
    "structure_temp_1_C",
    "structure_temp_2_C",
    "structure_temp_3_C",
    "structure_temp_4_C",
    "gas_x_nT",
    "gas_z_nT",
    "solar_panel_temp_1_C",
    "solar_panel_temp_2_C",
    "solar_panel_temp_3_C",
    "digital_tx_temp_C",
};

// The warnings of the check of mistyped rows, kept with each pass so that lists can mark
// the passes that have them.
std::string PassWarningTable() {
    return "CREATE TABLE pass_warning ("
           " pass_id INTEGER NOT NULL REFERENCES pass(id) ON DELETE CASCADE,"
           " line INTEGER NOT NULL,"
           " col INTEGER NOT NULL,"
           " message TEXT NOT NULL);"
           "CREATE INDEX pass_warning_by_pass ON pass_warning (pass_id);";
}

// Migration i takes an archive from user_version i to i + 1; it runs in the same
// transaction as the version change, so an archive is always at one whole version.
const std::array<std::string, kSchemaVersion>& Migrations() {
    static const std::array<std::string, kSchemaVersion> migrations = [] {
        std::string groupTable =
            "CREATE TABLE grp ("
            " pass_id INTEGER NOT NULL REFERENCES pass(id) ON DELETE CASCADE,"
            " number INTEGER NOT NULL CHECK (number BETWEEN 1 AND 20)";
        for (const char* column : kStatusColumns)
            (groupTable += ", ") += column + std::string(" TEXT NOT NULL");
        for (const char* column : kChannelColumns)
            (groupTable += ", ") += column + std::string(" REAL");
        groupTable += ", PRIMARY KEY (pass_id, number)) WITHOUT ROWID;";
        return std::array<std::string, kSchemaVersion>{
            // Raw texts stand in a table of their own, so that listing passes and reading
            // histories never page through them.
            "CREATE TABLE pass ("
            " id INTEGER PRIMARY KEY,"
            " time INTEGER NOT NULL,"
            " file_name TEXT NOT NULL,"
            " group_count INTEGER NOT NULL,"
            " content_hash TEXT NOT NULL,"
            " added_at INTEGER NOT NULL);"
            "CREATE TABLE pass_text ("
            " pass_id INTEGER PRIMARY KEY REFERENCES pass(id) ON DELETE CASCADE,"
            " raw_text BLOB NOT NULL);"
            "CREATE INDEX pass_by_time ON pass (time);"
            "CREATE INDEX pass_by_hash ON pass (content_hash);" +
                groupTable,
            PassWarningTable(),
        };
    }();
    return migrations;
}

// A prepared statement, finalised when it goes.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) {
        code_ = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepareCode() const { return code_; }
    sqlite3_stmt* get() const { return stmt_; }

    void bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    void bind(int index, double value) { sqlite3_bind_double(stmt_, index, value); }
    void bindNull(int index) { sqlite3_bind_null(stmt_, index); }
    void bindText(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    void bindBlob(int index, const std::string& bytes) {
        sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_STATIC);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(stmt_); }
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    std::int64_t int64(int column) const { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const { return sqlite3_column_double(stmt_, column); }
    std::string text(int column) const {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return bytes == nullptr
                   ? std::string()
                   : std::string(bytes,
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = SQLITE_OK;
};

// The outcome of a failed SQLite call, worded for the user.
ArchiveOutcome failure(sqlite3* db, int code, const std::string& path) {
    const std::string archive = "The archive \"" + path + "\"";
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {ArchiveStatus::Locked,
                    archive + " is in use by another program; try again when it is done."};
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return {ArchiveStatus::ReadOnly, archive + " is read-only; nothing was added to it."};
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return {ArchiveStatus::NotAnArchive,
                    archive +
                        " is not a kestrova archive (not a database or damaged); it was "
                        "left as it is."};
        default: {
            std::string reason = sqlite3_errstr(code);
            const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
            if (error != 0 && ((code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_FULL ||
                               (code & 0xff) == SQLITE_CANTOPEN)) {
                reason = std::strerror(error);
            }
            return {ArchiveStatus::Failed, archive + " cannot be used: " + reason + "."};
        }
    }
}

// Runs SQL that returns no rows.
int execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Rolls back an open transaction unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) {}
    ~Transaction() {
        if (open_) execute(db_, "ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // BEGIN IMMEDIATE: the write lock is taken at once, so a busy archive is found before
    // any work is done.
    int begin() {
        const int code = execute(db_, "BEGIN IMMEDIATE");
        open_ = code == SQLITE_OK;
        return code;
    }
    int commit() {
        const int code = execute(db_, "COMMIT");
        if (code == SQLITE_OK) open_ = false;
        return code;
    }

private:
    sqlite3* db_;
    bool open_ = false;
};

// "WHERE time >= ?1 AND time <= ?2" parts of a range query, bound by bindRange.
std::string rangeCondition(const TimeRange& range, const char* column) {
    std::string condition = " WHERE 1";
    if (range.from) condition += std::string(" AND ") + column + " >= :from";
    if (range.to) condition += std::string(" AND ") + column + " <= :to";
    return condition;
}

void bindRange(Statement& statement, const TimeRange& range) {
    if (range.from)
        statement.bind(sqlite3_bind_parameter_index(statement.get(), ":from"), *range.from);
    if (range.to) statement.bind(sqlite3_bind_parameter_index(statement.get(), ":to"), *range.to);
}

bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

std::string ContentHash(const std::string& rawText) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : rawText) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

Archive::Archive(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

Archive::~Archive() {
    sqlite3_close_v2(db_);
}

std::unique_ptr<Archive> Archive::Open(const std::string& path, ArchiveOutcome& outcome,
                                       const OpenOptions& options) {
    outcome = {};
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

    sqlite3* db = nullptr;
    const int flags = writing ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // The archive owns the connection from here, whatever happens next.
    std::unique_ptr<Archive> archive(new Archive(db, path));
    if (code != SQLITE_OK) {
        outcome = failure(db, code, path);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    // A history reads a whole channel across the archive; mapping the file spares the copy
    // of every page into SQLite's own cache (ten years of passes plot some 40 % faster).
    execute(db, "PRAGMA mmap_size = 1073741824");
    if (writing && sqlite3_db_readonly(db, "main") == 1) {
        outcome = failure(db, SQLITE_READONLY, path);
        return nullptr;
    }

    // Reading first: a file that is no database, or some other program's database, is
    // found before anything is written to it.
    int version = 0;
    int tables = 0;
    {
        Statement read(db,
                       "SELECT (SELECT user_version FROM pragma_user_version),"
                       " (SELECT count(*) FROM sqlite_master)");
        code = read.prepareCode() != SQLITE_OK ? read.prepareCode() : read.step();
        if (code != SQLITE_ROW) {
            outcome = failure(db, code, path);
            return nullptr;
        }
        version = static_cast<int>(read.int64(0));
        tables = static_cast<int>(read.int64(1));
    }
    if (version > kSchemaVersion) {
        outcome = {ArchiveStatus::NewerSchema,
                   "The archive \"" + path + "\" was written by a newer kestrova (schema " +
                       std::to_string(version) + ", this one knows " +
                       std::to_string(kSchemaVersion) + "); it was left as it is."};
        return nullptr;
    }
    if (version == 0 && tables > 0) {
        outcome = {ArchiveStatus::NotAnArchive,
                   "The archive \"" + path +
                       "\" is a database of some other program; it was left as it is."};
        return nullptr;
    }
    if (!writing) {
        if (version < kSchemaVersion && tables > 0) {
            outcome = {ArchiveStatus::Failed, "The archive \"" + path +
                                                  "\" is of an older kestrova; open it for "
                                                  "writing once to bring it up to date."};
            return nullptr;
        }
        return archive;
    }

    // WAL lets the desktop program read while the command line writes, and the other way.
    if ((code = execute(db, "PRAGMA journal_mode = WAL")) != SQLITE_OK) {
        outcome = failure(db, code, path);
        return nullptr;
    }
    execute(db, "PRAGMA foreign_keys = ON");
    while (version < kSchemaVersion) {
        Transaction transaction(db);
        if ((code = transaction.begin()) != SQLITE_OK) {
            outcome = failure(db, code, path);
            return nullptr;
        }
        // Another program may have migrated while this one waited for the lock.
        Statement read(db, "SELECT user_version FROM pragma_user_version");
        if ((code = read.step()) != SQLITE_ROW) {
            outcome = failure(db, code, path);
            return nullptr;
        }
        version = static_cast<int>(read.int64(0));
        if (version >= kSchemaVersion) break;
        const std::string migration = Migrations()[static_cast<std::size_t>(version)] +
                                      "PRAGMA user_version = " + std::to_string(version + 1) + ";";
        if ((code = execute(db, migration.c_str())) != SQLITE_OK ||
            (code = transaction.commit()) != SQLITE_OK) {
            outcome = failure(db, code, path);
            return nullptr;
        }
        ++version;
    }
    return archive;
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

ArchiveOutcome Archive::addPasses(const NextPass& next, std::vector<AddedPass>& added,
                                  const PassAdded& onPassAdded) {
    added.clear();
    Transaction transaction(db_);
    if (const int code = transaction.begin(); code != SQLITE_OK) return failure(db_, code, path_);

    Statement find(db_,
                   "SELECT id FROM pass JOIN pass_text ON pass_text.pass_id = pass.id"
                   " WHERE content_hash = ?1 AND raw_text = ?2");
    Statement insertPass(db_,
                         "INSERT INTO pass (time, file_name, group_count, content_hash, added_at)"
                         " VALUES (?1, ?2, ?3, ?4, ?5)");
    Statement insertText(db_, "INSERT INTO pass_text (pass_id, raw_text) VALUES (?1, ?2)");
    std::string groupSql = "INSERT INTO grp (pass_id, number";
    std::string placeholders = "?1, ?2";
    int parameter = 2;
    for (const char* column : kStatusColumns) {
        (groupSql += ", ") += column;
        placeholders += ", ?" + std::to_string(++parameter);
    }
    for (const char* column : kChannelColumns) {
        (groupSql += ", ") += column;
        placeholders += ", ?" + std::to_string(++parameter);
    }
    Statement insertGroup(db_, groupSql + ") VALUES (" + placeholders + ")");
    Statement insertWarning(
        db_, "INSERT INTO pass_warning (pass_id, line, col, message) VALUES (?1, ?2, ?3, ?4)");
    for (const Statement* statement :
         {&find, &insertPass, &insertText, &insertGroup, &insertWarning}) {
        if (statement->prepareCode() != SQLITE_OK) {
            return failure(db_, statement->prepareCode(), path_);
        }
    }

    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    std::vector<AddedPass> result;
    for (PassInput pass; next(pass);) {
        const std::string hash = ContentHash(pass.rawText);
        find.reset();
        find.bindText(1, hash);
        find.bindBlob(2, pass.rawText);
        int code = find.step();
        if (code == SQLITE_ROW) {
            result.push_back({false, find.int64(0)});
            if (onPassAdded) onPassAdded(result.size());
            continue;
        }
        if (code != SQLITE_DONE) return failure(db_, code, path_);

        insertPass.reset();
        insertPass.bind(1, pass.time);
        insertPass.bindText(2, pass.fileName);
        insertPass.bind(3, static_cast<std::int64_t>(pass.groups.size()));
        insertPass.bindText(4, hash);
        insertPass.bind(5, now);
        if ((code = insertPass.step()) != SQLITE_DONE) return failure(db_, code, path_);
        const std::int64_t id = sqlite3_last_insert_rowid(db_);
        insertText.reset();
        insertText.bind(1, id);
        insertText.bindBlob(2, pass.rawText);
        if ((code = insertText.step()) != SQLITE_DONE) return failure(db_, code, path_);

        for (const GroupRecord& group : pass.groups) {
            insertGroup.reset();
            insertGroup.bind(1, id);
            insertGroup.bind(2, std::int64_t{group.number});
            int index = 2;
            for (const std::string& status : group.status) insertGroup.bindText(++index, status);
            for (const std::optional<double>& value : group.values) {
                if (value) {
                    insertGroup.bind(++index, *value);
                } else {
                    insertGroup.bindNull(++index);
                }
            }
            if ((code = insertGroup.step()) != SQLITE_DONE) return failure(db_, code, path_);
        }
        for (const Finding& finding : CheckDataFile(pass.rawText).findings) {
            if (finding.severity != FindingSeverity::Warning) continue;
            insertWarning.reset();
            insertWarning.bind(1, id);
            insertWarning.bind(2, std::int64_t{finding.line});
            insertWarning.bind(3, std::int64_t{finding.column});
            insertWarning.bindText(4, finding.message);
            if ((code = insertWarning.step()) != SQLITE_DONE) return failure(db_, code, path_);
        }
        result.push_back({true, id});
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
    // Groups go first by hand as well: an archive opened without foreign keys on must not
    // keep orphans.
    for (const char* sql :
         {"DELETE FROM grp WHERE pass_id = ?1", "DELETE FROM pass_warning WHERE pass_id = ?1",
          "DELETE FROM pass_text WHERE pass_id = ?1", "DELETE FROM pass WHERE id = ?1"}) {
        Statement statement(db_, sql);
        statement.bind(1, id);
        if (const int code = statement.step(); code != SQLITE_DONE)
            return failure(db_, code, path_);
    }
    removed = sqlite3_changes(db_) > 0;
    if (const int code = transaction.commit(); code != SQLITE_OK) return failure(db_, code, path_);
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
                        "SELECT id, time, file_name, raw_text, group_count"
                        " FROM pass JOIN pass_text ON pass_text.pass_id = pass.id WHERE id = ?1");
    if (statement.prepareCode() != SQLITE_OK) return failure(db_, statement.prepareCode(), path_);
    statement.bind(1, id);
    const int code = statement.step();
    if (code == SQLITE_ROW) {
        pass = {statement.int64(0), statement.int64(1), statement.text(2),
                static_cast<int>(statement.int64(4))};
        rawText = statement.text(3);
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
    // The column comes from the fixed table above, never from outside input.
    const std::string column = kChannelColumns[static_cast<std::size_t>(channel)];
    Statement statement(db_, "SELECT pass.time, pass.id, grp.number, grp." + column +
                                 " FROM pass JOIN grp ON grp.pass_id = pass.id" +
                                 rangeCondition(range, "pass.time") + " AND grp." + column +
                                 " IS NOT NULL ORDER BY pass.time, pass.id, grp.number");
    if (statement.prepareCode() != SQLITE_OK) return failure(db_, statement.prepareCode(), path_);
    bindRange(statement, range);
    int code;
    while ((code = statement.step()) == SQLITE_ROW) {
        points.push_back({statement.int64(0), statement.int64(1),
                          static_cast<int>(statement.int64(2)), statement.real(3)});
    }
    if (code != SQLITE_DONE) {
        points.clear();
        return failure(db_, code, path_);
    }
    return {};
}

}  // namespace kestrova::archive
