// Which decode supersedes which, measured on generated pairs of data files added to a real
// archive one after the other:
//   - genuinely different passes of a stable satellite: consecutive days, 5 to 20 groups,
//     the same status items, one to three channels one or two counts apart in every group,
//     under one name in one folder and in two folders. None may supersede the other.
//   - a file that grew by groups, and one corrected after one to three typing slips. Each
//     must supersede its earlier state.
// It also prints, per kind of typing slip, how many bytes of the decoded groups one slip
// changes: the figures behind kMostCorrectedBytes.
//
//   pass_pairs [--pairs N] [--seed N]      (bench/pass_pairs.sh runs it)

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "archive/PassIdentity.h"
#include "decoder/TlmDcdB.h"

namespace {

using kestrova::kColumns;
using kestrova::kRowsPerGroup;
namespace archive = kestrova::archive;

// Group 0 of the help window's sample, row by row.
constexpr int kSampleGroup[kRowsPerGroup][kColumns] = {
    {0x9C, 0x03, 0x63, 0x08, 0x01, 0x5B, 0x00, 0x01, 0x00, 0x00},
    {0x00, 0x00, 0x30, 0xF7, 0x78, 0x7E, 0x60, 0x93, 0x90, 0xB0},
    {0xAB, 0x52, 0xA8, 0x01, 0xDA, 0x88, 0x8B, 0x8B, 0x8D, 0x8D},
    {0x9D, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x74, 0xC5, 0xEC, 0x4E, 0x02, 0x00, 0x00, 0x89, 0x8A, 0x00},
    {0x00, 0x00, 0x00, 0x83, 0x89, 0x00, 0x00, 0x00, 0x00, 0x00},
};

// Cells of slowly changing analogue channels (battery voltage, temperatures): the ones a
// next day's pass moves by a count or two.
constexpr std::array<std::pair<int, int>, 6> kSlowCells = {
    {{2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}, {4, 8}}};
// Cells that change from group to group within a pass (sun angle, solar current, spin).
constexpr std::array<std::pair<int, int>, 3> kFastCells = {{{1, 9}, {2, 4}, {4, 1}}};

using Group = std::array<std::array<int, kColumns>, kRowsPerGroup>;

// A pass: its groups' bytes, written out as a data file by text().
struct Pass {
    std::vector<Group> groups;

    std::string text() const {
        std::string file;
        char hex[4];
        for (const Group& group : groups) {
            for (const auto& row : group) {
                for (int column = 0; column < kColumns; ++column) {
                    std::snprintf(hex, sizeof hex, "%02X", row[static_cast<std::size_t>(column)]);
                    file += hex;
                    file += column < kColumns - 1 ? " " : "\n";
                }
            }
        }
        return file;
    }
};

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // A pass of `count` groups: the same status items and slow channels throughout, the fast
    // ones stepping from group to group as the satellite turns.
    Pass pass(int count) {
        Pass made;
        Group group;
        for (int r = 0; r < kRowsPerGroup; ++r) {
            for (int c = 0; c < kColumns; ++c) group[r][c] = kSampleGroup[r][c];
        }
        for (const auto& [row, column] : kSlowCells) group[row][column] = pick(0x60, 0xA0);
        std::array<int, kFastCells.size()> step{};
        for (std::size_t f = 0; f < kFastCells.size(); ++f) {
            group[kFastCells[f].first][kFastCells[f].second] = pick(0x20, 0x60);
            step[f] = pick(1, 6);
        }
        for (int g = 0; g < count; ++g) {
            made.groups.push_back(group);
            for (std::size_t f = 0; f < kFastCells.size(); ++f) {
                int& cell = group[kFastCells[f].first][kFastCells[f].second];
                cell = (cell + step[f]) & 0xFF;
            }
        }
        return made;
    }

