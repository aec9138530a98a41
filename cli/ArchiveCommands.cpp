// The archive and history commands: passes kept in the archive, and one channel's values
// across them.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "archive/Archive.h"
#include "archive/ArchivePath.h"
#include "cli/Commands.h"
#include "cli/PictureProgram.h"
#include "club/ClubArchive.h"
#include "decoder/ChannelNames.h"
#include "decoder/DataFileReader.h"
#include "fileio/FileWriter.h"
#include "history/HistoryModel.h"

namespace kestrova::cli {

namespace {

using archive::Archive;
using archive::ArchiveOutcome;
using archive::ArchiveStatus;
using archive::UnixSeconds;

// Maps a failed outcome to an exit code: Locked and NotMovedIn each have their own code, and every
// other status, Failed and Damaged included, gives kExitUnavailable.
int exitCodeOf(const ArchiveOutcome& outcome) {
    switch (outcome.status) {
        case ArchiveStatus::Locked:
            return kExitArchiveLocked;
        case ArchiveStatus::NotMovedIn:
            return kExitIoError;
        default:
            return kExitUnavailable;
    }
}

// The club that --archive or KESTROVA_ARCHIVE names, when it names one rather than a file.
std::optional<std::string> clubNamed(const CommandLine& line) {
    // The club check runs on the resolved text, so --archive or the environment can name a club.
    std::string text = archive::ArchivePath(line.value("--archive"));
    if (!club::IsClubAddress(text)) return std::nullopt;
    return text;
}

// The path of the archive the options name; prints why and sets code when there is none,
// or when they name a club, which only the reading commands read.
std::optional<std::string> archivePathOf(const CommandLine& line, std::ostream& err, int& code) {
    const std::optional<std::string> named = line.value("--archive");
    // An empty --archive is refused here, before ArchivePath could resolve it to something else.
    if (named && named->empty()) {
        PrintError(err, "--archive needs a path; an empty one names no archive");
        code = kExitUsage;
        return std::nullopt;
    }
    if (const std::optional<std::string> club = clubNamed(line)) {
        std::string error;
        // The error names the club by its shown form when the address checks out, and otherwise
        // gives the check's own error.
        const auto address = club::CheckClubAddress(*club, error);
        PrintError(err, (address ? "the archive \"" + address->shown + "\" is a club" : error) +
                            "; this command works on the station's own archive file (a club is "
                            "read by archive list, archive check, archive backup, history and "
                            "limits, and filled by archive push CLUB)");
        code = kExitUsage;
        return std::nullopt;
    }
    // An empty result means that neither the options nor the environment name a place.
    std::string path = archive::ArchivePath(named);
    if (path.empty()) {
        PrintError(err, "no place for the archive: set HOME, KESTROVA_ARCHIVE or --archive PATH");
        code = kExitUnavailable;
        return std::nullopt;
    }
    return path;
}

// Opens the archive at path with the access asked. A command that writes waits for another
// program's lock as long as it is held, saying so after a second.
history::ArchiveOpener openerOf(const std::string& path, std::ostream& err) {
    // The opener copies path but holds err by reference, so the stream must outlive every model or
    // caller that keeps the opener.
    return [path, &err](archive::Access access, ArchiveOutcome& outcome) {
        archive::OpenOptions options;
        options.access = access;
        if (access == archive::Access::ReadWrite) {
            // -1 is the busy timeout this file uses for writers, together with the onWaiting
            // notice below.
            options.busyTimeoutMs = -1;
            options.onWaiting = [&err, path] {
                PrintError(err,
                           "the archive \"" + path +
                               "\" is in use by another program; waiting for it (Ctrl+C stops)");
                // The flush gets the waiting notice out at once, while the program is still
                // blocked.
                err.flush();
            };
        }
        // An archive of an older kestrova that cannot be written is read as an up-to-date
        // copy; only writing needs the archive itself brought up to date.
        if (access == archive::Access::ReadOnly) {
            // Reading goes through OpenForReading, whose sentences are printed and flushed as they
            // come.
            return Archive::OpenForReading(path, outcome, options,
                                           [&err](const std::string& sentence) {
                                               PrintError(err, sentence);
                                               err.flush();
                                           });
        }
        // Writers open the archive itself.
        return Archive::Open(path, outcome, options);
    };
}

// Opens the archive the options name; prints why when it cannot be used.
std::unique_ptr<Archive> openArchive(const CommandLine& line, archive::Access access,
                                     std::ostream& err, int& code, ArchiveOutcome& outcome) {
    const std::optional<std::string> path = archivePathOf(line, err, code);
    if (!path) return nullptr;
    // The opener is built and called at once with the access asked for.
    auto opened = openerOf(*path, err)(access, outcome);
    // Failures are printed here, so a caller only passes the code on.
    if (opened == nullptr) code = ReportArchiveFailure(outcome, err);
    return opened;
}

std::unique_ptr<Archive> openArchive(const CommandLine& line, archive::Access access,
                                     std::ostream& err, int& code) {
    // For callers that do not need the outcome, a local one is used and discarded.
    ArchiveOutcome outcome;
    return openArchive(line, access, err, code, outcome);
}

// The club address a reading command reads, checked; prints why and sets code when it
// cannot be used (it holds a password, or its words cannot be read).
std::optional<club::ClubAddress> checkedClub(const std::string& text, std::ostream& err,
                                             int& code) {
    std::string error;
    // The address comes back only when the check passes; otherwise error holds the sentence to
    // print.
    std::optional<club::ClubAddress> address = club::CheckClubAddress(text, error);
    if (!address) {
        PrintError(err, error);
        code = kExitUsage;
    }
    return address;
}

// Opens the club at address for reading, connected as KESTROVA_STATION when that is set
// (any station may read a club); nullptr with outcome set when it cannot be reached.
std::unique_ptr<archive::ArchiveReader> openClubReader(const club::ClubAddress& address,
                                                       ArchiveOutcome& outcome) {
    const char* station = std::getenv("KESTROVA_STATION");
    club::ClubOutcome connected;
    // When KESTROVA_STATION is unset, Connect is given an empty station.
    auto opened = club::Club::Connect(address, station != nullptr ? station : "", connected);
    if (opened == nullptr) {
        // The club's message is carried over into an archive outcome, so the callers report clubs
        // and files alike.
        outcome = {ArchiveStatus::Failed, connected.message};
        return nullptr;
    }
    // The connection is moved into the ClubArchive, which also gets the values cache path.
    return std::make_unique<club::ClubArchive>(std::move(opened), archive::ValuesCachePath());
}

// The archive a reading command reads, a file or a club; prints why and sets code when it
// cannot be read.
std::unique_ptr<archive::ArchiveReader> openReader(const CommandLine& line, std::ostream& err,
                                                   int& code, ArchiveOutcome& outcome) {
    const std::optional<std::string> club = clubNamed(line);
    // A name that is no club is opened as a file, read-only.
    if (!club) return openArchive(line, archive::Access::ReadOnly, err, code, outcome);
    const std::optional<club::ClubAddress> address = checkedClub(*club, err, code);
    if (!address) return nullptr;
    auto opened = openClubReader(*address, outcome);
    // A club that cannot be reached is reported the way a file archive is.
    if (opened == nullptr) code = ReportArchiveFailure(outcome, err);
    return opened;
}

std::unique_ptr<archive::ArchiveReader> openReader(const CommandLine& line, std::ostream& err,
                                                   int& code) {
    ArchiveOutcome outcome;
    return openReader(line, err, code, outcome);
}

// The history model of the archive a command line names, a file or a club; nothing, after
// printing why, when the options name none that can be used.
std::optional<history::HistoryModel> historyModelOf(const CommandLine& line, std::ostream& err,
                                                    int& code) {
    // For a club, the model gets a reader opener and never write access.
    if (const std::optional<std::string> club = clubNamed(line)) {
        const std::optional<club::ClubAddress> address = checkedClub(*club, err, code);
        if (!address) return std::nullopt;
        return history::HistoryModel(
            history::ReaderOpener([address = *address](ArchiveOutcome& outcome) {
                return openClubReader(address, outcome);
            }));
    }
    const std::optional<std::string> path = archivePathOf(line, err, code);
    if (!path) return std::nullopt;
    // For a file, the model gets the same opener as the commands use, with its waiting notice.
    return history::HistoryModel(openerOf(*path, err));
}

// Closes an archive a command wrote to: its passes must be in the file itself.
int closeArchive(Archive& opened, std::ostream& err, int code) {
    // A failure to close outranks the code passed in and turns it into kExitIoError.
    if (const ArchiveOutcome outcome = opened.close(); !outcome.ok()) {
        PrintError(err, outcome.message);
        return kExitIoError;
    }
    return code;
}

// A file name on a line of tab-separated output: tabs, line ends and backslashes written
// as \t, \n, \r and \\, so that every name stays on its line and in its field.
std::string fieldText(const std::string& name) {
    // Each backslash is doubled, so a name holding a backslash and a t comes out as three
    // characters, while a real tab comes out as backslash-t, and the two stay apart.
    std::string text;
    for (const char c : name) {
        switch (c) {
            case '\t':
                text += "\\t";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            case '\\':
                text += "\\\\";
                break;
            default:
                text += c;
        }
    }
    return text;
}

// --from and --to: a date alone covers its whole day at either end.
std::optional<archive::TimeRange> parseRange(const CommandLine& line, std::ostream& err) {
    archive::TimeRange range;
    // One loop handles both ends, and end points at the range field that the option fills.
    for (const auto& [name, edge, end] : {std::tuple{"--from", DayEdge::Start, &range.from},
                                          std::tuple{"--to", DayEdge::End, &range.to}}) {
        if (const auto text = line.value(name)) {
            *end = ParseIsoTime(*text, edge);
            if (!*end) {
                PrintError(err, std::string(name) + " \"" + *text +
                                    "\" is no date; write 2026-03-14 or 2026-03-14T10:20:00Z");
                return std::nullopt;
            }
        }
    }
    // Equal ends are allowed; only --from after --to is refused.
    if (range.from && range.to && *range.from > *range.to) {
        PrintError(err, "--from \"" + *line.value("--from") + "\" lies after --to \"" +
                            *line.value("--to") + "\"; no time is between them");
        return std::nullopt;
    }
    return range;
}

std::optional<UnixSeconds> modificationTime(const std::string& path) {
    // The time comes from stat's st_mtime; a failing stat gives nothing, and the caller falls back
    // on the current time.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<UnixSeconds>(info.st_mtime);
}

std::string fileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Adds each FILE operand as a pass, decoding as the archive pulls passes, and returns the worst
// exit code met.
int runArchiveAdd(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.operands.empty()) {
        PrintError(err,
                   "usage: kestrova-cli archive add FILE... [--time ISO8601] [--station CALL]");
        return kExitUsage;
    }
    // A bad --station has already been reported by StationOption; an empty one means no station is
    // set.
    const std::optional<std::string> station = StationOption(line, err);
    if (!station) return kExitUsage;
    std::optional<UnixSeconds> givenTime;
    if (const auto text = line.value("--time")) {
        givenTime = ParseIsoTime(*text);
        if (!givenTime) {
            PrintError(err, "--time \"" + *text +
                                "\" is no time; write 2026-03-14T10:20:00Z (UTC unless an offset "
                                "is given)");
            return kExitUsage;
        }
    }
    // Files are decoded as the transaction goes, so a large import holds one at a time.
    std::vector<std::string> paths;
    // worst keeps the largest exit code met, so one bad file fails the run without stopping the
    // others.
    int worst = kExitOk;
    // The store and result are used again for every file, so only one decoded file is held at a
    // time.
    TelemetryStore store;
    DecodeResult result;
    std::size_t nextFile = 0;
    // Moves past files that fail to decode, hold no group or hold no complete group, and returns
    // true at the first usable file, or false when the operands run out.
    const auto decodeNext = [&](archive::PassInput& pass) {
        while (nextFile < line.operands.size()) {
            const std::string& path = line.operands[nextFile++];
            // A failed decode has already been reported, and only its code is kept.
            const int decoded = DecodeFileOrReport(path, store, result, err, FileNaming::Named);
            if (decoded != kExitOk) {
                worst = std::max(worst, decoded);
                continue;
            }
            if (store.groupCount() == 0) {
                PrintError(err, "\"" + path + "\" holds no group; nothing to keep");
                worst = std::max<int>(worst, kExitDataError);
                continue;
            }
            // The scan stops at the first complete group found.
            bool anyComplete = false;
            for (int g = 0; g < store.groupCount() && !anyComplete; ++g) {
                anyComplete = IsCompleteGroup(store, g);
            }
            if (!anyComplete) {
                PrintError(err,
                           "\"" + path + "\" holds no complete group (six rows); nothing to keep");
                worst = std::max<int>(worst, kExitDataError);
                continue;
            }
            // Standard input has no modification time: the pass is timed as it is added.
            pass.time =
                givenTime
                    ? *givenTime
                    : modificationTime(path).value_or(static_cast<UnixSeconds>(std::time(nullptr)));
            // Only the last part of the path is stored as the file name.
            pass.fileName = fileNameOf(path);
            // Standard input is no file that could be decoded again.
            pass.filePath = path == kStandardInputName ? std::string() : path;
            // rawText is moved out of result; the next decode fills result again.
            pass.rawText = std::move(result.rawText);
            // The groups are cleared so that the PassInput holds only this file's groups.
            pass.groups.clear();
            for (int g = 0; g < store.groupCount(); ++g) {
                pass.groups.push_back(archive::RecordOfGroup(store, g));
            }
            // paths gets one entry per pass handed on, in order, and is matched index by index
            // with added below.
            paths.push_back(path);
            return true;
        }
        return false;
    };
    // The archive is opened (and made, when there is none yet) only for a file to keep.
    archive::PassInput first;
    // The first usable file is decoded before the archive is opened, so a run where no file
    // decodes never opens or makes an archive.
    const bool anyPass = decodeNext(first);
    std::unique_ptr<Archive> opened;
    if (anyPass) {
        int code = kExitOk;
        // Opening for writing may block while another program holds the lock.
        opened = openArchive(line, archive::Access::ReadWrite, err, code);
        if (opened == nullptr) return code;
        // The passes added are the receptions of the station the archive records.
        if (!station->empty()) {
            // The station is set before any pass goes in, and a failure here leaves the archive
            // without new passes.
            if (const ArchiveOutcome outcome = opened->setStation(*station); !outcome.ok()) {
                PrintError(err, outcome.message + " Nothing was added.");
                return exitCodeOf(outcome);
            }
        }
    }
    bool firstTaken = false;
    // The first pass decoded earlier is handed over once, and after it decoding goes on file by
    // file.
    const auto nextPass = [&](archive::PassInput& pass) {
        if (!firstTaken) {
            firstTaken = true;
            pass = std::move(first);
            return true;
        }
        return decodeNext(pass);
    };

