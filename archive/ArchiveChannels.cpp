/*
 * Builds, once, the archive's channel table from the decoder's report channels, index for index,
 * keeping each one's CSV column, name and bare unit, and turns one group of a telemetry store into
 * the record the archive keeps. Lookups by text or by reference go through this same table.
 */
#include "archive/ArchiveChannels.h"

#include "decoder/ChannelCatalogue.h"
#include "decoder/ChannelNames.h"

namespace kestrova::archive {

namespace {

// " [mA]" gives "mA".
std::string_view bareUnit(std::string_view unit) {
    const std::size_t open = unit.find('[');
    const std::size_t close = unit.find(']');
    // For " [mA]", open is 1 and close is 4, so substr(2, 2) gives "mA".
    return unit.substr(open + 1, close - open - 1);
}

}  // namespace

const std::array<ArchiveChannel, kArchiveChannelCount>& ArchiveChannels() {
    // Filled on the first call only; the lambda runs once for the function-local static.
    static const std::array<ArchiveChannel, kArchiveChannelCount> channels = [] {
        std::array<ArchiveChannel, kArchiveChannelCount> all;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const ReportChannel& channel = ReportChannels()[i];
            const std::string_view unit = bareUnit(channel.unit);
            all[i] = {std::string(channel.csvColumn), channel.name, unit};
        }
        return all;
    }();
    return channels;
}

const ArchiveChannel* FindArchiveChannel(std::string_view text) {
    const ReportChannel* channel = FindChannel(text);
    // The report channel's slot indexes this table, since both are in the same order.
    return channel != nullptr ? &ArchiveChannels()[static_cast<std::size_t>(channel->slot)]
                              : nullptr;
}

int ChannelIndex(const ArchiveChannel& channel) {
    // channel must be an element of ArchiveChannels() itself, not a copy, for this pointer
    // difference to be its index.
    return static_cast<int>(&channel - ArchiveChannels().data());
}

GroupRecord RecordOfGroup(const TelemetryStore& store, int g) {
    GroupRecord record;
    // g is the store's 0-based group; the record's number is 1-based.
    record.number = g + 1;
    const auto items = DecodeStatusItems(store, g);
    for (std::size_t i = 0; i < items.size(); ++i) record.status[i] = items[i].joinedValue();
    for (std::size_t i = 0; i < record.values.size(); ++i) {
        record.values[i] = ChannelValue(store, ReportChannels()[i], g);
    }
    return record;
}

}  // namespace kestrova::archive
