// The commands that work on a club archive, a PostgreSQL database shared by many stations.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <tuple>

#include "archive/ArchiveChannels.h"
#include "archive/PassIdentity.h"
#include "archive/ReceptionJoin.h"
#include "cli/Commands.h"
#include "cli/ExecutableFolder.h"
#include "club/Club.h"
#include "decoder/TlmDcdB.h"

#ifndef KESTROVA_CLUB_SETUP_FROM_BIN
#define KESTROVA_CLUB_SETUP_FROM_BIN "../share/kestrova"
#endif

namespace kestrova::cli {

namespace {

constexpr const char* kClubSetupName = "club-server.sql";

// Receptions by station, time and file name, as the archive lists them.
bool receptionOrder(const archive::PassReception& a, const archive::PassReception& b) {
    return std::tie(a.station, a.time, a.fileName) < std::tie(b.station, b.time, b.fileName);
}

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

// Pulled passes a transaction keeps: a pull stopped at any point keeps what it committed.
constexpr std::size_t kPullBatch = 100;

// A local pass that a club's pass may hold: its content and receptions.
struct LocalPass {
    std::int64_t id = 0;
    std::string content;
    std::vector<archive::PassReception> receptions;
};

// The current passes of the local archive with their receptions, the own station's named
// own (as the club names it).
bool readLocalPasses(archive::Archive& local, const std::string& own,
                     std::vector<LocalPass>& passes, std::ostream& err, int& code) {
    std::vector<archive::PassSummary> listed;
    archive::ArchiveOutcome outcome = local.listPasses({}, listed);
    for (const archive::PassSummary& summary : listed) {
        if (!outcome.ok()) break;
        LocalPass pass{summary.id, {}, {}};
        archive::PassSummary found;
        std::string rawText;
        bool there = false;
        outcome = local.passText(summary.id, found, rawText, there);
        if (outcome.ok()) outcome = local.receptions(summary.id, pass.receptions);
        if (!outcome.ok() || !there) continue;
        pass.content = archive::ReadPassContent(rawText).bytes;
        for (archive::PassReception& reception : pass.receptions) {
            if (reception.station.empty()) reception.station = own;
        }
        std::sort(pass.receptions.begin(), pass.receptions.end(), receptionOrder);
        passes.push_back(std::move(pass));
    }
    if (!outcome.ok()) code = ReportArchiveFailure(outcome, err);
    return outcome.ok();
}

// groups as a data file: a group's two frames in six rows of ten bytes.
std::string dataFileOf(const std::string& groups) {
    std::string text;
    char byte[4];
    for (std::size_t i = 0; i < groups.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(groups[i]));
        text += byte;
        text += i % 10 == 9 ? '\n' : ' ';
    }
    return text;
}

// What pull keeps of a club's pass: its groups decoded as a data file, timed and named by
// its earliest reception, with every reception.
archive::PulledPass pulledPassOf(const club::ClubPass& pass) {
    archive::PulledPass pulled;
    const auto earliest = std::min_element(
        pass.receptions.begin(), pass.receptions.end(),
        [](const club::ClubReception& a, const club::ClubReception& b) { return a.time < b.time; });
    pulled.pass.time = pass.time;
    pulled.pass.fileName = earliest->fileName;
    pulled.pass.rawText = dataFileOf(pass.groups);
    TelemetryStore store;
    static_cast<void>(DecodeTelemetryBytes(pulled.pass.rawText, store));
    for (int g = 0; g < store.groupCount(); ++g) {
        pulled.pass.groups.push_back(archive::RecordOfGroup(store, g));
    }
    for (const club::ClubReception& reception : pass.receptions) {
        pulled.receptions.push_back({reception.station, reception.time, reception.fileName});
    }
    std::sort(pulled.receptions.begin(), pulled.receptions.end(), receptionOrder);
    return pulled;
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
    club::StationReadings readings;
    {
        const auto local = OpenCommandArchive(line, archive::Access::ReadOnly, err, code);
        if (local == nullptr) return code;
        // Else the station the archive records, else the login the club address names.
        if (const archive::ArchiveOutcome outcome =
                club::ReadStationReadings(*local, *station, readings);
            !outcome.ok()) {
            return ReportArchiveFailure(outcome, err);
        }
        code = ReportSkippedPasses(local->skippedPasses(), err);
    }
    const auto club = openClub(line.operands[0], *station, err, code);
    if (club == nullptr) return code;

    // Progress only where a person watches.
    const bool onTerminal = ::isatty(STDERR_FILENO) == 1;
    club::PushCounts counts;
    const club::ClubOutcome outcome =
        club->pushReadings(readings, counts, [&](std::size_t done, std::size_t total) {
            if (!onTerminal) return;
            err << "\rkestrova-cli: pushing to the club: " << done << " of " << total << " passes"
                << std::flush;
        });
    if (onTerminal && !readings.latest.empty()) err << '\n';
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

namespace kestrova::cli {

int RunArchivePull(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.operands.size() != 1 || line.operands[0].empty()) {
        PrintError(err, "usage: kestrova-cli archive pull CLUB [--station CALL]");
        return kExitUsage;
    }
    std::optional<std::string> station = StationOption(line, err);
    if (!station) return kExitUsage;
    int code = kExitOk;
    const auto local = OpenCommandArchive(line, archive::Access::ReadWrite, err, code);
    if (local == nullptr) return code;
    archive::ArchiveOutcome recorded =
        station->empty() ? local->station(*station) : local->setStation(*station);
    if (!recorded.ok()) return ReportArchiveFailure(recorded, err);
    const auto club = openClub(line.operands[0], *station, err, code);
    if (club == nullptr) return code;
    std::vector<club::ClubPass> passes;
    if (const club::ClubOutcome outcome = club->readPasses(passes); !outcome.ok()) {
        PrintError(err, outcome.message);
        return exitCodeOf(outcome);
    }
    // The own station's receptions are named as the club names them: its login.
    std::vector<LocalPass> locals;
    if (!readLocalPasses(*local, club->station(), locals, err, code)) return code;
    std::map<std::string_view, std::vector<const LocalPass*>> localsOfGroup;
    for (const LocalPass& pass : locals) {
        for (std::size_t at = 0; at < pass.content.size(); at += archive::kBytesPerGroup) {
            localsOfGroup[std::string_view(pass.content).substr(at, archive::kBytesPerGroup)]
                .push_back(&pass);
        }
    }

    const bool onTerminal = ::isatty(STDERR_FILENO) == 1;
    std::size_t fresh = 0;
    std::size_t alreadyHere = 0;
    std::vector<archive::PulledPass> batch;
    const auto keep = [&](std::size_t done) {
        std::vector<std::int64_t> ids;
        const archive::ArchiveOutcome outcome = local->addPulledPasses(batch, ids);
        if (!outcome.ok()) return outcome;
        fresh += ids.size();
        batch.clear();
        if (onTerminal) {
            err << "\rkestrova-cli: pulling from the club: " << done << " of " << passes.size()
                << " passes" << std::flush;
        }
        return outcome;
    };
    archive::ArchiveOutcome outcome;
    for (std::size_t i = 0; i < passes.size() && outcome.ok(); ++i) {
        archive::PulledPass pulled = pulledPassOf(passes[i]);
        // The local passes it holds, and whether one of them is it already.
        std::vector<const LocalPass*> held;
        bool here = false;
        for (std::size_t at = 0; at < passes[i].groups.size(); at += archive::kBytesPerGroup) {
            const auto found = localsOfGroup.find(
                std::string_view(passes[i].groups).substr(at, archive::kBytesPerGroup));
            if (found == localsOfGroup.end()) continue;
            for (const LocalPass* pass : found->second) {
                if (std::find(held.begin(), held.end(), pass) != held.end()) continue;
                const archive::ReceptionOverlap overlap =
                    archive::AlignReceptions(passes[i].groups, pass->content).overlap;
                if (overlap != archive::ReceptionOverlap::SameGroups &&
                    overlap != archive::ReceptionOverlap::FirstHoldsSecond) {
                    continue;
                }
                held.push_back(pass);
                here = here ||
                       (pass->content == passes[i].groups && pass->receptions == pulled.receptions);
            }
        }
        if (here) {
            ++alreadyHere;
            continue;
        }
        for (const LocalPass* pass : held) pulled.supersedes.push_back(pass->id);
        batch.push_back(std::move(pulled));
        if (batch.size() == kPullBatch) outcome = keep(i + 1);
    }
    if (outcome.ok() && !batch.empty()) outcome = keep(passes.size());
    if (onTerminal && fresh > 0) err << '\n';
    out << "pulled from the club \"" << club->address().shown << "\": " << fresh << " new, "
        << alreadyHere << " already here\n";
    if (!outcome.ok()) {
        const int failed = ReportArchiveFailure(outcome, err);
        PrintError(err, "what was pulled stays in the archive; pull again to bring the rest");
        return failed;
    }
    if (const archive::ArchiveOutcome closed = local->close(); !closed.ok()) {
        return ReportArchiveFailure(closed, err);
    }
    return kExitOk;
}

}  // namespace kestrova::cli
