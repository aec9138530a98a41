// The commands that work on a club archive, a PostgreSQL database shared by many stations.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>

#include "archive/PassIdentity.h"
#include "cli/Commands.h"
#include "cli/ExecutableFolder.h"
#include "club/Club.h"

#ifndef KESTROVA_CLUB_SETUP_FROM_BIN
#define KESTROVA_CLUB_SETUP_FROM_BIN "../share/kestrova"
#endif

namespace kestrova::cli {

namespace {

constexpr const char* kClubSetupName = "club-server.sql";

int exitCodeOf(const club::ClubOutcome& outcome) {
    return outcome.status == club::ClubStatus::Failed ? kExitIoError : kExitUnavailable;
}

// Connects to the club a command line names; prints why not and sets code when it cannot.
std::unique_ptr<club::Club> openClub(const std::string& text, const std::string& station,
                                     std::ostream& err, int& code) {
    std::string error;
    const std::optional<club::ClubAddress> address = club::CheckClubAddress(text, error);
    if (!address) {
        PrintError(err, error);
        code = kExitUsage;
        return nullptr;
    }
    club::ClubOutcome outcome;
    auto opened = club::Club::Connect(*address, station, outcome);
    if (opened == nullptr) {
        PrintError(err, outcome.message);
        code = exitCodeOf(outcome);
    }
    return opened;
}

// The shipped setup SQL: beside kestrova-cli in the build tree, else in the installation's
// data folder. Empty, with the places looked at in looked, when neither holds it.
std::string readClubSetup(std::string& looked) {
    const std::filesystem::path folder = ExecutableFolder();
    for (const std::filesystem::path& path :
         {folder / kClubSetupName,
          (folder / KESTROVA_CLUB_SETUP_FROM_BIN / kClubSetupName).lexically_normal()}) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        if (file && text << file.rdbuf()) return text.str();
        looked += looked.empty() ? "" : " or ";
        looked += "\"" + path.string() + "\"";
    }
    return {};
}

// What this station sends: its readings of the passes it decoded, the latest of each, and
// the contents of earlier readings a later one replaced, which the club gives back.
bool readOwnReadings(archive::Archive& local, std::vector<club::Reception>& latest,
                     std::vector<std::string>& replaced, std::ostream& err, int& code) {
    std::vector<archive::OwnReading> readings;
    if (const archive::ArchiveOutcome outcome = local.ownReadings(readings); !outcome.ok()) {
        code = ReportArchiveFailure(outcome, err);
        return false;
    }
    std::set<std::string> latestContents;
    for (archive::OwnReading& reading : readings) {
        if (!reading.latest) continue;
        latestContents.insert(reading.content);
        latest.push_back({reading.time, reading.fileName, std::move(reading.content)});
    }
    // A revision with the content of a latest reading (merged copies) stays at the club.
    for (archive::OwnReading& reading : readings) {
        if (!reading.latest && latestContents.count(reading.content) == 0) {
            replaced.push_back(std::move(reading.content));
        }
    }
    code = ReportSkippedPasses(local.skippedPasses(), err);
    return true;
}

}  // namespace

std::optional<std::string> StationOption(const CommandLine& line, std::ostream& err) {
    std::string station;
    if (const auto given = line.value("--station")) {
        station = *given;
    } else if (const char* variable = std::getenv("KESTROVA_STATION")) {
        station = variable;
    } else {
        return std::string();
    }
    if (!club::IsStationName(station)) {
        PrintError(err, "the station \"" + station +
                            "\" is no call sign; write letters, digits, / and - (at most 20)");
        return std::nullopt;
    }
    return station;
}

int RunArchiveInitServer(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.operands.size() != 1 || line.operands[0].empty()) {
        PrintError(err, "usage: kestrova-cli archive init-server CLUB");
        return kExitUsage;
    }
    std::string looked;
    const std::string setup = readClubSetup(looked);
    if (setup.empty()) {
        PrintError(err, "the club's setup SQL is not installed (no " + looked + ")");
        return kExitUnavailable;
    }
    int code = kExitOk;
    const auto club = openClub(line.operands[0], "", err, code);
    if (club == nullptr) return code;
    if (const club::ClubOutcome outcome = club->initServer(setup); !outcome.ok()) {
        PrintError(err, outcome.message);
        return exitCodeOf(outcome);
    }
    out << "set up the club archive at \"" << club->address().shown
        << "\": stations log in as members of kestrova_station, keepers of kestrova_keeper\n";
    return kExitOk;
}

int RunArchivePush(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.operands.size() != 1 || line.operands[0].empty()) {
        PrintError(err, "usage: kestrova-cli archive push CLUB [--station CALL]");
        return kExitUsage;
    }
    std::optional<std::string> station = StationOption(line, err);
    if (!station) return kExitUsage;
    int code = kExitOk;
    std::vector<club::Reception> receptions;
    std::vector<std::string> replaced;
    {
        const auto local = OpenCommandArchive(line, archive::Access::ReadOnly, err, code);
        if (local == nullptr) return code;
        // Else the station the archive records, else the login the club address names.
        if (station->empty()) {
            if (const archive::ArchiveOutcome outcome = local->station(*station); !outcome.ok()) {
                return ReportArchiveFailure(outcome, err);
            }
        }
        if (!readOwnReadings(*local, receptions, replaced, err, code)) return code;
    }
    const auto club = openClub(line.operands[0], *station, err, code);
    if (club == nullptr) return code;

    // Progress only where a person watches.
    const bool onTerminal = ::isatty(STDERR_FILENO) == 1;
    club::PushCounts counts;
    club::ClubOutcome outcome =
        club->push(receptions, counts, [&](std::size_t done, std::size_t total) {
            if (!onTerminal) return;
            err << "\rkestrova-cli: pushing to the club: " << done << " of " << total << " passes"
                << std::flush;
        });
    if (onTerminal && !receptions.empty()) err << '\n';
    // Only once the later readings are there, so that they join the passes of the earlier.
    if (outcome.ok()) outcome = club->withdraw(replaced, counts);
    out << "pushed to the club \"" << club->address().shown << "\" as " << club->station() << ": "
        << counts.newPasses << " new, " << counts.joined << " joined to passes there, "
        << counts.alreadyThere << " already there";
    if (counts.withdrawn > 0) out << ", " << counts.withdrawn << " earlier readings taken back";
    out << '\n';
    if (!outcome.ok()) {
        PrintError(err, outcome.message);
        PrintError(err, "what was pushed stays at the club; push again to send the rest");
        return exitCodeOf(outcome);
    }
    return code;
}

}  // namespace kestrova::cli
