#pragma once

// An SQLite database file opened by the tests themselves, as another program would open
// it: to look at what the archive wrote, to make an archive as an older kestrova left it,
// or to hold its lock.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kestrova::testing {

// A connection of its own to the database at a path (made when there is none), closed
// when it goes. A failure to open, to run or to read fails the test.
class SqliteFile {
public:
    explicit SqliteFile(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK) << path;
    }
    ~SqliteFile() { close(); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Runs one or more statements.
    void run(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }

    // The rows a query gives, each as its fields joined by "|": a number as "%.17g"
    // writes it, NULL as "NULL".
    std::vector<std::string> rows(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(db_);
        std::vector<std::string> rows;
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                if (i > 0) row += '|';
                row += fieldText(statement, i);
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rows;
    }

    // Lets go of the database now, with any lock it holds.
    void close() {
        sqlite3_close(db_);
        db_ = nullptr;
    }

    static std::string numberText(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    }

private:
    static std::string fieldText(sqlite3_stmt* statement, int column) {
        switch (sqlite3_column_type(statement, column)) {
            case SQLITE_NULL:
                return "NULL";
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                return numberText(sqlite3_column_double(statement, column));
            default: {
                const auto* bytes =
                    static_cast<const char*>(sqlite3_column_blob(statement, column));
                const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
                return bytes == nullptr ? std::string() : std::string(bytes, size);
            }
        }
    }

    sqlite3* db_ = nullptr;
};

}  // namespace kestrova::testing