    std::vector<archive::AddedPass> added;
    if (anyPass) {
        // addPasses pulls passes through nextPass, so files are decoded inside its transaction,
        // and a failed outcome means no pass was added.
        if (const ArchiveOutcome outcome = opened->addPasses(nextPass, added); !outcome.ok()) {
            PrintError(err, outcome.message + " Nothing was added.");
            return exitCodeOf(outcome);
        }
    }
    std::size_t fresh = 0;
    // Operands that never reached the archive are counted as refused from the start.
    const std::size_t notDecoded = line.operands.size() - paths.size();
    std::size_t refused = notDecoded;
    for (std::size_t i = 0; i < added.size(); ++i) {
        const archive::AddedPass& pass = added[i];
        // A pass the archive itself refused is reported as holding no complete group.
        if (pass.refused) {
            PrintError(err,
                       "\"" + paths[i] + "\" holds no complete group (six rows); nothing to keep");
            worst = std::max<int>(worst, kExitDataError);
            ++refused;
            continue;
        }
        out << (pass.isNew ? "new " : "already there ") << "pass " << pass.id;
        for (const std::int64_t replaced : pass.replacedIds) {
            out << ", replacing pass " << replaced << " (kept; `archive restore " << replaced
                << "` brings it back)";
        }
        // A keptReading of 0 means that no reading was kept.
        if (pass.keptReading != 0) {
            out << ", its reading kept as revision " << pass.keptReading << " for push";
        }
        for (const std::int64_t beside : pass.keptBeside) {
            out << ", beside pass " << beside
                << " (too short to tell a correction of it from a new pass: both kept)";
        }
        out << ": " << fieldText(paths[i]) << '\n';
        if (pass.isNew) ++fresh;
    }
    // The passes already there are those added minus the new ones and minus the archive's
    // refusals: with 5 files, 1 not decoding, and 4 added of which 2 are new and 1 refused, that
    // is 4 - 2 - (2 - 1) = 1.
    out << fresh << " new, " << added.size() - fresh - (refused - notDecoded) << " already there, "
        << refused << " refused\n";
    // With no pass there is no opened archive to report on or close.
    if (!anyPass) return worst;
    // Damaged passes met while adding can raise worst to kExitDataError.
    worst = std::max(worst, ReportSkippedPasses(opened->skippedPasses(), err));
    return closeArchive(*opened, err, worst);
}

// The stations of a pass, as a list shows them: "DL1ABC, G4XYZ".
std::string stationsText(const std::vector<std::string>& stations) {
    // Each station goes through fieldText, so a tab or line end in a station cannot break the
    // line.
    std::string text;
    for (const std::string& station : stations) {
        text += (text.empty() ? "" : ", ") + fieldText(station);
    }
    return text;
}

// archive list --conflicts: each group that stations read differently, a line a reading,
// the reading shown first.
int listConflicts(archive::ArchiveReader& opened, const archive::TimeRange& range,
                  std::ostream& out, std::ostream& err) {
    std::vector<archive::ReadingConflict> conflicts;
    // A failed query returns its exit code before the header line is written.
    if (const ArchiveOutcome outcome = opened.conflicts(range, conflicts); !outcome.ok()) {
        return ReportArchiveFailure(outcome, err);
    }
    out << "pass\tgroup\treading\tstation\treceived\tfile\n";
    for (const archive::ReadingConflict& conflict : conflicts) {
        for (const archive::ReadingConflict::Reading& reading : conflict.readings) {
            out << conflict.passId << '\t' << conflict.group << '\t';
            // A differingBytes of 0 marks the reading that is shown.
            if (reading.differingBytes == 0) {
                out << "shown";
            } else {
                out << reading.differingBytes
                    << (reading.differingBytes == 1 ? " byte differs" : " bytes differ");
            }
            out << '\t' << fieldText(reading.station) << '\t' << FormatIsoTime(reading.time) << '\t'
                << fieldText(reading.fileName) << '\n';
        }
    }
    return kExitOk;
}

// Lists passes, or with --conflicts the differing readings, as tab-separated lines, reading a file
// or a club.
int runArchiveList(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (!line.operands.empty()) {
        PrintError(err,
                   "usage: kestrova-cli archive list [--all | --conflicts] [--from DATE] [--to "
                   "DATE]");
        return kExitUsage;
    }
    // The two options are mutually exclusive and are refused together before anything is opened.
    if (line.has("--all") && line.has("--conflicts")) {
        PrintError(err, "--all lists passes and --conflicts readings; give one of them");
        return kExitUsage;
    }
    // The range is checked before the archive is opened, so a bad date never touches it.
    const auto range = parseRange(line, err);
    if (!range) return kExitUsage;
    int code = kExitOk;
    const auto opened = openReader(line, err, code);
    if (opened == nullptr) return code;
    // --conflicts takes its own path and prints its own header.
    if (line.has("--conflicts")) return listConflicts(*opened, *range, out, err);
    std::vector<archive::PassSummary> passes;
    const archive::Listing listing =
        line.has("--all") ? archive::Listing::WithRevisions : archive::Listing::Current;
    if (const ArchiveOutcome outcome = opened->listPasses(*range, passes, listing); !outcome.ok()) {
        return ReportArchiveFailure(outcome, err);
    }
    out << "id\ttime\tgroups\tfile\n";
    for (const archive::PassSummary& pass : passes) {
        out << pass.id << '\t' << FormatIsoTime(pass.time) << '\t' << pass.groupCount << '\t'
            << fieldText(pass.fileName);
        // Passes with rows that looked mistyped are marked after their file.
        if (pass.mistypedRows > 0) {
            out << '\t' << pass.mistypedRows
                << (pass.mistypedRows == 1 ? " mistyped row" : " mistyped rows");
        }
        // A supersededBy of 0 means that no pass replaced this one.
        if (pass.supersededBy != 0) out << "\treplaced by " << pass.supersededBy;
        if (!pass.stations.empty()) out << "\tstations " << stationsText(pass.stations);
        out << '\n';
    }
    return kExitOk;
}

// The pass id that is the one operand of an archive subcommand; nothing, after printing
// usage, when there is none (ids start at 1).
std::optional<std::int64_t> passIdOperand(const CommandLine& line, const char* usage,
                                          std::ostream& err) {
    std::int64_t id = 0;
    // The operand must be a single, non-empty string; anything else leaves ok false and the loop
    // runs over an empty string.
    bool ok = line.operands.size() == 1 && !line.operands[0].empty();
    for (const char c : ok ? line.operands[0] : std::string()) {
        // The check comes before the multiplication, so id stays far below the int64 range: past
        // 10^14 the next digit is refused.
        if (c < '0' || c > '9' || id > 100000000000000) {
            ok = false;
            break;
        }
        id = id * 10 + (c - '0');
    }
    // Only digits are accepted, so "-3", "12a" and "0" are refused, while "007" gives 7.
    if (!ok || id == 0) {
        PrintError(err, usage);
        return std::nullopt;
    }
    return id;
}

int runArchiveRemove(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const std::optional<std::int64_t> operand =
        passIdOperand(line, "usage: kestrova-cli archive remove ID", err);
    if (!operand) return kExitUsage;
    const std::int64_t id = *operand;
    const std::string text = std::to_string(id);
    int code = kExitOk;
    const auto opened = openArchive(line, archive::Access::ReadWrite, err, code);
    if (opened == nullptr) return code;
    bool removed = false;
    // A failed outcome is an archive error, while removed false means that no pass has that id.
    if (const ArchiveOutcome outcome = opened->removePass(id, removed); !outcome.ok()) {
        return ReportArchiveFailure(outcome, err);
    }
    if (!removed) {
        PrintError(err, "there is no pass " + text + " in the archive");
        return kExitDataError;
    }
    out << "removed pass " << id << '\n';
    return closeArchive(*opened, err, kExitOk);
}

int runArchiveRestore(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const std::optional<std::int64_t> id =
        passIdOperand(line, "usage: kestrova-cli archive restore ID", err);
    if (!id) return kExitUsage;
    int code = kExitOk;
    const auto opened = openArchive(line, archive::Access::ReadWrite, err, code);
    if (opened == nullptr) return code;
    archive::Restored restored;
    // restored tells apart a missing id, a pass that is already current, and a restore that
    // replaced another pass.
    if (const ArchiveOutcome outcome = opened->restorePass(*id, restored); !outcome.ok()) {
        return ReportArchiveFailure(outcome, err);
    }
    // The archive is still closed properly before the data error is returned.
    if (!restored.found) {
        PrintError(err, "there is no pass " + std::to_string(*id) + " in the archive");
        return closeArchive(*opened, err, kExitDataError);
    }
    if (restored.wasCurrent) {
        out << "pass " << *id << " is current already; nothing was changed\n";
    } else if (restored.supersededId != 0) {
        out << "restored pass " << *id << ", replacing pass " << restored.supersededId
            << " (kept; `archive restore " << restored.supersededId << "` brings it back)\n";
    } else {
        out << "restored pass " << *id << '\n';
    }
    return closeArchive(*opened, err, kExitOk);
}

int runArchiveBackup(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.operands.size() != 1 || line.operands[0].empty()) {
        PrintError(err, "usage: kestrova-cli archive backup DEST");
        return kExitUsage;
    }
    const std::string& destination = line.operands[0];
    int code = kExitOk;
    // The backup goes through openReader, so a club can be backed up as well as a file.
    const auto opened = openReader(line, err, code);
    if (opened == nullptr) return code;
    if (const ArchiveOutcome outcome = opened->backup(destination); !outcome.ok()) {
        PrintError(err, outcome.message);
        // A Failed status is taken as the destination not being made; other statuses map as on
        // opening.
        return outcome.status == ArchiveStatus::Failed ? kExitCantCreate : exitCodeOf(outcome);
    }
    out << "backed up \"" << opened->name() << "\" to \"" << destination << "\"\n";
    return kExitOk;
}

