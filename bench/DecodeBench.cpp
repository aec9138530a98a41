// The decode of a full 20-group data file with its report, from memory and from disk.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "decoder/TlmDcdB.h"

namespace {

// Twenty groups with varied bytes, so that every digit and bit path is exercised.
std::string twentyGroupFile() {
    // Each byte comes from bits 16 to 23 of a seed advanced once per cell, and the fixed start
    // seed makes every run decode the same text.
    std::string file;
    unsigned seed = 12345;
    char hex[4];
    for (int line = 0; line < kestrova::kRows; ++line) {
        for (int column = 0; column < kestrova::kColumns; ++column) {
            seed = seed * 1103515245u + 12345u;
            unsigned byte = (seed >> 16) & 0xFF;
            if (column == 0 && line % 3 == 0) byte = (byte & 0xFE) | ((line / 3) % 2);
            // "%02X" writes two upper-case hex digits, so the four-char buffer holds them and the
            // terminator.
            std::snprintf(hex, sizeof hex, "%02X", byte);
            file += hex;
            // Bytes are separated by one space, and each line ends in CRLF after its last column.
            file += column < kestrova::kColumns - 1 ? " " : "\r\n";
        }
    }
    return file;
}

void BM_DecodeFromMemory(benchmark::State& state) {
    const std::string file = twentyGroupFile();
    kestrova::TelemetryStore store;
    for (auto _ : state) {
        // The same store is handed to every iteration, so each decode starts from what the
        // previous one left in it.
        kestrova::DecodeResult result = kestrova::DecodeTelemetryBytes(file, store);
        benchmark::DoNotOptimize(result.report.data());
        // The check runs inside the loop, so a wrong decode stops the run instead of timing bad
        // output.
        if (store.LastGroup != kestrova::kMaxGroups - 1)
            state.SkipWithError("the file did not decode to 20 groups");
    }
}
BENCHMARK(BM_DecodeFromMemory);

void BM_DecodeFromDisk(benchmark::State& state) {
    // The process id in the file name keeps two runs at the same time from sharing a file.
    const std::string path = "/tmp/kestrova-bench-" + std::to_string(::getpid()) + ".txt";
    // The temporary stream is flushed and closed at the end of this statement, before the first
    // decode reads the file.
    std::ofstream(path, std::ios::binary) << twentyGroupFile();
    kestrova::TelemetryStore store;
    for (auto _ : state) {
        kestrova::DecodeResult result = kestrova::DecodeTelemetry(path, store);
        benchmark::DoNotOptimize(result.report.data());
        if (store.LastGroup != 19) state.SkipWithError("the file did not decode to 20 groups");
    }
    // The file is removed only after the timed loop ends.
    std::remove(path.c_str());
}
BENCHMARK(BM_DecodeFromDisk);

}  // namespace

BENCHMARK_MAIN();
