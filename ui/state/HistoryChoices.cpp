/*
 * Reads and writes the history window's choices in the History group of the settings file. Each
 * write stores every field. On reading, each remembered value is checked, and the defaults passed
 * in stand wherever a value is missing, out of range or names a channel this build lacks.
 */
#include "ui/state/HistoryChoices.h"

#include <algorithm>

#include "archive/ArchiveChannels.h"
#include "ui/settings/SettingsFile.h"

namespace kestrova::ui {

namespace {

// Valid indexes run from 0 to kArchiveChannelCount - 1.
bool IsChannel(int index) {
    return index >= 0 && index < archive::kArchiveChannelCount;
}

}  // namespace

HistoryChoices RememberedHistoryChoices(const HistoryChoices& defaults) {
    QSettings settings = SettingsFile();
    settings.beginGroup(QStringLiteral("History"));
    HistoryChoices choices = defaults;
    std::vector<int> channels;
    // A list of one is kept as its one value: read as texts, both come back.
    for (const QString& kept : settings.value(QStringLiteral("channels")).toStringList()) {
        bool ok = false;
        const int channel = kept.toInt(&ok);
        // Non-numbers, unknown channels, repeats and anything beyond kMostChannels are dropped:
        // "3", "3", "x" gives {3}.
        if (ok && IsChannel(channel) &&
            std::find(channels.begin(), channels.end(), channel) == channels.end() &&
            channels.size() < history::kMostChannels) {
            channels.push_back(channel);
        }
    }
    // When nothing survives, the default list stands.
    if (!channels.empty()) choices.channels = channels;
    const int against = settings.value(QStringLiteral("against"), defaults.against).toInt();
    // A remembered against that is not a channel becomes -1 (against time), not defaults.against.
    choices.against = IsChannel(against) ? against : -1;
    const int range = settings.value(QStringLiteral("range"), defaults.range).toInt();
    if (range >= 0 && range < HistoryChoices::kRangeChoices) choices.range = range;
    const QDate from = settings.value(QStringLiteral("from")).toDate();
    const QDate to = settings.value(QStringLiteral("to")).toDate();
    // Both days are needed; with one alone, both default days stay.
    if (from.isValid() && to.isValid()) {
        choices.from = from;
        choices.to = to;
    }
    choices.panelPerChannel =
        settings.value(QStringLiteral("panelPerChannel"), defaults.panelPerChannel).toBool();
    return choices;
}

void RememberHistoryChoices(const HistoryChoices& choices) {
    QSettings settings = SettingsFile();
    settings.beginGroup(QStringLiteral("History"));
    QVariantList channels;
    for (const int channel : choices.channels) channels.append(channel);
    settings.setValue(QStringLiteral("channels"), channels);
    settings.setValue(QStringLiteral("against"), choices.against);
    settings.setValue(QStringLiteral("range"), choices.range);
    // An invalid date is stored as it is and reads back invalid, so the defaults apply next time.
    settings.setValue(QStringLiteral("from"), choices.from);
    settings.setValue(QStringLiteral("to"), choices.to);
    settings.setValue(QStringLiteral("panelPerChannel"), choices.panelPerChannel);
}

}  // namespace kestrova::ui
