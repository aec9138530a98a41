/*
 * Words the archive's failed SQLite calls for the user and runs two shapes of SQL: a read of every
 * pass id followed by a call for each, and one statement prepared, bound and stepped once. Each
 * runner returns an SQLite code, SQLITE_OK when all ran, for a caller to hand to failure.
 */
#include "archive/SqliteCalls.h"

#include <cstring>
#include <vector>

namespace kestrova::archive {

ArchiveOutcome damaged(const std::string& path, const std::string& finding) {
    return {ArchiveStatus::Damaged,
            "The archive \"" + path + "\" is damaged (" + finding +
                "); nothing was written to it. \"kestrova-cli archive check\" tells more."};
}

ArchiveOutcome failure(sqlite3* db, int code, const std::string& path) {
    const std::string archive = "The archive \"" + path + "\"";
    // Masking with 0xff keeps the primary code of an extended one, so SQLITE_BUSY_SNAPSHOT, which
    // is SQLITE_BUSY | (2 << 8), lands in the Locked case.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {ArchiveStatus::Locked,
                    archive + " is in use by another program; try again when it is done."};
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return {ArchiveStatus::ReadOnly, archive + " is read-only; it was left as it is."};
        case SQLITE_NOTADB:
            return {ArchiveStatus::NotAnArchive,
                    archive + " is not a kestrova archive (not a database); it was left as it is."};
        case SQLITE_CORRUPT:
            return damaged(path, sqlite3_errstr(code));
        default: {
            std::string reason = sqlite3_errstr(code);
            const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
            // Only for I/O, full-disk and cannot-open codes does a nonzero system error replace
            // SQLite's text, as ENOSPC words a full disk.
            if (error != 0 && ((code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_FULL ||
                               (code & 0xff) == SQLITE_CANTOPEN)) {
                reason = std::strerror(error);
            }
            return {ArchiveStatus::Failed, archive + " cannot be used: " + reason + "."};
        }
    }
}

int execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

int forEachPass(sqlite3* db, const std::function<int(std::int64_t id)>& step) {
    std::vector<std::int64_t> ids;
    {
        // The block finalises this read before any step runs, so no read of the table stays open
        // while steps change passes.
        Statement read(db, "SELECT id FROM pass");
        if (read.prepareCode() != SQLITE_OK) return read.prepareCode();
        int code;
        while ((code = read.step()) == SQLITE_ROW) ids.push_back(read.int64(0));
        if (code != SQLITE_DONE) return code;
    }
    for (const std::int64_t id : ids) {
        if (const int code = step(id); code != SQLITE_OK) return code;
    }
    return SQLITE_OK;
}

int runStatement(sqlite3* db, const std::string& sql,
                 const std::function<void(Statement&)>& bindAll) {
    Statement statement(db, sql);
    if (statement.prepareCode() != SQLITE_OK) return statement.prepareCode();
    bindAll(statement);
    const int code = statement.step();
    // A statement that yields rows, as with RETURNING, counts as run after its first row; further
    // rows are not stepped.
    return code == SQLITE_DONE || code == SQLITE_ROW ? SQLITE_OK : code;
}

}  // namespace kestrova::archive
