/*
 * Clears the two grids and counts the groups a file loaded.
 */
#include "decoder/TlmStore.h"

namespace kestrova {

void TelemetryStore::clearGrids() {
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            TlmData(column, row).clear();
            TlmValue(column, row).clear();
        }
    }
}

bool TelemetryStore::hasGroup(int g) const {
    // The range test comes first, so the presence cell is only read for rows up to 114.
    return g >= 0 && g < kMaxGroups && !TlmData(1, GroupRow(g, 0)).empty();
}

int TelemetryStore::groupCount() const {
    int g = 0;
    while (hasGroup(g)) ++g;
    return g;
}

}  // namespace kestrova
