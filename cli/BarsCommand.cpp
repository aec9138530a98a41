/*
 * Writes the bar graph text of one channel for each data file named before the last operand. When
 * the last operand is kAllChannelsWord, it writes the text of every channel instead. The channel
 * name is resolved and checked before any file is decoded, so a bad name returns kExitUsage
 * without reading a file.
 */
#include <ostream>

#include "cli/Commands.h"
#include "decoder/ChannelNames.h"
#include "graphs/BarGraph.h"
#include "graphs/TlmGphA.h"

namespace kestrova::cli {

namespace {

// Linear search of BarChannels by slot. Returns null when the slot has no bar graph, and RunBars
// then treats the name as unknown.
const BarChannel* barChannelOfSlot(int slot) {
    for (const BarChannel& channel : BarChannels) {
        if (channel.slot == slot) return &channel;
    }
    return nullptr;
}

}  // namespace

int RunBars(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const Arguments& args = line.operands;
    if (args.size() < 2) {
        PrintError(err, "usage: kestrova-cli bars FILE... CHANNEL");
        return kExitUsage;
    }
    const std::string& channelName = args.back();
    const ReportChannel* named = FindChannel(channelName);
    const BarChannel* channel = named != nullptr ? barChannelOfSlot(named->slot) : nullptr;
    // A name that FindChannel knows but that has no bar channel is rejected like an unknown name.
    // The list printed holds only the channels that TakesChannel admits for BarGraphsOrAll.
    if (channel == nullptr && channelName != kAllChannelsWord) {
        const auto taken = [](int slot) {
            return TakesChannel(ChannelsTaken::BarGraphsOrAll, ChannelOfSlot(slot));
        };
        PrintError(err, "no bar graph of channel \"" + channelName + "\"; one of\n" +
                            ChannelNameList(taken) + "\n  " + std::string(kAllChannelsWord) +
                            " (every channel)");
        return kExitUsage;
    }
    const Arguments files(args.begin(), args.end() - 1);
    return RunOnFiles(files, out, err, [&](const TelemetryStore& store, const DecodeResult&) {
        // The channel is looked up once and captured by reference, so every file is drawn for the
        // same channel.
        out << (channel != nullptr ? BuildChannelBarText(store, *channel) : BuildAllBarText(store));
    });
}

}  // namespace kestrova::cli