void printRecovery(const std::string& path, std::ostream& err) {
    err << "To recover: keep the damaged file as it is and copy back the last backup\n"
           "(kestrova-cli archive backup makes one), or let SQLite save what it still can:\n"
           "  sqlite3 \""
        << path
        << "\" .recover | sqlite3 recovered.sqlite\n"
           "then use recovered.sqlite (--archive or KESTROVA_ARCHIVE) and add the data files\n"
           "of the lost passes again.\n";
}

// Reports whether the archive is whole, then the problems SQLite finds, or else the damaged passes
// one by one.
int runArchiveCheck(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (!line.operands.empty()) {
        PrintError(err, "usage: kestrova-cli archive check");
        return kExitUsage;
    }
    int code = kExitOk;
    ArchiveOutcome outcome;
    std::ostringstream openError;
    // Errors from opening go into openError first, so damage that stops the archive from opening
    // can be reported as a finding instead.
    const auto opened = openReader(line, openError, code, outcome);
    // A null reader with an ok outcome failed before any opening, on the options or the path, so
    // the buffered message is printed as it is.
    if (opened == nullptr && outcome.ok()) {
        err << openError.str();
        return code;
    }
    std::vector<std::string> problems;
    std::vector<archive::DamagedPass> damaged;
    if (opened != nullptr) {
        // check may replace the opening outcome, so the Damaged test below sees the check's own
        // status.
        outcome = opened->check(problems, damaged);
        if (!outcome.ok()) PrintError(openError, outcome.message);
    }
    // Damage that keeps the archive from opening at all is a finding too.
    if (outcome.status == ArchiveStatus::Damaged) {
        problems.push_back(outcome.message);
    } else if (!outcome.ok()) {
        err << openError.str();
        return exitCodeOf(outcome);
    }
    // When nothing opened, the path is worked out again from the options for the report.
    const std::string path =
        opened != nullptr ? opened->name() : archive::ArchivePath(line.value("--archive"));
    if (problems.empty() && damaged.empty()) {
        out << "The archive \"" << path << "\" is whole.\n";
        return kExitOk;
    }
    // Problems SQLite finds are reported first, and the damaged passes only when there are none.
    if (!problems.empty()) {
        PrintError(err, "the archive \"" + path + "\" is damaged; SQLite finds:");
        for (const std::string& problem : problems) err << "  " << problem << '\n';
        printRecovery(path, err);
        return kExitDataError;
    }
    PrintError(err, "the archive \"" + path + "\" holds " + std::to_string(damaged.size()) +
                        (damaged.size() == 1 ? " damaged pass:" : " damaged passes:"));
    for (const archive::DamagedPass& pass : damaged) {
        err << "  pass " << pass.id << '\t' << FormatIsoTime(pass.time) << '\t'
            << fieldText(pass.fileName) << '\t' << pass.reason << '\n';
    }
    err << "The other passes are whole and are still read. To mend a damaged pass, add its\n"
           "data file again after `kestrova-cli archive remove ID`, or copy back a backup.\n";
    return kExitDataError;
}

