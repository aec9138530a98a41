/*
 * Concatenates each BarChannel's header and one bar line per group, reading groups from 0 until
 * hasGroup fails. Lines end in CR LF, and a blank line separates sections.
 */
#include "graphs/TlmGphA.h"

#include "graphs/BarGraph.h"

namespace kestrova {

std::string BuildAllBarText(const TelemetryStore& store) {
    std::string text;
    for (const BarChannel& channel : BarChannels) {
        if (!text.empty()) text += "\r\n";
        text += channel.header;
        text += "\r\n";
        for (int g = 0; store.hasGroup(g); ++g) {
            text += BuildBarLine(store, channel, g, channel.allLabel);
        }
    }
    return text;
}

}  // namespace kestrova
