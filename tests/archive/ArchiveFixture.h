#pragma once

// A temporary folder with an archive path in it, and passes made up for the tests from raw
// text that the decoder reads, as a user's files are.

#include <cmath>
#include <cstdio>
#include <functional>

#include "DecodedPass.h"
#include "SqliteFile.h"
#include "TempFolderTest.h"
#include "TestFiles.h"
#include "TestTimes.h"
#include "archive/Archive.h"
#include "decoder/ChannelCatalogue.h"

namespace kestrova::archive {

// The bytes of a file of tests/fixtures.
inline std::string fixture(const std::string& name) {
    return testing::ReadFileBytes(std::string(KESTROVA_FIXTURES) + "/" + name);
}

// Every channel, in catalogue order.
inline std::vector<int> allChannels() {
    std::vector<int> channels(kArchiveChannelCount);
    for (int i = 0; i < kArchiveChannelCount; ++i) channels[static_cast<std::size_t>(i)] = i;
    return channels;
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

    // The raw text of a made-up pass of `groups` groups: each the first group of
    // sample12.txt with the battery voltage byte set so that the voltage decodes to
    // base + group number / 10, and eight bytes of its fifth row drawn from the pass's
    // name, base and group, so that passes of different names or bases differ in every
    // group. Its sun sensor sees no sun.
    static std::string passText(const std::string& name, double base, int groups = 2) {
        std::string text;
        for (int g = 1; g <= groups; ++g) text += groupRows(name, base, g);
        return text;
    }

    // A pass of passText, decoded.
    static PassInput pass(UnixSeconds time, const std::string& name, double base, int groups = 2) {
        return testing::DecodedPass(time, name, passText(name, base, groups));
    }

    // Sets the byte at (line, column), both from 0, of a text of passText's layout.
    static void setByte(std::string& text, int line, int column, int byte) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(byte));
        text.replace(static_cast<std::size_t>(line * kLineChars + column * 3), 2, digits);
    }

    // The sun sensor's byte in a group's fifth row.
    static constexpr int kSunColumn = 4;

    // Three passes a day apart from `first`: a.txt (2 groups), b.txt (1), c.txt (3) of
    // bases 14, 13 and 12. The sun sensor sees the sun in the odd groups: 19.5 degrees in
    // group 1, 86.5 in group 3. The battery current (-118.4 mA in every group) is taken out
    // of every pass but b.txt, since no file lacks it, so that a channel is empty in whole
    // passes.
    static std::vector<PassInput> threeDays(UnixSeconds first) {
        constexpr int kBatteryCurrentSlot = 3;
        const struct {
            const char* name;
            double base;
            int groups;
        } made[] = {{"a.txt", 14.0, 2}, {"b.txt", 13.0, 1}, {"c.txt", 12.0, 3}};
        std::vector<PassInput> passes;
        for (const auto& m : made) {
            std::string text = passText(m.name, m.base, m.groups);
            // Gray codes of the angles above 16.5 degrees: 3 and 70.
            setByte(text, 4, kSunColumn, 0x02);
            if (m.groups >= 3) setByte(text, 2 * 6 + 4, kSunColumn, 0x65);
            PassInput input = testing::DecodedPass(
                first + testing::kDay * static_cast<UnixSeconds>(passes.size()), m.name, text);
            if (input.fileName != "b.txt") {
                for (GroupRecord& group : input.groups) group.values[kBatteryCurrentSlot].reset();
            }
            passes.push_back(input);
        }
        return passes;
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
    // connection of its own, as SqliteFile::rows gives them.
    std::vector<std::string> queryRows(const std::string& sql, std::string path = {}) const {
        return testing::SqliteFile(path.empty() ? archivePath() : path).rows(sql);
    }

    static std::string numberText(double value) { return testing::SqliteFile::numberText(value); }

    // Runs SQL on the archive file through a connection of its own.
    void runSql(const std::string& sql) const { testing::SqliteFile(archivePath()).run(sql); }

private:
    // Ten bytes, nine spaces and CR LF.
    static constexpr int kLineChars = 31;

    static std::string groupRows(const std::string& name, double base, int g) {
        std::size_t hash =
            std::hash<std::string>{}(name + "/" + std::to_string(base) + "/" + std::to_string(g));
        std::string text =
            "9C 03 63 08 01 5B 00 01 00 00\r\n"
            "00 00 30 F7 78 7E 60 93 90 B0\r\n"
            "AB 52 A8 01 DA 88 8B 8B 8D 8D\r\n"
            "D5 02 00 0A 20 00 C8 40 00 00\r\n"
            "00 00 00 00 00 00 00 00 89 8A\r\n"
            "00 00 00 83 89 B3 F7 00 00 00\r\n";
        for (int column = 0; column < 8; ++column, hash >>= 8) {
            // The sun sensor's byte keeps only its top bit, which tells no angle.
            setByte(text, 4, column, column == kSunColumn ? hash & 0x80 : hash & 0xff);
        }
        const ReportChannel& voltage = ReportChannels()[kBatteryVoltageSlot];
        setByte(text, voltage.rowInGroup, voltage.column,
                static_cast<int>(std::lround((base + g / 10.0) / voltage.factor)));
        return text;
    }
};

}  // namespace kestrova::archive