// Only text is lowered, so end must be written in lower case: "OUT.Csv" matches ".csv", while an
// end written as ".CSV" would never match.
bool endsWithIgnoringCase(const std::string& text, std::string_view end) {
    if (text.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) !=
            end[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

int RunArchive(const CommandLine& line, std::ostream& out, std::ostream& err) {
    // The parser has chosen one of the subcommands.
    static const std::map<std::string_view,
                          int (*)(const CommandLine&, std::ostream&, std::ostream&)>
        subcommands = {{"add", runArchiveAdd},
                       {"list", runArchiveList},
                       {"remove", runArchiveRemove},
                       {"restore", runArchiveRestore},
                       {"backup", runArchiveBackup},
                       {"check", runArchiveCheck},
                       {"init-server", RunArchiveInitServer},
                       {"push", RunArchivePush},
                       {"pull", RunArchivePull}};
    // The map is looked up by the last command word, which must be one of these keys.
    return subcommands.at(line.commands.back())(line, out, err);
}

std::unique_ptr<Archive> OpenCommandArchive(const CommandLine& line, archive::Access access,
                                            std::ostream& err, int& code) {
    return openArchive(line, access, err, code);
}

int RunHistory(const CommandLine& line, std::ostream& out, std::ostream& err) {
    // A null picture writer sends picture output to the picture program.
    return RunHistoryCommand(line, out, err, nullptr);
}

int ReportArchiveFailure(const ArchiveOutcome& outcome, std::ostream& err) {
    PrintError(err, outcome.message);
    return exitCodeOf(outcome);
}

// Returns kExitDataError when at least one pass was left out, and kExitOk otherwise.
int ReportSkippedPasses(const std::vector<archive::DamagedPass>& skipped, std::ostream& err) {
    for (const archive::DamagedPass& pass : skipped) {
        PrintError(err, "pass " + std::to_string(pass.id) + " (" + FormatIsoTime(pass.time) + ", " +
                            pass.fileName + ") is damaged: " + pass.reason +
                            "; it was left out (archive check names every damaged pass)");
    }
    return skipped.empty() ? kExitOk : kExitDataError;
}

namespace {

constexpr const char* kHistoryUsage =
    "usage: kestrova-cli history CHANNEL... [--against X] [--from DATE] [--to DATE] [--limits "
    "FILE] OUT";

// The channel a name on the command line calls, or, printing the names there are, none.
std::optional<int> historyChannel(const std::string& name, std::ostream& err) {
    // An unknown name lists every channel name, since the filter accepts all of them.
    const archive::ArchiveChannel* channel = archive::FindArchiveChannel(name);
    if (channel == nullptr) {
        PrintError(err, "unknown channel \"" + name + "\"; one of\n" +
                            ChannelNameList([](int) { return true; }));
        return std::nullopt;
    }
    return archive::ChannelIndex(*channel);
}

// The CSV of the request a picture would draw goes out as the archive reads it: to
// standard output, or through a temporary file that replaces OUT only when every row is
// in it.
int writeHistoryCsv(const HistoryPictureInput& input, const limits::LimitSet* limits,
                    std::ostream& out, std::ostream& err) {
    if (input.outPath == "-") {
        // Standard output takes the pieces as they come, and its writer never asks writeCsv to
        // stop.
        const ArchiveOutcome outcome = input.model.writeCsv(
            input.request, input.range,
            [&out](std::string_view piece) {
                out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                return true;
            },
            limits);
        return outcome.ok() ? kExitOk : ReportArchiveFailure(outcome, err);
    }
    AtomicFileWriter file;
    WriteResult written = file.open(input.outPath);
    ArchiveOutcome outcome;
    if (written.ok) {
        outcome = input.model.writeCsv(
            input.request, input.range,
            [&](std::string_view piece) {
                // written keeps the result of the last write, and a failure returns false to
                // writeCsv.
                written = file.write(piece);
                return written.ok;
            },
            limits);
    }
    // An archive failure is reported before a write failure, and neither reaches commit.
    if (!outcome.ok()) return ReportArchiveFailure(outcome, err);
    // Commit runs only when the file opened and every piece was written.
    if (written.ok) written = file.commit();
    if (!written.ok) {
        PrintError(err, "cannot write \"" + input.outPath + "\": " + written.reason);
        return kExitCantCreate;
    }
    return kExitOk;
}

}  // namespace

// Checks the channels, OUT and options, hands pictures without a writer on to the picture program,
// and otherwise writes the CSV or the picture from the archive the options name.
int RunHistoryCommand(const CommandLine& line, std::ostream& out, std::ostream& err,
                      HistoryPictureWriter writePicture) {
    if (line.operands.size() < 2) {
        PrintError(err, kHistoryUsage);
        return kExitUsage;
    }
    // All operands but the last name channels, and the last one is OUT.
    const std::vector<std::string> names(line.operands.begin(), line.operands.end() - 1);
    const std::optional<std::string> againstName = line.value("--against");
    if (againstName && names.size() != 1) {
        PrintError(err, "--against plots one CHANNEL against X; " + std::to_string(names.size()) +
                            " channels were given");
        PrintError(err, kHistoryUsage);
        return kExitUsage;
    }
    if (names.size() > history::kMostChannels) {
        PrintError(err, "history takes 1 to " + std::to_string(history::kMostChannels) +
                            " channels; " + std::to_string(names.size()) + " were given");
        PrintError(err, kHistoryUsage);
        return kExitUsage;
    }
    std::vector<int> channels;
    for (const std::string& name : names) {
        const std::optional<int> channel = historyChannel(name, err);
        if (!channel) return kExitUsage;
        channels.push_back(*channel);
    }
    std::optional<int> against;
    // The assignment inside the condition fills against, and a failure has already printed the
    // channel names.
    if (againstName && !(against = historyChannel(*againstName, err))) return kExitUsage;

    const std::string& outPath = line.operands.back();
    // "-" and a .csv ending mean CSV, while .png and .bmp mean a picture, so no name can be both.
    const bool csv = outPath == "-" || endsWithIgnoringCase(outPath, ".csv");
    const bool picture =
        endsWithIgnoringCase(outPath, ".png") || endsWithIgnoringCase(outPath, ".bmp");
    if (!csv && !picture) {
        PrintError(err, "OUT must end in .csv, .png or .bmp, or be - for standard output");
        return kExitUsage;
    }
    // --limits only adds columns to the CSV and is refused for a picture.
    if (picture && line.has("--limits")) {
        PrintError(err, "--limits adds state columns to the CSV; OUT must end in .csv or be -");
        return kExitUsage;
    }
#ifndef KESTROVA_CLI_LINE
    if (picture) {
        PrintError(err, "this kestrova-cli was built without pictures; write .csv instead");
        return kExitUsage;
    }
#endif
    // Pictures need Qt, which only the picture program loads.
    if (picture && writePicture == nullptr) {
        // The same arguments go to the picture program, which parses the range and opens the
        // archive itself.
        return RunPictureProgram("history", cmdline::ArgumentsOf(CliProgram(), line), out, err);
    }
    const auto range = parseRange(line, err);
    if (!range) return kExitUsage;
    int code = kExitOk;
    std::optional<limits::LimitSet> limits;
    // A limits file that cannot be loaded has already been reported, and its code is returned.
    if (line.has("--limits") && !(limits = LoadLimitsOrReport(line, err, code))) return code;
    std::optional<history::HistoryModel> opened = historyModelOf(line, err, code);
    if (!opened) return code;
    history::HistoryModel& model = *opened;
    ArchiveOutcome outcome;
    // The archive is opened before OUT is touched, so a failure to open writes nothing.
    if (model.archive(outcome) == nullptr) return ReportArchiveFailure(outcome, err);

    HistoryPictureInput input{model, {channels, against}, *range, outPath};
    // CSV output gets the limits only when --limits was given.
    const int written = picture ? writePicture(input, err)
                                : writeHistoryCsv(input, limits ? &*limits : nullptr, out, err);
    if (written != kExitOk) return written;
    // The reader is asked again after writing, for the passes it had to leave out while reading.
    const archive::ArchiveReader* reader = model.archive(outcome);
    return reader == nullptr ? written : ReportSkippedPasses(reader->skippedPasses(), err);
}

std::unique_ptr<archive::ArchiveReader> OpenArchiveToRead(const CommandLine& line,
                                                          std::ostream& err, int& code) {
    // Gives other commands the same file-or-club reader that archive list uses.
    return openReader(line, err, code);
}

std::optional<archive::TimeRange> ReadTimeRange(const CommandLine& line, std::ostream& err) {
    // Gives other commands the same --from and --to handling, with its error messages.
    return parseRange(line, err);
}

}  // namespace kestrova::cli
