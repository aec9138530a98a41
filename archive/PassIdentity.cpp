#include "archive/PassIdentity.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "archive/Archive.h"
#include "decoder/DataFileCheck.h"
#include "decoder/DataFileReader.h"

namespace kestrova::archive {

std::string ContentHash(const std::string& content) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : content) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

PassContent ReadPassContent(const std::string& rawText) {
    TelemetryStore store;
    const std::string lines = ReadDataFile(rawText, store);
    ConvertHexCells(store);
    PassContent content;
    if (CheckFrameOrder(store, lines).good) {
        for (int g = 0; store.hasGroup(g); ++g) {
            std::string group;
            for (int k = 0; k < kRowsPerGroup; ++k) {
                for (int column = 0; column < kColumns; ++column) {
                    const CellText& cell = store.TlmData(column, GroupRow(g, k));
                    if (cell.empty()) break;
                    int value = 0;
                    for (const char digit : cell.view()) value = value * 10 + (digit - '0');
                    group += static_cast<char>(value);
                }
            }
            if (group.size() != kRowsPerGroup * kColumns) continue;
            content.bytes += group;
            content.completeGroups.push_back(g + 1);
        }
    }
    if (content.completeGroups.empty()) content.bytes = rawText;
    return content;
}

namespace {
constexpr std::size_t kGroupBytes = kRowsPerGroup * kColumns;
}  // namespace

bool RepeatsGroups(std::string_view earlier, std::string_view later) {
    const std::size_t groups = std::min(earlier.size(), later.size()) / kGroupBytes;
    if (groups == 0) return false;
    for (std::size_t g = 0; g < groups; ++g) {
        int differing = 0;
        for (std::size_t i = g * kGroupBytes; i < (g + 1) * kGroupBytes; ++i) {
            if (earlier[i] != later[i] && ++differing > kCorrectedBytes) return false;
        }
    }
    return true;
}

}  // namespace kestrova::archive