    // The next day's pass: the same groups, one to three slow channels one or two counts
    // apart in every group, and 5 to 20 groups.
    Pass nextDay(const Pass& day) {
        Pass next = day;
        next.groups.resize(static_cast<std::size_t>(pick(5, 20)), day.groups.back());
        std::vector<std::size_t> cells(kSlowCells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = i;
        std::shuffle(cells.begin(), cells.end(), random_);
        const int channels = pick(1, 3);
        std::vector<int> change;
        for (int i = 0; i < channels; ++i) change.push_back(pick(0, 1) ? pick(1, 2) : -pick(1, 2));
        for (Group& group : next.groups) {
            for (int i = 0; i < channels; ++i) {
                const auto& [row, column] = kSlowCells[cells[static_cast<std::size_t>(i)]];
                group[row][column] += change[static_cast<std::size_t>(i)];
            }
        }
        return next;
    }

    std::mt19937& random() { return random_; }

private:
    std::mt19937 random_;
};

// The kinds of typing slip the check finds, as it plants them in its own tests.
enum class Slip {
    LookAlikeLetter,
    NonAscii,
    TwoSpaces,
    Tab,
    TrailingSpace,
    LeadingSpace,
    MissingByte,
    ExtraByte,
    MissingDigit,
    MissingSpace,
    EmptyRow,
};
constexpr std::array<const char*, 11> kSlipNames = {
    "look-alike letter", "non-ASCII character", "two spaces",   "tab",
    "trailing space",    "leading space",       "missing byte", "extra byte",
    "missing digit",     "missing space",       "empty row"};

// text's lines with the slip planted on line `row` (never the last).
std::string planted(const std::string& text, int row, Slip slip, Generator& random) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    std::string& line = lines[static_cast<std::size_t>(row)];
    const auto bytePlace = [&] { return static_cast<std::size_t>(3 * random.pick(0, 9)); };
    const auto spacePlace = [&] { return static_cast<std::size_t>(3 * random.pick(0, 8) + 2); };
    switch (slip) {
        case Slip::LookAlikeLetter:
            line[bytePlace() + static_cast<std::size_t>(random.pick(0, 1))] =
                "OolISG"[random.pick(0, 5)];
            break;
        case Slip::NonAscii:
            line.replace(bytePlace() + static_cast<std::size_t>(random.pick(0, 1)), 1, "\xC3\x96");
            break;
        case Slip::TwoSpaces:
            line.insert(spacePlace(), 1, ' ');
            break;
        case Slip::Tab:
            line[spacePlace()] = '\t';
            break;
        case Slip::TrailingSpace:
            line += ' ';
            break;
        case Slip::LeadingSpace:
            line.insert(0, 1, ' ');
            break;
        case Slip::MissingByte: {
            const std::size_t at = bytePlace();
            line.erase(at == 27 ? at - 1 : at, 3);
            break;
        }
        case Slip::ExtraByte: {
            const std::size_t at = bytePlace();
            line.insert(at, line.substr(at, 2) + " ");
            break;
        }
        case Slip::MissingDigit:
            line.erase(bytePlace() + static_cast<std::size_t>(random.pick(0, 1)), 1);
            break;
        case Slip::MissingSpace:
            line.erase(spacePlace(), 1);
            break;
        case Slip::EmptyRow:
            line.clear();
            break;
    }
    std::string file;
    for (const std::string& l : lines) file += l + "\n";
    return file;
}

// Bytes of the decoded groups that differ between two texts, group by group number; a
// group only one of them holds whole counts kFilledInGroupBytes.
int changedBytes(const std::string& a, const std::string& b) {
    const archive::PassContent x = archive::ReadPassContent(a);
    const archive::PassContent y = archive::ReadPassContent(b);
    int changed = 0;
    for (int number = 1; number <= kestrova::kMaxGroups; ++number) {
        const auto i = std::find(x.completeGroups.begin(), x.completeGroups.end(), number);
        const auto j = std::find(y.completeGroups.begin(), y.completeGroups.end(), number);
        const bool inX = i != x.completeGroups.end();
        const bool inY = j != y.completeGroups.end();
        if (inX != inY) changed += archive::kFilledInGroupBytes;
        if (!inX || !inY) continue;
        const std::string_view gx = x.group(static_cast<std::size_t>(i - x.completeGroups.begin()));
        const std::string_view gy = y.group(static_cast<std::size_t>(j - y.completeGroups.begin()));
        for (std::size_t k = 0; k < gx.size(); ++k) changed += gx[k] != gy[k] ? 1 : 0;
    }
    return changed;
}

