/*
 * Matches a user's text to a channel by any of its names and lists those names for help.
 * NamesOfChannel builds each channel's names in one fixed order, and both FindChannel and
 * ChannelNameList walk the catalogue through it, so a name added there is at once accepted and
 * listed.
 */
#include "decoder/ChannelNames.h"

#include <cctype>

namespace kestrova {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Texts of different lengths cannot match; the cast to unsigned char keeps bytes above 127
    // from reaching tolower as negative values.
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
    if (channel.hasBarGraph()) names.push_back(channel.barMenuItem);
    // Skips the line graph's item when it equals the bar graph's ("SunAmp"), so a name is not
    // listed twice; "BatTemp" and "ButTemp" both stay.
    if (channel.hasLineGraph() && channel.lineMenuItem != channel.barMenuItem) {
        names.push_back(channel.lineMenuItem);
    }
    names.push_back(channel.csvColumn);
    names.push_back(channel.name);
    return names;
}

const ReportChannel* FindChannel(std::string_view text) {
    // The first channel in report order having any matching name wins.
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
            // Only names holding a space are quoted, so "SunAmp" stays bare and "Solar Current" is
            // written in double quotes.
            const bool quoted = name.find(' ') != std::string_view::npos;
            list += separator;
            if (quoted) list += '"';
            list += name;
            if (quoted) list += '"';
            // The first name follows the two-space indent; every later one follows ", ".
            separator = ", ";
        }
    }
    return list;
}

}  // namespace kestrova
