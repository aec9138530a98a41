// The commands that work on a club archive, a PostgreSQL database shared by many stations.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
#include "club/ClubArchive.h"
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

// The entries of index under any group of groups, each once, in the order first met.
template <typename Entry>
std::vector<Entry> sharingAGroup(const std::map<std::string_view, std::vector<Entry>>& index,
                                 std::string_view groups) {
    std::vector<Entry> found;
    for (std::size_t at = 0; at < groups.size(); at += archive::kBytesPerGroup) {
        const auto entries = index.find(groups.substr(at, archive::kBytesPerGroup));
        if (entries == index.end()) continue;
        for (const Entry& entry : entries->second) {
            if (std::find(found.begin(), found.end(), entry) == found.end()) found.push_back(entry);
        }
    }
    return found;
}

// What pull keeps in place of the club's passes and the current local passes that are one
// pass with them by the rule of ReceptionJoin.h. A local pass the club's pass holds gives
// way to it; one that holds groups the club's pass lacks (not pushed yet, or received
// longer) joins it with its groups and receptions, so that no group stands in two current
// passes, and a local pass that so bridges two of the club's passes joins them too. Every
// local pass is taken once; the ones taken stay in the archive as revisions.
class PullJoin {
public:
    PullJoin(const std::vector<club::ClubPass>& club, const std::vector<LocalPass>& locals)
        : club_(club), taken_(club.size(), false) {
        for (const LocalPass& pass : locals) {
            for (std::size_t at = 0; at < pass.content.size(); at += archive::kBytesPerGroup) {
                localsOfGroup_[std::string_view(pass.content).substr(at, archive::kBytesPerGroup)]
                    .push_back(&pass);
            }
        }
        for (std::size_t i = 0; i < club.size(); ++i) {
            const std::string_view groups = club[i].groups;
            for (std::size_t at = 0; at < groups.size(); at += archive::kBytesPerGroup) {
                clubOfGroup_[groups.substr(at, archive::kBytesPerGroup)].push_back(i);
            }
        }
    }

    struct Unit {
        // Its groups as the data files an archive keeps (DataFileSpansOf), in order.
        std::vector<archive::PulledPass> pulled;
        std::size_t clubPasses = 0;  // the club's passes it holds
        bool here = false;           // the archive holds it as it is already
    };

    // The unit of the club's pass i; false when the unit of an earlier one took it.
    bool unitOf(std::size_t i, Unit& unit) {
        if (taken_[i]) return false;
        taken_[i] = true;
        // Each member's groups with the place of its group 0 in the club's pass i.
        std::vector<archive::PlacedReception> clubMembers{{club_[i].groups, 0}};
        std::vector<std::size_t> clubIndexes{i};
        std::vector<archive::PlacedReception> extending;
        std::vector<Placed> replaced;
        std::vector<Placed> joined;
        for (std::size_t k = 0; k < clubMembers.size(); ++k) {
            const archive::PlacedReception member = clubMembers[k];
            for (const LocalPass* pass : sharingAGroup(localsOfGroup_, member.groups)) {
                if (used_.count(pass) != 0) continue;
                const archive::ReceptionAlignment alignment =
                    archive::AlignReceptions(member.groups, pass->content);
                if (alignment.overlap == archive::ReceptionOverlap::Disjoint) continue;
                used_.insert(pass);
                const int shift = member.firstGroup + alignment.shift;
                replaced.push_back({pass, shift});
                if (alignment.overlap != archive::ReceptionOverlap::SecondHoldsFirst &&
                    alignment.overlap != archive::ReceptionOverlap::Overlapping) {
                    continue;
                }
                extending.push_back({pass->content, shift});
                joined.push_back({pass, shift});
                for (const std::size_t other : sharingAGroup(clubOfGroup_, pass->content)) {
                    if (taken_[other]) continue;
                    const archive::ReceptionAlignment bridge =
                        archive::AlignReceptions(club_[other].groups, pass->content);
                    if (bridge.overlap == archive::ReceptionOverlap::Disjoint) continue;
                    taken_[other] = true;
                    clubMembers.push_back({club_[other].groups, shift - bridge.shift});
                    clubIndexes.push_back(other);
                }
            }
        }
        // The club's readings first: they settle a tie.
        std::vector<archive::PlacedReception> placed = clubMembers;
        placed.insert(placed.end(), extending.begin(), extending.end());
        const archive::JoinedPass pass = archive::JoinReceptions(placed);

        // Every reception with the span of groups it holds, numbered from the pass's first.
        std::vector<Spanned> receptions;
        for (std::size_t k = 0; k < clubIndexes.size(); ++k) {
            for (const club::ClubReception& reception : club_[clubIndexes[k]].receptions) {
                const int first =
                    clubMembers[k].firstGroup + reception.firstGroup - pass.firstGroup;
                receptions.push_back({{reception.station, reception.time, reception.fileName},
                                      first,
                                      first + groupCountOf(reception.groups)});
            }
        }
        for (const Placed& local : joined) {
            const int first = local.place - pass.firstGroup;
            for (const archive::PassReception& reception : local.pass->receptions) {
                receptions.push_back({reception, first, first + groupCountOf(local.pass->content)});
            }
        }
        // The pass goes by its earliest reception (the first of them on a tie), in every
        // data file it takes, as the club shows its groups.
        const Spanned& earliest = *std::min_element(
            receptions.begin(), receptions.end(),
            [](const Spanned& a, const Spanned& b) { return a.reception.time < b.reception.time; });

        const std::vector<club::GroupSpan> spans = club::DataFileSpansOf(groupCountOf(pass.groups));
        std::vector<std::string_view> contents;
        unit = {};
        for (const club::GroupSpan& span : spans) {
            std::vector<archive::PassReception> held;
            for (const Spanned& reception : receptions) {
                if (reception.first < span.first + span.count && reception.end > span.first) {
                    held.push_back(reception.reception);
                }
            }
            contents.push_back(
                std::string_view(pass.groups)
                    .substr(static_cast<std::size_t>(span.first) * archive::kBytesPerGroup,
                            static_cast<std::size_t>(span.count) * archive::kBytesPerGroup));
            unit.pulled.push_back(
                pulledPassOf(contents.back(), std::move(held), earliest.reception));
        }
        // A local pass gives way to the data file holding its first group.
        for (const Placed& local : replaced) {
            const int at = local.place - pass.firstGroup;
            std::size_t s = 0;
            while (s + 1 < spans.size() && at >= spans[s].first + spans[s].count) ++s;
            unit.pulled[s].supersedes.push_back(local.pass->id);
        }
        unit.clubPasses = clubIndexes.size();
        unit.here = replaced.size() == spans.size();
        for (std::size_t s = 0; s < spans.size() && unit.here; ++s) {
            unit.here = std::any_of(replaced.begin(), replaced.end(), [&](const Placed& local) {
                return local.pass->content == contents[s] &&
                       local.pass->receptions == unit.pulled[s].receptions;
            });
        }
        return true;
    }

private:
    // A local pass with the place of its group 0 among the club's members' groups.
    struct Placed {
        const LocalPass* pass;
        int place;
    };
    // A reception with the groups it holds of a pass: from first to before end.
    struct Spanned {
        archive::PassReception reception;
        int first;
        int end;
    };

