#pragma once

// Where a graphable channel keeps its value text of each group.

#include <string_view>

#include "TlmStore.h"

namespace kestrova {

enum class ValueSource {
    TlmValue,  // the TlmValue cell (column, row within the group)
    SpinData,
    SunData,
};

struct ChannelCell {
    ValueSource source;
    int column;  // of the TlmValue cell; 0 for SpinData and SunData
    int row;     // within the group; 0 for SpinData and SunData
};

inline constexpr ChannelCell kSpinCell{ValueSource::SpinData, 0, 0};
inline constexpr ChannelCell kSunCell{ValueSource::SunData, 0, 0};
constexpr ChannelCell ValueCell(int column, int row) {
    return {ValueSource::TlmValue, column, row};
}

// The value text of group g (0..19), all eight characters as stored.
[[nodiscard]] inline std::string_view ChannelValueText(const TelemetryStore& store,
                                                       ChannelCell cell, int g) {
    switch (cell.source) {
        case ValueSource::SpinData:
            return store.SpinData[static_cast<std::size_t>(g)].view();
        case ValueSource::SunData:
            return store.SunData[static_cast<std::size_t>(g)].view();
        case ValueSource::TlmValue:
            break;
    }
    return store.TlmValue(cell.column, GroupRow(g, cell.row)).view();
}

}  // namespace kestrova
