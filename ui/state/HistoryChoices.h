#pragma once

// What the history window shows, kept for its next opening, also after the program ends:
// the channels, the channel they are plotted against, the range and its days, and whether
// each channel gets a panel of its own.

#include <QDate>
#include <vector>

#include "history/HistoryModel.h"

namespace kestrova::ui {

struct HistoryChoices {
    // All, the last 30 days, the last year, from a day to a day.
    static constexpr int kRangeChoices = 4;

    // Indexes of the archived channels, 1 to history::kMostChannels of them, none twice.
    std::vector<int> channels;
    // The channel channels[0] is plotted against, or -1 for against time.
    int against = -1;
    int range = 0;  // TlmHist::RangeChoice
    QDate from, to;
    // A panel for each channel rather than one for each unit.
    bool panelPerChannel = false;
};

// The choices kept last time; what is missing or unusable in them (a channel this build
// does not know) falls back to the defaults given.
[[nodiscard]] HistoryChoices RememberedHistoryChoices(const HistoryChoices& defaults);
void RememberHistoryChoices(const HistoryChoices& choices);

}  // namespace kestrova::ui
