/*
 * Turns the desktop program's arguments into a StartRequest and supplies the usage, help and
 * version texts. ParseCommandLine hands the arguments to the generic parser with the syntax from
 * DesktopProgram, then picks a single action in a fixed order of precedence. UsageText opens both
 * HelpText and the message that follows a wrong command line, so the usage line is kept in one
 * constant.
 */
#include "app/CommandLine.h"

#include <string_view>

#include "kestrova/Version.h"

namespace kestrova::app {

namespace {

constexpr std::string_view kUsage =
    "Usage: kestrova [--archive PATH] [--limits FILE] [--history] [FILE]\n";

}  // namespace

const cmdline::CommandSyntax& DesktopProgram() {
    // A function-local static, built on the first call; the returned reference stays valid for the
    // rest of the run.
    static const cmdline::CommandSyntax program{
        "kestrova",
        "[FILE]",
        "",
        {{"--archive", "PATH", "keep passes in the archive PATH"},
         {"--limits", "FILE", "mark the values out of the limits in FILE"},
         {"--history", "", "open the History window at start-up"},
         {"--version", "", "show the version and exit"}}};
    return program;
}

StartRequest ParseCommandLine(const std::vector<std::string>& args) {
    using Outcome = cmdline::ParsedArguments::Outcome;
    const cmdline::ParsedArguments parsed = cmdline::ParseArguments(DesktopProgram(), args);
    StartRequest request;
    // Copied whatever the action, so that main can hold a usage error back until Qt has removed
    // its own options and the arguments are read again.
    request.unknownOption = parsed.unknownOption;
    if (parsed.outcome == Outcome::Help) {
        request.action = StartRequest::Action::Help;
    } else if (parsed.has("--version")) {
        request.action = StartRequest::Action::Version;
    } else if (parsed.outcome == Outcome::UsageError) {
        request.action = StartRequest::Action::UsageError;
        request.error = parsed.error;
    } else if (parsed.operands.size() > 1) {
        request.action = StartRequest::Action::UsageError;
        request.error = "only one FILE can be opened";
    } else if (parsed.value("--archive") == "") {
        request.action = StartRequest::Action::UsageError;
        request.error = "--archive needs a path; an empty one names no archive";
    } else {
        // At most one operand reaches this point, so front() is the only FILE when one was given.
        request.file = parsed.operands.empty() ? "" : parsed.operands.front();
        // An empty archive path was rejected above, so empty here can only mean the option was not
        // given.
        request.archive = parsed.value("--archive").value_or("");
        // Left optional, so that no --limits lets the caller fall back to the environment variable
        // or the usual file.
        request.limits = parsed.value("--limits");
        request.history = parsed.has("--history");
    }
    return request;
}

std::string UsageText() {
    return std::string(kUsage);
}

std::string HelpText() {
    // The option list and exit statuses here are written by hand. They must be kept in step with
    // DesktopProgram and with the codes main returns (64 and 74).
    return UsageText() +
           "Analyses the PSK housekeeping telemetry of the amateur satellite KS-41: decodes a\n"
           "data file (rows of hexadecimal bytes) into an analysed report, draws bar graphs\n"
           "and line graphs of its channels, and saves and prints them.\n\n"
           "With FILE, the program decodes FILE at start-up and shows its analysis window,\n"
           "as if FILE had been picked with \"Datafile Selection\"; FILE's folder becomes the\n"
           "folder the file window starts in. A data file dropped on the main window is\n"
           "opened the same way.\n\n"
           "Every file that decodes is kept in the archive, whose History menu shows any\n"
           "channel across all kept passes. The archive is\n"
           "$XDG_DATA_HOME/kestrova/archive.sqlite, which is\n"
           "~/.local/share/kestrova/archive.sqlite when XDG_DATA_HOME is not set, unless\n"
           "KESTROVA_ARCHIVE or --archive names another file. A pass the archive\n"
           "cannot take at once (another program holds it, the disk is full) waits beside\n"
           "it, in ARCHIVE.waiting, and goes in as soon as it can, in this run or the next;\n"
           "the History window lists it as waiting. A waiting pass that cannot be read back\n"
           "is kept, as it is, in ARCHIVE.waiting/damaged and named in a message.\n\n"
           "The analysis window marks the values out of their limits, red or yellow, beside\n"
           "the report, and sums them up above it. The limits file (TOML; kestrova-cli\n"
           "limits --example prints an example) is --limits FILE, else $KESTROVA_LIMITS,\n"
           "else $XDG_CONFIG_HOME/kestrova/limits.toml (~/.config/kestrova/limits.toml),\n"
           "read at start-up; a file that cannot be used is told once, and the program goes\n"
           "on without limits.\n\n"
           "Options:\n"
           "  --archive PATH  keep passes in the archive PATH\n"
           "  --limits FILE   mark the values out of the limits in FILE\n"
           "  --history       open the History window at start-up\n"
           "  -h, --help      show this help and exit\n"
           "  --version       show the version and exit\n\n"
           "Options may stand before or after FILE, --archive=PATH is --archive PATH, and\n"
           "\"--\" ends the options. Each option is given once at the most.\n"
           "The options of every Qt program (-platform, -style, ...) are accepted too.\n"
           "The same decoding without windows: kestrova-cli(1).\n\n"
           "Exit status:\n"
           "  0   the program was ended\n"
           "  64  a wrong command line: an unknown option, a value given to a switch, an\n"
           "      option given twice, an empty --archive, two FILEs\n"
           "  74  --help or --version could not write all of its text\n";
}

std::string VersionText() {
    // KESTROVA_VERSION is joined to the neighbouring literals at compile time; the licence notice
    // follows the version line.
    return std::string("kestrova " KESTROVA_VERSION "\n") + kLicenceNotice;
}

}  // namespace kestrova::app