    static int groupCountOf(std::string_view groups) {
        return static_cast<int>(groups.size() / archive::kBytesPerGroup);
    }

    // The pass of groups, timed and named as named, with every reception once.
    static archive::PulledPass pulledPassOf(std::string_view groups,
                                            std::vector<archive::PassReception> receptions,
                                            const archive::PassReception& named) {
        archive::PulledPass pulled;
        pulled.pass.time = named.time;
        pulled.pass.fileName = named.fileName;
        pulled.pass.rawText = club::DataFileTextOf(groups);
        TelemetryStore store;
        static_cast<void>(DecodeTelemetryBytes(pulled.pass.rawText, store));
        for (int g = 0; g < store.groupCount(); ++g) {
            pulled.pass.groups.push_back(archive::RecordOfGroup(store, g));
        }
        std::sort(receptions.begin(), receptions.end(), receptionOrder);
        receptions.erase(std::unique(receptions.begin(), receptions.end()), receptions.end());
        pulled.receptions = std::move(receptions);
        return pulled;
    }

    const std::vector<club::ClubPass>& club_;
    std::vector<bool> taken_;
    std::set<const LocalPass*> used_;
    std::map<std::string_view, std::vector<const LocalPass*>> localsOfGroup_;
    std::map<std::string_view, std::vector<std::size_t>> clubOfGroup_;
};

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
    // A station given is recorded only once the club is read, so that a pull that cannot
    // read it leaves the archive as it was.
    std::string login = *station;
    if (login.empty()) {
        if (const archive::ArchiveOutcome named = local->station(login); !named.ok()) {
            return ReportArchiveFailure(named, err);
        }
    }
    const auto club = openClub(line.operands[0], login, err, code);
    if (club == nullptr) return code;
    std::vector<club::ClubPass> passes;
    if (const club::ClubOutcome outcome = club->readPasses(passes); !outcome.ok()) {
        PrintError(err, outcome.message);
        PrintError(err, "nothing was pulled; pull again to bring the club's passes");
        return exitCodeOf(outcome);
    }
    if (!station->empty()) {
        if (const archive::ArchiveOutcome recorded = local->setStation(*station); !recorded.ok()) {
            return ReportArchiveFailure(recorded, err);
        }
    }
    // The own station's receptions are named as the club names them: its login.
    std::vector<LocalPass> locals;
    if (!readLocalPasses(*local, club->station(), locals, err, code)) return code;
    PullJoin join(passes, locals);

    const bool onTerminal = ::isatty(STDERR_FILENO) == 1;
    std::size_t fresh = 0;
    std::size_t alreadyHere = 0;
    std::vector<archive::PulledPass> batch;
    std::size_t batchClubPasses = 0;
    const auto keep = [&](std::size_t done) {
        std::vector<std::int64_t> ids;
        const archive::ArchiveOutcome outcome = local->addPulledPasses(batch, ids);
        if (!outcome.ok()) return outcome;
        fresh += batchClubPasses;
        batchClubPasses = 0;
        batch.clear();
        if (onTerminal) {
            err << "\rkestrova-cli: pulling from the club: " << done << " of " << passes.size()
                << " passes" << std::flush;
        }
        return outcome;
    };
    archive::ArchiveOutcome outcome;
    for (std::size_t i = 0; i < passes.size() && outcome.ok(); ++i) {
        PullJoin::Unit unit;
        if (!join.unitOf(i, unit)) continue;
        if (unit.here) {
            alreadyHere += unit.clubPasses;
            continue;
        }
        // The data files of one pass go in together: a pull stopped between them would
        // leave the pass half in place of the archive's.
        std::move(unit.pulled.begin(), unit.pulled.end(), std::back_inserter(batch));
        batchClubPasses += unit.clubPasses;
        if (batch.size() >= kPullBatch) outcome = keep(i + 1);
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
