#include "decoder/AnalogChannels.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "decoder/ValueFormat.h"

namespace kestrova {

namespace {

// A channel's report line with its value left blank.
std::string blankLine(const ReportChannel& channel) {
    std::string line(channel.label);
    line.append(kValueTextWidth, ' ').append(channel.unit).append(kReportLineEnd);
    return line;
}

// The lines of the analogue channels of one group with their values left blank, and where
// each value goes: a group's 21 lines are appended at once and the values copied in.
struct AnalogBlock {
    std::string text;
    std::array<std::size_t, kReportChannelCount> valueAt{};
};

const AnalogBlock& analogBlock() {
    static const AnalogBlock block = [] {
        AnalogBlock made;
        for (int slot = kFirstAnalogSlot; slot < kReportChannelCount; ++slot) {
            const ReportChannel& channel = ReportChannels()[static_cast<std::size_t>(slot)];
            made.valueAt[static_cast<std::size_t>(slot)] = made.text.size() + channel.label.size();
            made.text += blankLine(channel);
        }
        return made;
    }();
    return block;
}

// A value text's eight characters as one number whose order is the texts' order: the
// characters read as a big-endian integer.
std::uint64_t orderKey(std::string_view text) {
    std::uint64_t key = 0;
    std::memcpy(&key, text.data(), sizeof key);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    key = __builtin_bswap64(key);
#endif
    return key;
}

}  // namespace

void AppendChannelLine(const ReportChannel& channel, std::string_view valueText,
                       std::string& report) {
    static const auto lines = [] {
        std::array<std::string, kReportChannelCount> made;
        for (const ReportChannel& c : ReportChannels()) {
            made[static_cast<std::size_t>(c.slot)] = blankLine(c);
        }
        return made;
    }();
    const std::size_t valueAt = report.size() + channel.label.size();
    report += lines[static_cast<std::size_t>(channel.slot)];
    valueText.substr(0, kValueTextWidth).copy(report.data() + valueAt, kValueTextWidth);
}

void UpdateMaximum(TelemetryStore& store, int slot, int g, std::string_view valueText) {
    std::string& maximum = store.MaxData[static_cast<std::size_t>(slot)];
    if (valueText.size() == kValueTextWidth && maximum.size() == kValueTextWidth) {
        // The usual case, two value texts: compared as numbers and copied in place.
        if (g == 0 || orderKey(valueText) > orderKey(maximum)) {
            std::memcpy(maximum.data(), valueText.data(), kValueTextWidth);
        }
        return;
    }
    if (g == 0 || valueText > std::string_view(maximum)) maximum.assign(valueText);
}

void ConvertAnalogChannels(TelemetryStore& store, int g, std::string& report) {
    const AnalogBlock& block = analogBlock();
    const std::size_t blockAt = report.size();
    report += block.text;
    for (int slot = kFirstAnalogSlot; slot < kReportChannelCount; ++slot) {
        const ReportChannel& channel = ReportChannels()[static_cast<std::size_t>(slot)];
        const int row = GroupRow(g, channel.rowInGroup);
        const double x = NumericValue(store.TlmData(channel.column, row));
        ValueText& value = store.TlmValue(channel.column, row);
        SetFormattedValue(value, channel.convert(x));
        value.view().copy(report.data() + blockAt + block.valueAt[static_cast<std::size_t>(slot)],
                          kValueTextWidth);
        UpdateMaximum(store, slot, g, value.view());
    }
}

}  // namespace kestrova
