// The archive at scale: imports generated passes (ten a day, twenty groups each, a slow
// battery sag and a seasonal temperature) and plots a channel over all of them. Prints
// files per second for the import, the time of the history query of one channel, of the
// rows of four channels and of the drawing, and the archive's size on disk.
//
//   archive_bench [--years N] [--per-day N] [--passes N] [--archive PATH]
//
// --passes makes that many passes, per-day a day, ending today, instead of years of them.
// Without --archive the archive goes to a temporary folder and is removed afterwards;
// with it the archive stays (the screenshots of the history window use one year of it).

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "archive/Archive.h"
#include "decoder/ChannelCatalogue.h"
#include "decoder/TlmDcdB.h"
#include "graphs/HeadlessGui.h"
#include "graphs/HistoryPlot.h"
#include "graphs/QImageSurface.h"

namespace {

using kestrova::kColumns;
using kestrova::kRowsPerGroup;
using kestrova::archive::UnixSeconds;
using Clock = std::chrono::steady_clock;

constexpr double kPi = 3.14159265358979;

// Group 0 of the help window's sample, row by row.
constexpr unsigned kSampleGroup[kRowsPerGroup][kColumns] = {
    {0x9C, 0x03, 0x63, 0x08, 0x01, 0x5B, 0x00, 0x01, 0x00, 0x00},
    {0x00, 0x00, 0x30, 0xF7, 0x78, 0x7E, 0x60, 0x93, 0x90, 0xB0},
    {0xAB, 0x52, 0xA8, 0x01, 0xDA, 0x88, 0x8B, 0x8B, 0x8D, 0x8D},
    {0x9D, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x74, 0xC5, 0xEC, 0x4E, 0x02, 0x00, 0x00, 0x89, 0x8A, 0x00},
    {0x00, 0x00, 0x00, 0x83, 0x89, 0x00, 0x00, 0x00, 0x00, 0x00},
};

// The channels whose values the generated passes vary, besides the battery voltage.
constexpr int kSolarCurrentSlot = 2;
constexpr int kBodyTemperatureSlots[] = {12, 13, 14, 15, 16};  // battery cell, structure

unsigned clampByte(double value) {
    return static_cast<unsigned>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
}

// Puts into its cell of the group the byte from which the channel of slot computes about
// value, by the catalogue's cell and linear formula.
void setChannelValue(unsigned (&rows)[kRowsPerGroup][kColumns], int slot, double value) {
    const kestrova::ReportChannel& channel = kestrova::ChannelOfSlot(slot);
    rows[channel.rowInGroup][channel.column] = clampByte((value - channel.offset) / channel.factor);
}

// A small repeatable noise in [-1, 1].
double noise(unsigned n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return (n % 2001) / 1000.0 - 1.0;
}

// The data file of pass number `index` at `time`: twenty groups whose battery voltage sags
// by 0.3 V a year and whose temperatures follow the seasons. Bytes no stage decodes carry
// the pass number, so every file differs.
std::string passFile(unsigned index, UnixSeconds start, UnixSeconds time) {
    const double years = static_cast<double>(time - start) / (365.25 * 86400);
    // Warmest in northern summer, whatever day the passes start on.
    const double season = std::sin(2 * kPi * (static_cast<double>(time) / (365.25 * 86400) - 0.3));
    std::string file;
    char hex[4];
    for (int g = 0; g < kestrova::kMaxGroups; ++g) {
        unsigned rows[kRowsPerGroup][kColumns];
        std::copy(&kSampleGroup[0][0], &kSampleGroup[0][0] + kRowsPerGroup * kColumns, &rows[0][0]);
        const double volts = 15.8 - 0.3 * years + 0.05 * noise(index * 20 + g);
        setChannelValue(rows, kestrova::kBatteryVoltageSlot, volts);
        const double temperature = 18 + 14 * season + 2 * noise(index * 40 + g);
        for (const int slot : kBodyTemperatureSlots) {
            // Each a little warmer than the one in the cell before it.
            const double offset = 0.5 * kestrova::ChannelOfSlot(slot).column;
            setChannelValue(rows, slot, temperature + offset);
        }
        setChannelValue(rows, kSolarCurrentSlot, 1100 + 150 * season + 60 * noise(index * 7 + g));
        rows[3][5] = index & 0xFF;
        rows[3][6] = (index >> 8) & 0xFF;
        rows[3][7] = (index >> 16) & 0xFF;
        for (const auto& row : rows) {
            for (int column = 0; column < kColumns; ++column) {
                std::snprintf(hex, sizeof hex, "%02X", row[column]);
                file += hex;
                file += column < kColumns - 1 ? " " : "\r\n";
            }
        }
    }
    return file;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[]) {
    int years = 10;
    int perDay = 10;
    int passCount = 0;
    std::string path;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--years") years = std::stoi(argv[i + 1]);
        if (option == "--per-day") perDay = std::stoi(argv[i + 1]);
        if (option == "--passes") passCount = std::stoi(argv[i + 1]);
        if (option == "--archive") path = argv[i + 1];
    }
    const bool keep = !path.empty();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("kestrova-archive-bench-" + std::to_string(getpid()));
    if (!keep) {
        std::filesystem::create_directories(folder);
        path = (folder / "archive.sqlite").string();
    }

