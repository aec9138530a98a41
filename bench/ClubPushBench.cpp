// The desktop program's push in the background over a station's archive of years of passes
// that its club holds already: as every push was made before (every reading of the archive
// read, and every one sent for the club to check), against a push since the mark the last
// one left (ReadStationReadingsSince), each after one new decode. Prints the CPU time of
// this program (user + system) and the time it took (the server's work in it) for each,
// medians of RUNS.
//
//   club_push_bench ARCHIVE CLUB STATION [RUNS]
//
// ARCHIVE gets a new pass of 20 made-up groups before each push: give it a copy.
// bench/club_push.sh runs it after pushing the archive to a throwaway club.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "archive/ArchiveChannels.h"
#include "archive/ReceptionJoin.h"
#include "club/Club.h"
#include "club/ClubArchive.h"
#include "decoder/TlmDcdB.h"

namespace {

using namespace kestrova;

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "club_push_bench: %s\n", message.c_str());
    std::exit(1);
}

// A decode of pass n: 20 groups of bytes no other pass holds, the even frame first.
void addPass(const std::string& path, int n) {
    std::string groups;
    for (int g = 0; g < 20; ++g) {
        for (int i = 0; i < archive::kBytesPerGroup; ++i) {
            unsigned x = static_cast<unsigned>(n) * 2654435761u +
                         static_cast<unsigned>(g) * 40503u + static_cast<unsigned>(i) * 97u;
            x ^= x >> 13;
            char byte = static_cast<char>(x * 0x5bd1e995u >> 24);
            if (i == 0) byte = static_cast<char>(byte & ~1);
            if (i == archive::kBytesPerGroup / 2) byte = static_cast<char>(byte | 1);
            groups += byte;
        }
    }
    archive::PassInput pass;
    pass.time = static_cast<UnixSeconds>(std::time(nullptr));
    pass.fileName = "bench-new-" + std::to_string(n) + ".txt";
    pass.filePath = "/bench/" + pass.fileName;
    pass.rawText = club::DataFileTextOf(groups);
    TelemetryStore store;
    static_cast<void>(DecodeTelemetryBytes(pass.rawText, store));
    for (int g = 0; g < store.groupCount(); ++g)
        pass.groups.push_back(archive::RecordOfGroup(store, g));
    archive::ArchiveOutcome outcome;
    const auto local = archive::Archive::Open(path, outcome);
    std::vector<archive::AddedPass> added;
    if (local == nullptr || !(outcome = local->addPasses({pass}, added)).ok() ||
        !(outcome = local->close()).ok()) {
        fail(outcome.message);
    }
}

std::unique_ptr<archive::Archive> openLocal(const std::string& path) {
    archive::ArchiveOutcome outcome;
    auto local = archive::Archive::Open(path, outcome, {archive::Access::ReadOnly});
    if (local == nullptr) fail(outcome.message);
    return local;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) fail("usage: club_push_bench ARCHIVE CLUB STATION [RUNS]");
    const std::string path = argv[1];
    std::string station = argv[3];
    const int runs = argc > 4 ? std::atoi(argv[4]) : 5;
    std::string error;
    const auto address = club::CheckClubAddress(argv[2], error);
    if (!address) fail(error);
    club::ClubOutcome connected;
    const auto club = club::Club::Connect(*address, station, connected);
    if (club == nullptr) fail(connected.message);
    const auto readAll = [&](club::StationReadings& all) {
        all = {};
        return club::ReadStationReadings(*openLocal(path), station, all);
    };

    int n = 0;
    // Every reading read and sent, as each push did.
    std::vector<double> every;
    std::vector<double> everyWall;
    for (int run = 0; run < runs; ++run) {
        addPass(path, ++n);
        const double start = cpuSeconds();
        const double startWall = wallSeconds();
        club::StationReadings readings;
        club::PushCounts counts;
        if (const auto read = readAll(readings); !read.ok()) fail(read.message);
        if (const auto pushed = club->pushReadings(readings, counts); !pushed.ok()) {
            fail(pushed.message);
        }
        every.push_back(cpuSeconds() - start);
        everyWall.push_back(wallSeconds() - startWall);
    }
    // The first push since no mark reads everything and leaves one.
    club::PushMark mark;
    std::vector<double> since;
    std::vector<double> sinceWall;
    for (int run = 0; run <= runs; ++run) {
        addPass(path, ++n);
        const double start = cpuSeconds();
        const double startWall = wallSeconds();
        club::StationReadings readings;
        club::PushMark next;
        if (const auto read =
                club::ReadStationReadingsSince(*openLocal(path), station, mark, readings, next);
            !read.ok()) {
            fail(read.message);
        }
        club::PushCounts counts;
        if (const auto pushed = club::PushSinceMark(*club, readings, next, readAll, mark, counts);
            !pushed.ok()) {
            fail(pushed.message);
        }
        if (run > 0) {
            since.push_back(cpuSeconds() - start);
            sinceWall.push_back(wallSeconds() - startWall);
        }
    }
    const double before = median(every);
    const double after = median(since);
    std::printf(
        "background push after a decode: CPU of the program %.3f s reading and sending "
        "every reading, %.3f s since the mark (%.1fx less); in all %.2f s against "
        "%.2f s; medians of %d\n",
        before, after, after > 0 ? before / after : 0.0, median(everyWall), median(sinceWall),
        runs);
    return 0;
}
