#pragma once

// A temporary folder with an archive path in it, and passes made up for the tests.

#include <sqlite3.h>

#include "TempFolderTest.h"
#include "TestFiles.h"
#include "archive/Archive.h"

namespace kestrova::archive {

class ArchiveTest : public kestrova::testing::TempFolderTest {
protected:
    std::string archivePath() const { return pathOf("archive.sqlite"); }

    std::unique_ptr<Archive> open(const OpenOptions& options = {}) {
        ArchiveOutcome outcome;
        auto archive = Archive::Open(archivePath(), outcome, options);
        EXPECT_TRUE(outcome.ok()) << outcome.message;
        return archive;
    }

    // A pass of `groups` groups whose battery voltage is base + group number / 10; its
    // raw text names it, so passes with different names differ in content.
    static PassInput pass(UnixSeconds time, const std::string& name, double base, int groups = 2) {
        PassInput input{time, name, "raw text of " + name + "\r\n", {}};
        for (int g = 1; g <= groups; ++g) {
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
};

}  // namespace kestrova::archive
