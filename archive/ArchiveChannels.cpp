#include "archive/ArchiveChannels.h"

#include <cctype>

#include "decoder/ChannelCatalogue.h"

namespace kestrova::archive {

namespace {

// " [mA]" gives "mA".
std::string_view bareUnit(std::string_view unit) {
    const std::size_t open = unit.find('[');
    const std::size_t close = unit.find(']');
    return unit.substr(open + 1, close - open - 1);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

const std::array<ArchiveChannel, kArchiveChannelCount>& ArchiveChannels() {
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
    for (const ArchiveChannel& channel : ArchiveChannels()) {
        if (equalsIgnoringCase(channel.key, text) || equalsIgnoringCase(channel.name, text)) {
            return &channel;
        }
    }
    return nullptr;
}

int ChannelIndex(const ArchiveChannel& channel) {
    return static_cast<int>(&channel - ArchiveChannels().data());
}

GroupRecord RecordOfGroup(const TelemetryStore& store, int g) {
    GroupRecord record;
    record.number = g + 1;
    const auto items = DecodeStatusItems(store, g);
    for (std::size_t i = 0; i < items.size(); ++i) record.status[i] = items[i].joinedValue();
    for (std::size_t i = 0; i < record.values.size(); ++i) {
        record.values[i] = ChannelValue(store, ReportChannels()[i], g);
    }
    return record;
}

}  // namespace kestrova::archive
