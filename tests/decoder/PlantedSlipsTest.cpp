// The check over thousands of generated data files: well-formed files of random groups,
// some with typing slips planted on known rows. Every planted slip must be found on its
// line, and a file without slips must draw no warning.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "decoder/DataFileCheck.h"

namespace kestrova {
namespace {

// Each kind is one typing slip that plant can make on a row. make picks a kind by casting a number
// from 0 to kSlipKinds - 1, so kSlipKinds must equal the enumerator count.
enum class SlipKind {
    TrailingSpace,
    LeadingSpace,
    TwoSpaces,
    Tab,
    LookAlikeLetter,
    NonAscii,
    MissingByte,
    ExtraByte,
    MissingDigit,
    MissingSpace,
    EmptyRow,
};
constexpr int kSlipKinds = 11;

// bytes is the whole file text. slipLines holds the lines the check must warn on, including the
// first line of a pasted group.
struct PlantedFile {
    std::string bytes;
    std::set<int> slipLines;  // from 1
};

// Builds random well-formed files from a seeded generator, so every run produces the same files.
class SlipPlanter {
public:
    explicit SlipPlanter(unsigned seed) : random_(seed) {}

    // A file of 1 to 20 random groups, frames in either order, with slips planted on as
    // many different rows (never the last, whose emptiness would only end the file), and,
    // when pasteGroup, one group pasted twice.
    PlantedFile make(int slips, bool pasteGroup) {
        // A paste overwrites the group after the copied one, so it needs at least two groups.
        const int groups = pick(pasteGroup ? 2 : 1, 20);
        std::vector<std::string> rows;
        for (int g = 0; g < groups; ++g) addGroup(rows);
        PlantedFile file;
        std::vector<int> free;
        for (int r = 0; r + 1 < static_cast<int>(rows.size()); ++r) free.push_back(r);
        if (pasteGroup) {
            const int g = pick(0, groups - 2);
            const auto from = rows.begin() + 6 * g;
            std::copy(from, from + 6, from + 6);
            file.slipLines.insert(6 * (g + 1) + 1);
            // A slip in either copy would hide the paste.
            free.erase(std::remove_if(free.begin(), free.end(),
                                      [g](int r) { return r / 6 == g || r / 6 == g + 1; }),
                       free.end());
        }
        // Shuffling and then taking the first entries puts each slip on a different row; when
        // there are fewer free rows than slips, fewer are planted.
        std::shuffle(free.begin(), free.end(), random_);
        for (int s = 0; s < slips && s < static_cast<int>(free.size()); ++s) {
            const int row = free[static_cast<std::size_t>(s)];
            plant(rows[static_cast<std::size_t>(row)],
                  static_cast<SlipKind>(pick(0, kSlipKinds - 1)));
            file.slipLines.insert(row + 1);
        }
        static const char* const kLineEnds[] = {"\r\n", "\n", "\r"};
        // One line end is used for the whole file, and every row, the last included, ends with it.
        const std::string end = kLineEnds[pick(0, 2)];
        for (const std::string& row : rows) file.bytes += row + end;
        return file;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void addGroup(std::vector<std::string>& rows) {
        const int firstParity = pick(0, 1);
        for (int frame = 0; frame < 2; ++frame) {
            for (int row = 0; row < 3; ++row) {
                std::string line;
                for (int column = 0; column < 10; ++column) {
                    int byte = pick(0, 255);
                    // Frame 0 gets the parity firstParity and frame 1 the other, so the two frame
                    // starts always differ in parity. For example, byte 157 with firstParity 1
                    // becomes 157 in frame 0 and 156 in frame 1.
                    if (row == 0 && column == 0) byte = byte - byte % 2 + (firstParity ^ frame);
                    static constexpr char kDigits[] = "0123456789ABCDEFabcdef";
                    // A shift of 6 moves digit values 10 to 15 from "ABCDEF" to "abcdef" in
                    // kDigits; this happens for about one row value in ten.
                    const int caseShift = pick(0, 9) == 0 ? 6 : 0;  // now and then lower case
                    const auto digit = [&](int value) {
                        return kDigits[value >= 10 ? value + caseShift : value];
                    };
                    if (column > 0) line += ' ';
                    line += digit(byte >> 4);
                    line += digit(byte & 15);
                }
                rows.push_back(line);
            }
        }
    }

    // A random place of a byte (0..9) or of a separator (0..8) in a row of 29 characters.
    std::size_t bytePlace() { return static_cast<std::size_t>(3 * pick(0, 9)); }
    // In a 29-character row of ten two-digit bytes, byte k starts at 3k and separator k sits at 3k
    // + 2.
    std::size_t spacePlace() { return static_cast<std::size_t>(3 * pick(0, 8) + 2); }

    void plant(std::string& row, SlipKind kind) {
        static const char kLookAlikes[] = {'O', 'o', 'l', 'I', 'S', 'G'};
        switch (kind) {
            case SlipKind::TrailingSpace:
                row += ' ';
                break;
            case SlipKind::LeadingSpace:
                row.insert(0, 1, ' ');
                break;
            case SlipKind::TwoSpaces:
                row.insert(spacePlace(), 1, ' ');
                break;
            case SlipKind::Tab:
                row[spacePlace()] = '\t';
                break;
            case SlipKind::LookAlikeLetter:
                row[bytePlace() + static_cast<std::size_t>(pick(0, 1))] =
                    kLookAlikes[pick(0, sizeof kLookAlikes - 1)];
                break;
            case SlipKind::NonAscii:
                // Replaces one digit with a two-byte non-ASCII sequence, which lengthens the row
                // by one.
                row.replace(bytePlace() + static_cast<std::size_t>(pick(0, 1)), 1, "\xC3\x96");
                break;
            case SlipKind::MissingByte: {
                const std::size_t at = bytePlace();
                // Byte 9 at place 27 has no space after it, so its preceding space is erased with
                // it; any other byte is erased together with the space that follows.
                row.erase(at == 27 ? at - 1 : at, 3);
                break;
            }
            case SlipKind::ExtraByte: {
                const std::size_t at = bytePlace();
                // Repeats the chosen byte and a space in front of it, giving eleven bytes.
                row.insert(at, row.substr(at, 2) + " ");
                break;
            }
            case SlipKind::MissingDigit:
                row.erase(bytePlace() + static_cast<std::size_t>(pick(0, 1)), 1);
                break;
            case SlipKind::MissingSpace:
                row.erase(spacePlace(), 1);
                break;
            case SlipKind::EmptyRow:
                row.clear();
                break;
        }
    }

    std::mt19937 random_;
};

// Only warnings count as finding a slip; findings of other severities are not counted here.
std::set<int> warnedLines(const FileCheck& check) {
    std::set<int> lines;
    for (const Finding& f : check.findings) {
        if (f.severity == FindingSeverity::Warning) lines.insert(f.line);
    }
    return lines;
}

TEST(PlantedSlips, EverySlipIsFoundOnItsLineAndCleanFilesDrawNoWarning) {
    SlipPlanter planter(20261213);
    int slipFiles = 0, slips = 0, found = 0, dataErrors = 0, cleanFiles = 0, cleanWarned = 0;
    for (int n = 0; n < 4000; ++n) {
        // One file in four is clean, and the others get 1 to 3 slips. A paste happens when n % 10
        // == 1, which only falls on odd n and so never on a clean file.
        const bool clean = n % 4 == 0;
        const PlantedFile file = planter.make(clean ? 0 : 1 + n % 3, !clean && n % 10 == 1);
        const FileCheck check = CheckDataFile(file.bytes);
        const std::set<int> warned = warnedLines(check);
        if (clean) {
            ++cleanFiles;
            // A clean file must draw no warning and no error.
            if (check.count(FindingSeverity::Warning) + check.count(FindingSeverity::Error) > 0) {
                ++cleanWarned;
                ADD_FAILURE() << "a clean file was warned about:\n" << file.bytes;
            }
            continue;
        }
        ++slipFiles;
        // A file that would not decode is counted for the report but does not fail the test.
        dataErrors += check.decodes() ? 0 : 1;
        for (int line : file.slipLines) {
            ++slips;
            if (warned.count(line) != 0) {
                ++found;
            } else {
                ADD_FAILURE() << "no warning on line " << line << " of:\n" << file.bytes;
            }
        }
    }
    std::cout << "planted " << slips << " slips in " << slipFiles << " files: " << found
              << " found on their lines (" << dataErrors << " files would not decode); "
              << cleanWarned << " of " << cleanFiles << " clean files warned about\n";
    EXPECT_EQ(found, slips);
    EXPECT_EQ(cleanWarned, 0);
}

}  // namespace
}  // namespace kestrova
