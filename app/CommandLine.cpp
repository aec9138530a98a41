#include "app/CommandLine.h"

#include "decoder/LicenceNotice.h"
#include "kestrova/Version.h"

namespace kestrova::app {

StartRequest ParseCommandLine(const std::vector<std::string>& args) {
    StartRequest request;
    bool optionsEnded = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && (arg == "--help" || arg == "-h"))
            return {StartRequest::Action::Help, {}, {}, {}, false};
        if (!optionsEnded && arg == "--version")
            return {StartRequest::Action::Version, {}, {}, {}, false};
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--history") {
            request.history = true;
        } else if (!optionsEnded && arg == "--archive") {
            if (i + 1 < args.size()) {
                request.archive = args[++i];
            } else if (request.error.empty()) {
                request.error = "--archive needs a PATH";
            }
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (request.error.empty()) request.error = "unknown option \"" + arg + "\"";
        } else {
            files.push_back(arg);
        }
    }
    if (request.error.empty() && files.size() > 1) request.error = "only one FILE can be opened";
    if (!request.error.empty()) {
        request.action = StartRequest::Action::UsageError;
        return request;
    }
    if (!files.empty()) request.file = files.front();
    return request;
}

std::string HelpText() {
    return "Usage: kestrova [--archive PATH] [--history] [FILE]\n"
           "Analyses the PSK housekeeping telemetry of the amateur satellite KS-41: decodes a\n"
           "data file (rows of hexadecimal bytes) into an analysed report, draws bar graphs\n"
           "and line graphs of its channels, and saves and prints them.\n\n"
           "With FILE, the program decodes FILE at start-up and shows its analysis window,\n"
           "as if FILE had been picked with \"Datafile Selection\"; FILE's folder becomes the\n"
           "folder the file window starts in. A data file dropped on the main window is\n"
           "opened the same way.\n\n"
           "Every file that decodes is kept in the archive, whose History menu shows any\n"
           "channel across all kept passes. The archive is\n"
           "$XDG_DATA_HOME/kestrova/archive.sqlite (~/.local/share/kestrova/archive.sqlite)\n"
           "unless KESTROVA_ARCHIVE or --archive names another file. A pass the archive\n"
           "cannot take at once (another program holds it, the disk is full) waits beside\n"
           "it, in ARCHIVE.waiting, and goes in as soon as it can, in this run or the next;\n"
           "the History window lists it as waiting.\n\n"
           "Options:\n"
           "  --archive PATH  keep passes in the archive PATH\n"
           "  --history       open the History window at start-up\n"
           "  -h, --help      show this help and exit\n"
           "  --version       show the version and exit\n\n"
           "The options of every Qt program (-platform, -style, ...) are accepted too.\n"
           "The same decoding without windows: kestrova-cli(1).\n\n"
           "Exit status: 0 when the program ends, 64 for a wrong command line.\n";
}

std::string VersionText() {
    return std::string("kestrova " KESTROVA_VERSION "\n") + kLicenceNotice;
}

}  // namespace kestrova::app
