/*
 * Runs a decode from a file path or from bytes already in memory. The load and the frame checks
 * come first, and either failure returns its outcome with empty texts. Each loaded group is then
 * appended to the report in a fixed order: a header, its status lines, spin and sun, the analogue
 * channels, then a blank line. After each group LastGroup is set and the observer is called, so
 * the observer sees the store as it stays for that group.
 */
#include "decoder/TlmDcdB.h"

#include <array>

#include "decoder/AnalogChannels.h"
#include "decoder/DataFileReader.h"
#include "decoder/SpinAndSun.h"
#include "decoder/StatusWords.h"
#include "decoder/ValueFormat.h"

namespace kestrova {

namespace {

constexpr std::string_view kGroupRule = "---------\r\n";
// A group's report is 38 to 40 lines of at most 46 characters.
constexpr std::size_t kGroupReportCapacity = 40 * 48;

// "---------", " Data " and the group number, "---------", each ending in CR LF.
void appendGroupHeader(int g, std::string& report) {
    // Built once, on first use, for every possible group; g stays below kMaxGroups because
    // groupCount never counts past it. Group index 2 gets the title " Data 3".
    static const auto headers = [] {
        std::array<std::string, kMaxGroups> texts;
        for (int group = 0; group < kMaxGroups; ++group) {
            texts[static_cast<std::size_t>(group)] =
                std::string(kGroupRule) + " Data " + std::to_string(group + 1) +
                std::string(kReportLineEnd) + std::string(kGroupRule);
        }
        return texts;
    }();
    report += headers[static_cast<std::size_t>(g)];
}

}  // namespace

DecodeResult DecodeTelemetry(const std::string& path, TelemetryStore& store,
                             const GroupObserver& onGroupDone) {
    LoadedFile file = LoadDataFile(path);
    // A failed load returns the load outcome with empty texts, before the store is touched.
    if (!file.outcome.ok()) return {{}, {}, std::move(file.outcome)};
    return DecodeTelemetryBytes(file.bytes, store, onGroupDone);
}

DecodeResult DecodeTelemetryBytes(std::string_view fileBytes, TelemetryStore& store,
                                  const GroupObserver& onGroupDone) {
    DecodeResult result;
    FramesRead read = ReadFrames(fileBytes, store);
    if (!read.frames.good) {
        result.outcome = {DecodeStatus::DataError, "Data Error", std::move(read.frames.detail)};
        return result;
    }
    result.rawText = std::move(read.rawText);

    const int groups = store.groupCount();
    result.report.reserve(static_cast<std::size_t>(groups) * kGroupReportCapacity);
    for (int g = 0; g < groups; ++g) {
        appendGroupHeader(g, result.report);
        DecodeStatusWords(store, g, result.report);
        DecodeSpinAndSun(store, g, result.report);
        ConvertAnalogChannels(store, g, result.report);
        result.report += kReportLineEnd;
        store.LastGroup = static_cast<std::int16_t>(g);
        if (onGroupDone) onGroupDone(g);
    }
    return result;
}

}  // namespace kestrova
