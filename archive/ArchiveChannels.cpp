#include "ArchiveChannels.h"

#include <cctype>

#include "AnalogChannels.h"
#include "ValueFormat.h"

namespace kestrova::archive {

namespace {

// "Solar Current" and " [mA]" give "solar_current_mA": the name's words in lower case
// joined by "_", a sign before a digit spelt out ("-5V" gives "minus5v", while the
// hyphen of "GAS-X" only joins), then the unit. The same names as the CSV columns.
std::string columnName(std::string_view name, std::string_view unit) {
    std::string column;
    bool pendingJoin = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool signOfNumber = (c == '+' || c == '-') && i + 1 < name.size() &&
                                  std::isdigit(static_cast<unsigned char>(name[i + 1]));
        if (!signOfNumber && !std::isalnum(static_cast<unsigned char>(c))) {
            pendingJoin = !column.empty();
            continue;
        }
        if (pendingJoin) column += '_';
        pendingJoin = false;
        if (signOfNumber) {
            column += c == '+' ? "plus" : "minus";
        } else {
            column += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return column + "_" + std::string(unit);
}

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
            all[i] = {columnName(channel.name, unit), channel.name, unit};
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

std::array<std::string_view, kStatusItemCount> StatusKeys() {
    return StatusItemKeys();
}

GroupRecord RecordOfGroup(const TelemetryStore& store, int g) {
    GroupRecord record;
    record.number = g + 1;
    const auto items = DecodeStatusItems(store, g);
    for (std::size_t i = 0; i < items.size(); ++i) {
        record.status[i] = std::string(items[i].value);
        if (!items[i].alsoValue.empty()) (record.status[i] += '+') += items[i].alsoValue;
    }
    const auto group = static_cast<std::size_t>(g);
    for (std::size_t i = 0; i < record.values.size(); ++i) {
        const ReportChannel& channel = ReportChannels()[i];
        switch (channel.source) {
            case ChannelSource::SpinData:
                record.values[i] = NumericValue(store.SpinData[group].view());
                break;
            case ChannelSource::SunData: {
                // An angle stands right-aligned; a left-aligned text is the sensor's bit
                // pattern when it saw no sun, which is no angle at all.
                const std::string_view sun = store.SunData[group].view();
                if (sun.front() == ' ') record.values[i] = NumericValue(sun);
                break;
            }
            case ChannelSource::TlmValue:
                record.values[i] = NumericValue(
                    store.TlmValue(channel.column, GroupRow(g, channel.rowInGroup)).view());
                break;
        }
    }
    return record;
}

}  // namespace kestrova::archive
