/*
 * Draws one channel's line graph of a decoded data file into a PNG or BMP picture. RunLine checks
 * for three operands (file, channel, output), turns the channel name into a report channel and
 * then, through its slot, into an entry of OresenChannels. Only then does it decode the file into
 * a TelemetryStore and require two or more groups. It then makes sure a headless Qt session
 * exists, draws the axes and then the trace on an image surface, and saves the image by the output
 * name's extension.
 */
#include <memory>
#include <ostream>

#include "cli/Commands.h"
#include "cli/PictureCommands.h"
#include "cli/PictureSupport.h"
#include "decoder/ChannelNames.h"
#include "graphs/Oresen.h"
#include "graphs/QImageSurface.h"

namespace kestrova::cli {

namespace {

// Linear search of OresenChannels for the entry with the same slot. Returns nullptr when the
// channel has no line graph.
const OresenChannel* lineChannelOfSlot(int slot) {
    for (const OresenChannel& channel : OresenChannels) {
        if (channel.slot == slot) return &channel;
    }
    return nullptr;
}

}  // namespace

int RunLine(const CommandLine& line, std::ostream& /*out*/, std::ostream& err) {
    const Arguments& args = line.operands;
    if (args.size() != 3) {
        PrintError(err, "usage: kestrova-cli line FILE CHANNEL OUT");
        return kExitUsage;
    }
    const std::string& path = args[0];
    const ReportChannel* named = FindChannel(args[1]);
    // A name that is no channel at all and a channel without a line graph both end in the same
    // message below.
    const OresenChannel* channel = named != nullptr ? lineChannelOfSlot(named->slot) : nullptr;
    if (channel == nullptr) {
        PrintError(err, "no line graph of channel \"" + args[1] + "\"; one of\n" +
                            ChannelNameList([](int slot) {
                                return TakesChannel(ChannelsTaken::LineGraphs, ChannelOfSlot(slot));
                            }));
        return kExitUsage;
    }
    TelemetryStore store;
    DecodeResult result;
    if (const int code = DecodeFileOrReport(path, store, result, err); code != kExitOk) {
        return code;
    }
    // LastGroup below 1 is treated as fewer than two groups. groupCount only chooses between "no
    // group" and "only one group" in the message.
    if (store.LastGroup < 1) {
        const char* held = store.groupCount() == 0 ? "no group" : "only one group";
        PrintError(err, "\"" + path + "\" holds " + held + "; a line graph needs two or more.");
        return kExitDataError;
    }

    // app is held until RunLine returns, so the session lasts through drawing and saving. It is
    // nullptr when an application already exists.
    const std::unique_ptr<QGuiApplication> app = StartGuiIfNeeded();
    // As the line graph window shows the channel right after loading.
    QImageSurface surface(QSize(kOresenWidthPx, kOresenHeightPx), kOresenFontPt);
    // Axes first, then the chosen channel's trace on the same surface, both read from the same
    // store.
    DrawOresenAxes(surface, store);
    DrawOresenTrace(surface, store, *channel);

    return SavePicture(surface.image(), args[2], err);
}

}  // namespace kestrova::cli
