#pragma once

// The archive's thin layer over SQLite's C calls: a prepared statement, a transaction that
// rolls back unless committed, SQL run for its effect, and a failed call worded for the
// user. Only the archive's own files include it.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "archive/Archive.h"

namespace kestrova::archive {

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
    // The bytes of a text or blob column, valid until the next step or reset.
    std::string_view blob(int column) const {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return bytes == nullptr
                   ? std::string_view()
                   : std::string_view(
                         bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }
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

// The outcome for an archive whose file PRAGMA quick_check finds damaged (finding).
ArchiveOutcome damaged(const std::string& path, const std::string& finding);

// The outcome of a failed SQLite call, worded for the user.
ArchiveOutcome failure(sqlite3* db, int code, const std::string& path);

// Runs SQL that returns no rows.
int execute(sqlite3* db, const char* sql);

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

// Runs step on every pass, one at a time, until one fails; returns the first failing code.
int forEachPass(sqlite3* db, const std::function<int(std::int64_t id)>& step);

// Prepares sql, binds its parameters by bindAll and runs it; SQLITE_OK when it ran.
int runStatement(sqlite3* db, const std::string& sql,
                 const std::function<void(Statement&)>& bindAll);

}  // namespace kestrova::archive
