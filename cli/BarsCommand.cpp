#include <ostream>

#include "cli/Commands.h"
#include "graphs/BarGraph.h"
#include "graphs/TlmGphA.h"

namespace kestrova::cli {

namespace {

constexpr std::string_view kAllChannels = "all";

std::string barChannelNames() {
    std::string names;
    for (const BarChannel& channel : BarChannels) {
        names += channel.menuItem;
        names += ", ";
    }
    return names + std::string(kAllChannels);
}

}  // namespace

int RunBars(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const Arguments& args = line.operands;
    if (args.size() < 2) {
        PrintError(err, "usage: kestrova-cli bars FILE... CHANNEL");
        return kExitUsage;
    }
    const std::string& channelName = args.back();
    const BarChannel* channel = FindBarChannel(channelName);
    if (channel == nullptr && channelName != kAllChannels) {
        PrintError(
            err, "unknown bar graph channel \"" + channelName + "\"; one of " + barChannelNames());
        return kExitUsage;
    }
    const Arguments files(args.begin(), args.end() - 1);
    return RunOnFiles(files, out, err, [&](const TelemetryStore& store, const DecodeResult&) {
        out << (channel != nullptr ? BuildChannelBarText(store, *channel) : BuildAllBarText(store));
    });
}

}  // namespace kestrova::cli