// A data file decoded as `archive add` decodes it; false for a "Data Error".
bool decoded(const std::string& path, const std::string& text, archive::PassInput& pass) {
    kestrova::TelemetryStore store;
    kestrova::DecodeResult result = kestrova::DecodeTelemetryBytes(text, store);
    if (!result.outcome.ok()) return false;
    pass = {};
    pass.time = 1772323200;
    pass.fileName = std::filesystem::path(path).filename().string();
    pass.filePath = path;
    pass.rawText = std::move(result.rawText);
    for (int g = 0; g < store.groupCount(); ++g) {
        pass.groups.push_back(archive::RecordOfGroup(store, g));
    }
    return true;
}

// What adding `later` after `earlier` to an empty archive did.
struct PairOutcome {
    bool decodes = true;
    bool alreadyThere = false;  // the two decode alike: one pass
    bool superseded = false;
    bool keptBeside = false;
};

PairOutcome addPair(const std::string& archivePath, const std::string& earlierPath,
                    const std::string& earlier, const std::string& laterPath,
                    const std::string& later) {
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(archivePath + end);
    PairOutcome outcome;
    archive::PassInput first;
    archive::PassInput second;
    if (!decoded(earlierPath, earlier, first) || !decoded(laterPath, later, second)) {
        outcome.decodes = false;
        return outcome;
    }
    archive::ArchiveOutcome opened;
    auto kept = archive::Archive::Open(archivePath, opened);
    std::vector<archive::AddedPass> added;
    if (kept == nullptr || !kept->addPasses({first}, added).ok() || added[0].refused ||
        !kept->addPasses({second}, added).ok()) {
        std::fprintf(stderr, "the archive failed: %s\n", opened.message.c_str());
        std::exit(1);
    }
    outcome.alreadyThere = !added[0].isNew;
    outcome.superseded = !added[0].replacedIds.empty();
    outcome.keptBeside = !added[0].keptBeside.empty();
    return outcome;
}

struct Tally {
    int pairs = 0;
    int superseded = 0;
    int keptBeside = 0;
    int notDecoding = 0;
    int alike = 0;

