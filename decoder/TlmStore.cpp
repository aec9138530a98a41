#include "TlmStore.h"

#include <algorithm>

namespace kestrova {

void ValueText::setRight(std::string_view text) {
    clear();
    if (text.size() >= chars_.size()) {
        std::copy_n(text.begin(), chars_.size(), chars_.begin());
    } else {
        std::copy(text.begin(), text.end(),
                  chars_.end() - static_cast<std::ptrdiff_t>(text.size()));
    }
}

void ValueText::setLeft(std::string_view text) {
    clear();
    std::copy_n(text.begin(), std::min(text.size(), chars_.size()), chars_.begin());
}

void TelemetryStore::clearGrids() {
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            TlmData(column, row).clear();
            TlmValue(column, row).clear();
        }
    }
}

bool TelemetryStore::hasGroup(int g) const {
    return g >= 0 && g < kMaxGroups && !TlmData(1, GroupRow(g, 0)).empty();
}

int TelemetryStore::groupCount() const {
    int g = 0;
    while (hasGroup(g)) ++g;
    return g;
}

}  // namespace kestrova
