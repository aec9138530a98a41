#include "archive/ArchiveSchema.h"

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
    };
    return migrations;
}

}  // namespace kestrova::archive