    void count(const PairOutcome& outcome) {
        if (!outcome.decodes) {
            ++notDecoding;
            return;
        }
        if (outcome.alreadyThere) {
            ++alike;
            return;
        }
        ++pairs;
        superseded += outcome.superseded ? 1 : 0;
        keptBeside += outcome.keptBeside ? 1 : 0;
    }
    void print(const char* what) const {
        std::printf("%-44s %5d pairs  %5d superseded (%5.1f %%)  %4d kept beside as too short",
                    what, pairs, superseded, pairs > 0 ? 100.0 * superseded / pairs : 0.0,
                    keptBeside);
        if (notDecoding > 0) std::printf("  (%d slipped files ended in Data Error)", notDecoding);
        if (alike > 0) std::printf("  (%d decoded alike: one pass)", alike);
        std::printf("\n");
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    int pairs = 1000;
    unsigned seed = 20261213;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--pairs") pairs = std::stoi(argv[i + 1]);
        if (option == "--seed") seed = static_cast<unsigned>(std::stoul(argv[i + 1]));
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("kestrova-pass-pairs-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string archivePath = (folder / "archive.sqlite").string();
    Generator generator(seed);

    // How far one slip reaches into the decoded bytes.
    std::printf("Bytes of the decoded groups one typing slip changes (%d slips a kind):\n", pairs);
    for (std::size_t kind = 0; kind < kSlipNames.size(); ++kind) {
        int most = 0;
        long total = 0;
        int counted = 0;
        for (int n = 0; n < pairs; ++n) {
            const std::string clean = generator.pass(generator.pick(5, 20)).text();
            const int lines = static_cast<int>(std::count(clean.begin(), clean.end(), '\n'));
            const std::string slipped =
                planted(clean, generator.pick(0, lines - 2), static_cast<Slip>(kind), generator);
            kestrova::TelemetryStore store;
            if (!kestrova::DecodeTelemetryBytes(slipped, store).outcome.ok()) continue;
            const int changed = changedBytes(clean, slipped);
            most = std::max(most, changed);
            total += changed;
            ++counted;
        }
        std::printf("  %-20s  at most %4d, %6.1f on average\n", kSlipNames[kind], most,
                    counted > 0 ? static_cast<double>(total) / counted : 0.0);
    }

    Tally oneFolder;
    Tally twoFolders;
    Tally grown;
    std::array<Tally, 3> corrected;
    Tally emptyRow;
    for (int n = 0; n < pairs; ++n) {
        const Pass day1 = generator.pass(generator.pick(5, 20));
        const Pass day2 = generator.nextDay(day1);
        const std::string a = day1.text();
        const std::string b = day2.text();
        const std::string base = "/passes/" + std::to_string(n);
        oneFolder.count(addPair(archivePath, base + "/pass.txt", a, base + "/pass.txt", b));
        twoFolders.count(
            addPair(archivePath, base + "/day1/pass.txt", a, base + "/day2/pass.txt", b));

        Pass earlier = day1;
        earlier.groups.resize(
            static_cast<std::size_t>(generator.pick(1, static_cast<int>(day1.groups.size()) - 1)));
        grown.count(
            addPair(archivePath, base + "/pass.txt", earlier.text(), base + "/pass.txt", a));

        // The slipped file is archived first, its correction after it.
        const int slips = n % 3 + 1;
        const int lines = static_cast<int>(day1.groups.size()) * kRowsPerGroup;
        std::vector<int> rows;
        for (int r = 0; r + 1 < lines; ++r) rows.push_back(r);
        std::shuffle(rows.begin(), rows.end(), generator.random());
        std::string slipped = a;
        for (int s = 0; s < slips; ++s) {
            const auto kind =
                static_cast<Slip>(generator.pick(0, static_cast<int>(kSlipNames.size()) - 2));
            slipped = planted(slipped, rows[static_cast<std::size_t>(s)], kind, generator);
        }
        corrected[static_cast<std::size_t>(slips - 1)].count(
            addPair(archivePath, base + "/pass.txt", slipped, base + "/pass.txt", a));
        emptyRow.count(addPair(archivePath, base + "/pass.txt",
                               planted(a, rows[0], Slip::EmptyRow, generator), base + "/pass.txt",
                               a));
    }
    std::printf("\nPairs added to an archive one after the other (%d each):\n", pairs);
    oneFolder.print("next day's pass, same name, one folder");
    twoFolders.print("next day's pass, same name, two folders");
    grown.print("grown file");
    corrected[0].print("corrected file, 1 slip");
    corrected[1].print("corrected file, 2 slips");
    corrected[2].print("corrected file, 3 slips");
    emptyRow.print("corrected file, 1 empty row (beyond the rule)");
    std::filesystem::remove_all(folder);
    const bool held = oneFolder.superseded == 0 && twoFolders.superseded == 0 &&
                      grown.superseded == grown.pairs &&
                      std::all_of(corrected.begin(), corrected.end(),
                                  [](const Tally& t) { return t.superseded == t.pairs; });
    std::printf("%s\n", held ? "The rule holds." : "THE RULE FAILS.");
    return held ? 0 : 1;
}