    kestrova::archive::ArchiveOutcome outcome;
    auto archive = kestrova::archive::Archive::Open(path, outcome);
    if (archive == nullptr) {
        std::fprintf(stderr, "%s\n", outcome.message.c_str());
        return 1;
    }

    // Import as `archive add` does it: decode each file, then add in batches of one
    // transaction each.
    const unsigned passes = static_cast<unsigned>(passCount > 0 ? passCount : years * 365 * perDay);
    const UnixSeconds step = 86400 / perDay;
    // The passes end today, so the window's "last 30 days" and "last year" show some.
    const UnixSeconds days = (passes + perDay - 1) / perDay;
    const UnixSeconds start = (std::time(nullptr) / 86400 - days) * 86400;
    constexpr unsigned kBatch = 500;
    kestrova::TelemetryStore store;
    std::vector<kestrova::archive::AddedPass> added;
    const auto importStart = Clock::now();
    for (unsigned done = 0; done < passes;) {
        const unsigned batchEnd = std::min(passes, done + kBatch);
        outcome = archive->addPasses(
            [&](kestrova::archive::PassInput& pass) {
                if (done == batchEnd) return false;
                const unsigned i = done++;
                const UnixSeconds time = start + static_cast<UnixSeconds>(i) * step + 600;
                kestrova::DecodeResult result =
                    kestrova::DecodeTelemetryBytes(passFile(i, start, time), store);
                pass.time = time;
                pass.fileName = "pass" + std::to_string(i) + ".txt";
                pass.rawText = std::move(result.rawText);
                pass.groups.clear();
                for (int g = 0; g < store.groupCount(); ++g) {
                    pass.groups.push_back(kestrova::archive::RecordOfGroup(store, g));
                }
                return true;
            },
            added);
        if (!outcome.ok()) {
            std::fprintf(stderr, "%s\n", outcome.message.c_str());
            return 1;
        }
    }
    const double importSeconds = secondsSince(importStart);

    // Plot the battery voltage over everything, as the history window does.
    int qtArgc = 1;
    char name[] = "archive_bench";
    char* qtArgv[] = {name, nullptr};
    const auto app = kestrova::StartHeadlessGui(qtArgc, qtArgv);
    kestrova::QImageSurface surface(QSize(1000, 500), 9.0);

    // As the history window finds it: opened afresh, the write-ahead log checkpointed.
    archive.reset();
    archive =
        kestrova::archive::Archive::Open(path, outcome, {kestrova::archive::Access::ReadOnly});
    if (archive == nullptr) {
        std::fprintf(stderr, "%s\n", outcome.message.c_str());
        return 1;
    }
    // The best of three runs of each, as on a machine that does nothing else.
    std::vector<kestrova::archive::HistoryPoint> points;
    std::vector<kestrova::PlotSeries> series = {{"Battery Voltage", "V", {}}};
    std::vector<kestrova::TimeValue>& values = series.front().points;
    double querySeconds = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto queryStart = Clock::now();
        outcome = archive->history(kestrova::kBatteryVoltageSlot, {}, points);
        values.clear();
        values.reserve(points.size());
        for (const auto& point : points) values.push_back({point.time, point.value});
        querySeconds = std::min(querySeconds, secondsSince(queryStart));
    }

    // Four channels a group, as kestrova-cli history with four channels reads them.
    const std::vector<int> fourChannels = {kestrova::kBatteryVoltageSlot, kSolarCurrentSlot,
                                           kBodyTemperatureSlots[0], kBodyTemperatureSlots[1]};
    double rowsSeconds = 1e9;
    std::size_t rows = 0;
    for (int run = 0; run < 3 && outcome.ok(); ++run) {
        const auto rowsStart = Clock::now();
        rows = 0;
        outcome = archive->historyRows(fourChannels, {}, [&rows](const auto&) {
            ++rows;
            return true;
        });
        rowsSeconds = std::min(rowsSeconds, secondsSince(rowsStart));
    }

    const kestrova::PlotSpan span = kestrova::SpanOf({}, {}, values, 0);
    kestrova::HistoryPlotRequest request{span.from, span.to, 1000, 500, 1.0};
    double drawSeconds = 1e9;
    kestrova::HistoryFrame frame;
    for (int run = 0; run < 3; ++run) {
        const auto drawStart = Clock::now();
        frame = kestrova::DrawHistoryPlot(surface, request, series);
        drawSeconds = std::min(drawSeconds, secondsSince(drawStart));
    }
    archive.reset();

    std::uintmax_t bytes = 0;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code error;
        const auto size = std::filesystem::file_size(path + suffix, error);
        if (!error) bytes += size;
    }
    std::printf("import:  %u passes (%zu groups) in %.2f s: %.0f files/s\n", passes,
                static_cast<std::size_t>(passes) * 20, importSeconds, passes / importSeconds);
    std::printf("query:   %zu values of battery_voltage_V in %.0f ms\n", points.size(),
                querySeconds * 1000);
    std::printf("rows:    %zu groups with 4 channels each (historyRows) in %.0f ms\n", rows,
                rowsSeconds * 1000);
    std::printf("draw:    thinned to %zu columns and drawn in %.0f ms\n",
                frame.columns.front().size(), drawSeconds * 1000);
    std::printf("archive: %.1f MB on disk (%.0f bytes a pass)\n", static_cast<double>(bytes) / 1e6,
                static_cast<double>(bytes) / passes);
    if (!keep) std::filesystem::remove_all(folder);
    return outcome.ok() ? 0 : 1;
}
