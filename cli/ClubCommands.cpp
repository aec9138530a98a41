// The commands that work on a club archive, a PostgreSQL database shared by many stations.

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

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

}  // namespace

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

}  // namespace kestrova::cli
