#pragma once

// A temporary folder with an archive path in it, and passes made up for the tests.

#include <sqlite3.h>

#include <cstdio>
#include <functional>

#include "TempFolderTest.h"
#include "TestFiles.h"
#include "archive/Archive.h"

namespace kestrova::archive {

// The bytes of a file of tests/fixtures.
inline std::string fixture(const std::string& name) {
    return testing::ReadFileBytes(std::string(KESTROVA_FIXTURES) + "/" + name);
}

class ArchiveTest : public kestrova::testing::TempFolderTest {
protected:
    std::string archivePath() const { return pathOf("archive.sqlite"); }

    std::unique_ptr<Archive> open(const OpenOptions& options = {}) {
        ArchiveOutcome outcome;
        auto archive = Archive::Open(archivePath(), outcome, options);
        EXPECT_TRUE(outcome.ok()) << outcome.message;
        return archive;
    }

    // The six rows of group g of a made-up pass: the first group of sample12.txt with
    // eight bytes of its fifth row drawn from the pass's name, base and group, so that
    // passes of different names or bases differ in every group.
    static std::string groupRows(const std::string& name, double base, int g) {
        std::size_t hash =
            std::hash<std::string>{}(name + "/" + std::to_string(base) + "/" + std::to_string(g));
        std::string fifth;
        for (int i = 0; i < 8; ++i, hash >>= 8) {
            char byte[4];
            std::snprintf(byte, sizeof byte, "%02X ", static_cast<unsigned>(hash & 0xff));
            fifth += byte;
        }
        return "9C 03 63 08 01 5B 00 01 00 00\r\n"
               "00 00 30 F7 78 7E 60 93 90 B0\r\n"
               "AB 52 A8 01 DA 88 8B 8B 8D 8D\r\n"
               "D5 02 00 0A 20 00 C8 40 00 00\r\n" +
               fifth + "89 8A\r\n" + "00 00 00 83 89 B3 F7 00 00 00\r\n";
    }

    // A pass of `groups` groups whose battery voltage is base + group number / 10; its
    // raw text is made from its name and base, so passes with different ones differ in
    // content.
    static PassInput pass(UnixSeconds time, const std::string& name, double base, int groups = 2) {
        PassInput input{time, name, "", {}};
        for (int g = 1; g <= groups; ++g) {
            input.rawText += groupRows(name, base, g);
            GroupRecord group;
            group.number = g;
            group.status.fill("ON");
            group.values[4] = base + g / 10.0;  // Battery Voltage
            input.groups.push_back(group);
        }
        return input;
    }

    void add(Archive& archive, const std::vector<PassInput>& passes) {
        std::vector<AddedPass> added;
        const ArchiveOutcome outcome = archive.addPasses(passes, added);
        ASSERT_TRUE(outcome.ok()) << outcome.message;
    }

    static std::vector<std::string> fileNames(Archive& archive) {
        std::vector<PassSummary> passes;
        EXPECT_TRUE(archive.listPasses({}, passes).ok());
        std::vector<std::string> names;
        for (const PassSummary& p : passes) names.push_back(p.fileName);
        return names;
    }

    // The rows that SQL reads from the archive file (or the one at path) through a
    // connection of its own, each as its fields joined by "|": a number as "%.17g" writes
    // it, NULL as "NULL".
    std::vector<std::string> queryRows(const std::string& sql, std::string path = {}) const {
        if (path.empty()) path = archivePath();
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        std::vector<std::string> rows;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                if (i > 0) row += '|';
                row += fieldText(statement, i);
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows;
    }

    static std::string numberText(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    }

    // Runs SQL on the archive file through a connection of its own.
    void runSql(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(archivePath().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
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
};

}  // namespace kestrova::archive
