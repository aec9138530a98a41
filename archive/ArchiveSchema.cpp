#include "archive/ArchiveSchema.h"

#include "archive/CompactStorage.h"
#include "archive/SqliteCalls.h"

namespace kestrova::archive {

namespace {

// The warnings of the check of mistyped rows, kept with each pass so that lists can mark
// the passes that have them.
constexpr const char* kPassWarningTable =
    "CREATE TABLE pass_warning ("
    " pass_id INTEGER NOT NULL REFERENCES pass(id) ON DELETE CASCADE,"
    " line INTEGER NOT NULL,"
    " col INTEGER NOT NULL,"
    " message TEXT NOT NULL);"
    "CREATE INDEX pass_warning_by_pass ON pass_warning (pass_id);";

// Column names of the group table as SQL, frozen with the schema.
std::string groupTableSql() {
    std::string sql =
        "CREATE TABLE grp ("
        " pass_id INTEGER NOT NULL REFERENCES pass(id) ON DELETE CASCADE,"
        " number INTEGER NOT NULL CHECK (number BETWEEN 1 AND 20)";
    for (const char* column : kStatusColumns)
        (sql += ", ") += column + std::string(" TEXT NOT NULL");
    for (const char* column : kChannelColumns) (sql += ", ") += column + std::string(" REAL");
    return sql + ", PRIMARY KEY (pass_id, number)) WITHOUT ROWID;";
}

// Passes archived before they were known by content get its hash, read again from their
// raw text, and lose the groups that had rows missing.
int identifyArchivedPasses(sqlite3* db) {
    return forEachPass(db, [db](std::int64_t id) {
        std::string rawText;
        {
            Statement read(db, "SELECT raw_text FROM pass_text WHERE pass_id = ?1");
            if (read.prepareCode() != SQLITE_OK) return read.prepareCode();
            read.bind(1, id);
            const int code = read.step();
            if (code != SQLITE_ROW) return code == SQLITE_DONE ? SQLITE_CORRUPT : code;
            rawText = read.text(0);
        }
        const PassContent content = ReadPassContent(rawText);
        // The numbers come from this reading, never from outside input.
        std::string complete;
        for (const int number : content.completeGroups) {
            complete += (complete.empty() ? "" : ",") + std::to_string(number);
        }
        int code = runStatement(
            db, "DELETE FROM grp WHERE pass_id = ?1 AND number NOT IN (" + complete + ")",
            [&](Statement& s) { s.bind(1, id); });
        const std::string hash = ContentHash(content.bytes);
        if (code == SQLITE_OK) {
            code = runStatement(db,
                                "UPDATE pass SET content_hash = ?2, group_count ="
                                " (SELECT count(*) FROM grp WHERE pass_id = ?1) WHERE id = ?1",
                                [&](Statement& s) {
                                    s.bind(1, id);
                                    s.bindText(2, hash);
                                });
        }
        return code;
    });
}

// " main_relay, dcm, ...": the columns of the status items, each after prefix.
std::string statusColumnList() {
    std::string list;
    for (const char* column : kStatusColumns)
        list += (list.empty() ? "" : ", ") + std::string(column);
    return list;
}

std::string channelColumnList(const std::string& prefix) {
    std::string list;
    for (const char* column : kChannelColumns) list += ", " + prefix + column;
    return list;
}

// Schema 5: each set of status items once and the groups with its id, the values of each
// channel and pass in one row of channel_values (see CompactStorage.h), the raw texts
// compressed. compactArchivedPasses copies the passes over.
std::string compactSchemaSql() {
    std::string statusSet = "CREATE TABLE status_set (id INTEGER PRIMARY KEY";
    for (const char* column : kStatusColumns) {
        (statusSet += ", ") += column + std::string(" TEXT NOT NULL");
    }
    statusSet += ", UNIQUE (" + statusColumnList() + "));";
    return statusSet + "INSERT INTO status_set (" + statusColumnList() + ") SELECT DISTINCT " +
           statusColumnList() +
           " FROM grp;"
           "CREATE TABLE grp_compact ("
           " pass_id INTEGER NOT NULL REFERENCES pass(id) ON DELETE CASCADE,"
           " number INTEGER NOT NULL CHECK (number BETWEEN 1 AND 20),"
           " status_id INTEGER NOT NULL REFERENCES status_set(id),"
           " PRIMARY KEY (pass_id, number)) WITHOUT ROWID;"
           // By channel first, so that one channel's rows lie together. No foreign key:
           // SQLite would look for a removed pass's rows through the whole table; the
           // archive removes them itself.
           "CREATE TABLE channel_values ("
           " channel INTEGER NOT NULL,"
           " pass_id INTEGER NOT NULL,"
           " vals BLOB NOT NULL,"
           " PRIMARY KEY (channel, pass_id)) WITHOUT ROWID;"
           "CREATE TABLE pass_text_packed ("
           " pass_id INTEGER PRIMARY KEY REFERENCES pass(id) ON DELETE CASCADE,"
           " size INTEGER NOT NULL,"
           " packed BLOB NOT NULL);";
}

// Copies every group into the compact tables, its status items found in status_set, and
// every raw text packed; the old tables go.
int compactArchivedPasses(sqlite3* db) {
    {
        std::string join;
        for (const char* column : kStatusColumns) {
            join += std::string(join.empty() ? "" : " AND ") + "status_set." + column + " = grp." +
                    column;
        }
        Statement read(db, "SELECT grp.pass_id, grp.number, status_set.id" +
                               channelColumnList("grp.") + " FROM grp JOIN status_set ON " + join +
                               " ORDER BY grp.pass_id, grp.number");
        Statement writeGroup(
            db, "INSERT INTO grp_compact (pass_id, number, status_id) VALUES (?1, ?2, ?3)");
        Statement writeValues(
            db, "INSERT INTO channel_values (channel, pass_id, vals) VALUES (?1, ?2, ?3)");
        for (const Statement* statement : {&read, &writeGroup, &writeValues}) {
            if (statement->prepareCode() != SQLITE_OK) return statement->prepareCode();
        }
        // The groups of the pass being read, and each channel's values in them.
        std::vector<int> groups;
        std::array<std::vector<std::optional<double>>, kArchiveChannelCount> values;
        std::int64_t passId = 0;
        const auto writePass = [&] {
            for (std::size_t channel = 0; channel < values.size(); ++channel) {
                const std::string packed = PackChannelValues(groups, values[channel]);
                writeValues.reset();
                writeValues.bind(1, static_cast<std::int64_t>(channel));
                writeValues.bind(2, passId);
                writeValues.bindBlob(3, packed);
                if (const int code = writeValues.step(); code != SQLITE_DONE) return code;
                values[channel].clear();
            }
            groups.clear();
            return SQLITE_OK;
        };
        int code;
        while ((code = read.step()) == SQLITE_ROW) {
            if (read.int64(0) != passId) {
                if (passId != 0 && (code = writePass()) != SQLITE_OK) return code;
                passId = read.int64(0);
            }
            writeGroup.reset();
            for (int column = 0; column < 3; ++column) {
                writeGroup.bind(column + 1, read.int64(column));
            }
            if ((code = writeGroup.step()) != SQLITE_DONE) return code;
            groups.push_back(static_cast<int>(read.int64(1)));
            for (int channel = 0; channel < kArchiveChannelCount; ++channel) {
                const int column = channel + 3;
                values[static_cast<std::size_t>(channel)].push_back(
                    sqlite3_column_type(read.get(), column) == SQLITE_NULL
                        ? std::nullopt
                        : std::optional<double>(read.real(column)));
            }
        }
        if (code != SQLITE_DONE) return code;
        if (passId != 0 && (code = writePass()) != SQLITE_OK) return code;
    }
    {
        Statement read(db, "SELECT pass_id, raw_text FROM pass_text");
        Statement write(db,
                        "INSERT INTO pass_text_packed (pass_id, size, packed) VALUES (?1, ?2, ?3)");
        if (read.prepareCode() != SQLITE_OK) return read.prepareCode();
        if (write.prepareCode() != SQLITE_OK) return write.prepareCode();
        TextPacker packer;
        int code;
        while ((code = read.step()) == SQLITE_ROW) {
            const std::string rawText = read.text(1);
            const std::string packed = packer.pack(rawText);
            write.reset();
            write.bind(1, read.int64(0));
            write.bind(2, static_cast<std::int64_t>(rawText.size()));
            write.bindBlob(3, packed);
            if ((code = write.step()) != SQLITE_DONE) return code;
        }
        if (code != SQLITE_DONE) return code;
    }
    return execute(db,
                   "DROP TABLE grp; ALTER TABLE grp_compact RENAME TO grp;"
                   "DROP TABLE pass_text; ALTER TABLE pass_text_packed RENAME TO pass_text;");
}

}  // namespace

const std::array<Migration, kSchemaVersion>& Migrations() {
    static const std::array<Migration, kSchemaVersion> migrations = {
        // Raw texts stand in a table of their own, so that listing passes and reading
        // histories never page through them.
        Migration{"CREATE TABLE pass ("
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
                  groupTableSql()},
        // Ids are never given twice (AUTOINCREMENT), so that a stale id removes nothing;
        // the table is built again as SQLite requires, its rows and ids kept. The
        // archive gets its mark.
        Migration{"CREATE TABLE pass_numbered ("
                  " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                  " time INTEGER NOT NULL,"
                  " file_name TEXT NOT NULL,"
                  " group_count INTEGER NOT NULL,"
                  " content_hash TEXT NOT NULL,"
                  " added_at INTEGER NOT NULL);"
                  "INSERT INTO pass_numbered (id, time, file_name, group_count, content_hash,"
                  " added_at) SELECT id, time, file_name, group_count, content_hash, added_at"
                  " FROM pass;"
                  "DROP TABLE pass;"
                  "ALTER TABLE pass_numbered RENAME TO pass;"
                  "CREATE INDEX pass_by_time ON pass (time);"
                  "CREATE INDEX pass_by_hash ON pass (content_hash);"
                  "PRAGMA application_id = " +
                  std::to_string(kApplicationId) + ";"},
        // Passes are known by their decoded content, read again from the raw text when
        // needed (storing it would grow the archive by a tenth); a file name finds the
        // passes a new one may replace.
        Migration{"CREATE INDEX pass_by_file_name ON pass (file_name);", identifyArchivedPasses},
        Migration{kPassWarningTable},
        // Some 1.6 kB a pass instead of 10.4 kB, and a history reads its channel only.
        Migration{compactSchemaSql(), compactArchivedPasses},
    };
    return migrations;
}

}  // namespace kestrova::archive
