#include "decoder/ChannelNames.h"

#include <array>
#include <cctype>

namespace kestrova {

namespace {

// The menu items of each slot, as the bar graph and line graph windows name them.
// clang-format off
constexpr std::array<std::array<std::string_view, 2>, kReportChannelCount> kMenuItems{{
    {"Spin"},     {"SunAngle"}, {"SunAmp"},   {"BatAmp"},   {"BatAVol"},
    {"BatBVol"},  {"BusVol"},   {"Vol5"},     {"Vol_5"},    {"Vol10"},
    {"AnalWatt"}, {"DegiWatt"}, {"BatTemp", "ButTemp"},     {"KouTemp1"},
    {"KouTemp2"}, {"KouTemp3"}, {"KouTemp4"}, {},           {},
    {"SunTemp1"}, {"SunTemp2"}, {"SunTemp3"}, {"DegiTemp"},
}};
// clang-format on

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

std::vector<std::string_view> NamesOfChannel(const ReportChannel& channel) {
    std::vector<std::string_view> names;
    for (std::string_view item : kMenuItems[static_cast<std::size_t>(channel.slot)]) {
        if (!item.empty()) names.push_back(item);
    }
    names.push_back(channel.csvColumn);
    names.push_back(channel.name);
    return names;
}

const ReportChannel* FindChannel(std::string_view text) {
    for (const ReportChannel& channel : ReportChannels()) {
        for (std::string_view name : NamesOfChannel(channel)) {
            if (equalsIgnoringCase(name, text)) return &channel;
        }
    }
    return nullptr;
}

std::string ChannelNameList(const std::function<bool(int slot)>& offered) {
    std::string list;
    for (const ReportChannel& channel : ReportChannels()) {
        if (!offered(channel.slot)) continue;
        if (!list.empty()) list += '\n';
        const char* separator = "  ";
        for (std::string_view name : NamesOfChannel(channel)) {
            const bool quoted = name.find(' ') != std::string_view::npos;
            list += separator;
            if (quoted) list += '"';
            list += name;
            if (quoted) list += '"';
            separator = ", ";
        }
    }
    return list;
}

}  // namespace kestrova
