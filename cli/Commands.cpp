/*
 * Holds the table of kestrova-cli's commands and the steps they share. AllCommands pairs each
 * command's syntax with its arguments text, handler and the channels it takes. CliProgram builds
 * the parser's syntax from that table once, ReadCommandLine parses with it, and
 * AnswerWithoutRunning deals with help, usage errors and unknown commands before any handler runs.
 * The decode helpers load a path or standard input, print why a load failed and map the status to
 * an exit code. RunOnFiles and DecodeEachFile call a writer for each decoded file.
 */
#include "cli/Commands.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "cmdline/ProgramMessage.h"
#include "decoder/DataFileReader.h"

namespace kestrova::cli {

namespace {

using cmdline::CommandSyntax;
using cmdline::OptionSyntax;

// Option syntaxes shared by several entries of AllCommands, so their help text reads the same
// everywhere.
constexpr OptionSyntax kArchiveOption{"--archive", "PATH",
                                      "use the archive PATH, a file or a club's address"};
constexpr OptionSyntax kFromOption{"--from", "DATE", "from DATE on (a date or an ISO 8601 time)"};
constexpr OptionSyntax kToOption{"--to", "DATE", "up to DATE (a date or an ISO 8601 time)"};

}  // namespace

// Every, and any value not matched by a case, reaches the final return true.
bool TakesChannel(ChannelsTaken taken, const ReportChannel& channel) {
    switch (taken) {
        case ChannelsTaken::None:
            return false;
        case ChannelsTaken::BarGraphsOrAll:
            return channel.hasBarGraph();
        case ChannelsTaken::LineGraphs:
            return channel.hasLineGraph();
        case ChannelsTaken::Every:
            break;
    }
    return true;
}

// Builds the help phrase for the channels a command takes, naming those it leaves out. With
// channels A, B, C and D, and only B and D lacking a bar graph, BarGraphsOrAll gives "every
// channel but B and D (no bar graph of them), or " followed by kAllChannelsWord.
std::string ChannelsTakenText(ChannelsTaken taken) {
    std::vector<std::string_view> left;
    for (const ReportChannel& channel : ReportChannels()) {
        if (!TakesChannel(taken, channel)) left.push_back(channel.name);
    }
    std::string text = "every channel";
    // The list is added only when some channels are left out but not all. With None every channel
    // is left out, so the text stays "every channel".
    if (!left.empty() && left.size() < ReportChannels().size()) {
        text += " but ";
        for (std::size_t i = 0; i < left.size(); ++i) {
            // ", " goes between names and " and " before the last: three names give "X, Y and Z".
            if (i > 0) text += i + 1 == left.size() ? " and " : ", ";
            text += left[i];
        }
        // Any taken value other than LineGraphs gets the bar graph wording.
        text += taken == ChannelsTaken::LineGraphs ? " (no line graph of them)"
                                                   : " (no bar graph of them)";
    }
    if (taken == ChannelsTaken::BarGraphsOrAll) text += ", or " + std::string(kAllChannelsWord);
    return text;
}

const std::vector<Command>& AllCommands() {
    // Built on first call and kept for the program's life. The order of entries is the order of
    // subcommands in CliProgram and its help.
    static const std::vector<Command> commands = {
        {{"report", "FILE...", "write the analysed report of data files"}, "FILE...", RunReport},
        {{"bars", "FILE... CHANNEL", "write the bar graph text of a channel, or of all"},
         "FILE... CHANNEL",
         RunBars,
         ChannelsTaken::BarGraphsOrAll},
        {{"csv", "FILE...", "write every group of data files as CSV"}, "FILE...", RunCsv},
        {{"check",
          "FILE...",
          "list the rows of data files that look mistyped",
          {{"--strict", "", "count warnings as errors too"}}},
         "[--strict] FILE...",
         RunCheck},
        {{"archive",
          "",
          "keep passes in the archive, list, remove, restore, copy or check them",
          {kArchiveOption},
          {{"add",
            "FILE...",
            "add data files to the archive, each as a pass",
            {{"--time", "ISO8601", "the time of the passes, instead of the files' own"},
             {"--station", "CALL", "the call sign of the station, which the archive records"}}},
           {"list",
            "",
            "list the archived passes",
            {{"--all", "", "with the revisions later decodes replaced"},
             {"--conflicts", "", "each reading of the groups stations read differently"},
             kFromOption,
             kToOption}},
           {"remove", "ID", "remove one pass"},
           {"restore", "ID", "make a replaced pass current again"},
           {"backup", "DEST", "write a consistent copy of the archive to DEST"},
           {"check", "", "check the archive for damage"},
           {"init-server", "CLUB", "set up a club archive on a PostgreSQL server"},
           {"push",
            "CLUB",
            "send this station's passes that the club lacks",
            {{"--station", "CALL", "the station's call sign, its login at the club"}}},
           {"pull",
            "CLUB",
            "bring the club's passes into the archive",
            {{"--station", "CALL", "the station's call sign, its login at the club"}}}}},
         "add FILE... | list | remove ID | restore ID | backup DEST | check | init-server CLUB | "
         "push CLUB | pull CLUB",
         RunArchive},
        {{"history",
          "CHANNEL... OUT",
          "write up to 4 channels' values across archived passes",
          {{"--against", "X", "pair the CHANNEL's values with X's, group by group"},
           kFromOption,
           kToOption,
           kArchiveOption,
           {"--limits", "FILE", "add each channel's state against the limits in FILE (CSV)"}}},
         "CHANNEL... [--against X] [--from DATE] [--to DATE] [--limits FILE] OUT",
         RunHistory,
         ChannelsTaken::Every},
        {{"limits",
          "FILE...",
          "list the values of data files or archived passes out of their limits",
          {{"--limits", "FILE", "the limits file (else KESTROVA_LIMITS, else the config folder's)"},
           {"--archive", "PATH", "check the passes of the archive PATH instead of FILEs"},
           kFromOption,
           kToOption,
           {"--csv", "OUT", "write the archive's values out of limits to OUT as CSV"},
           {"--example", "", "print a commented example of a limits file"}}},
         "[--limits FILE] FILE... | --archive PATH [--from DATE] [--to DATE] [--csv OUT] | "
         "--example",
         RunLimits},
#ifdef KESTROVA_CLI_LINE
        {{"line", "FILE CHANNEL OUT", "save the line graph of a channel as a picture"},
         "FILE CHANNEL OUT",
         nullptr,
         ChannelsTaken::LineGraphs},
#endif
    };
    return commands;
}

const cmdline::CommandSyntax& CliProgram() {
    // An immediately invoked lambda builds the syntax once. At the top level, the program takes
    // only --version besides the subcommands copied from AllCommands.
    static const cmdline::CommandSyntax program = [] {
        CommandSyntax syntax{
            "kestrova-cli", "", "", {{"--version", "", "show the version and exit"}}};
        for (const Command& command : AllCommands()) syntax.subcommands.push_back(command.syntax);
        return syntax;
    }();
    return program;
}

CommandLine ReadCommandLine(const Arguments& args) {
    return cmdline::ParseArguments(CliProgram(), args);
}

std::optional<int> AnswerWithoutRunning(const CommandLine& line, std::ostream& out,
                                        std::ostream& err) {
    // Only Run returns nullopt, which tells the caller to go on to the handler. Every other
    // outcome returns the exit code to stop with.
    switch (line.outcome) {
        case CommandLine::Outcome::Run:
            return std::nullopt;
        case CommandLine::Outcome::Help:
            out << cmdline::CommandHelp(CliProgram(), line);
            return kExitOk;
        case CommandLine::Outcome::UsageError:
            PrintError(err, line.error);
            PrintError(err, "usage: " + cmdline::UsageLine(CliProgram(), line));
            return kExitUsage;
        case CommandLine::Outcome::UnknownCommand:
            // UnknownCommand falls through to print the arguments of the command that was named.
            break;
    }
    // A command whose subcommand is missing or unknown: the list of its subcommands.
    for (const Command& command : AllCommands()) {
        // Matches the second element of line.commands against each command's name. With fewer than
        // two elements nothing is printed, but kExitUsage is still returned.
        if (line.commands.size() > 1 && command.syntax.name == line.commands[1]) {
            PrintError(err, "usage: kestrova-cli " + std::string(command.syntax.name) + " " +
                                std::string(command.arguments));
        }
    }
    return kExitUsage;
}

// Prefixes the message with the program name kestrova-cli.
void PrintError(std::ostream& err, std::string_view message) {
    PrintError(err, "kestrova-cli", message);
}

void PrintError(std::ostream& err, std::string_view program, std::string_view message) {
    err << cmdline::ProgramMessage(program, message);
}

int DecodeFileOrReport(const std::string& path, TelemetryStore& store, DecodeResult& result,
                       std::ostream& err, FileNaming naming) {
    // Standard input is loaded first. A load failure becomes a DecodeResult carrying the load
    // outcome, so the switch below reports it like any other decode failure.
    if (path == kStandardInputName) {
        LoadedFile input = LoadStandardInput();
        result = input.outcome.ok() ? DecodeTelemetryBytes(input.bytes, store)
                                    : DecodeResult{{}, {}, std::move(input.outcome)};
    } else {
        result = DecodeTelemetry(path, store);
    }
    switch (result.outcome.status) {
        case DecodeStatus::Ok:
            return kExitOk;
        case DecodeStatus::DataError: {
            // FileNaming::Named puts the quoted path before the message so that, across many
            // files, the failing one is named. TooLarge and Unreadable print the message alone.
            const std::string where = naming == FileNaming::Named ? "\"" + path + "\": " : "";
            PrintError(err, where + result.outcome.message + ": " + result.outcome.detail);
            return kExitDataError;
        }
        case DecodeStatus::TooLarge:
            PrintError(err, result.outcome.message);
            return kExitDataError;
        case DecodeStatus::Unreadable:
            PrintError(err, result.outcome.message);
            return kExitNoInput;
    }
    // Reached only for a status outside the listed cases.
    return kExitDataError;
}

int DecodeEachFile(const std::vector<std::string>& paths, std::ostream& err,
                   const DecodedFile& onDecoded) {
    int worst = kExitOk;
    // The store and result are reused for each path. onDecoded receives them right after its own
    // path's decode.
    TelemetryStore store;
    DecodeResult result;
    for (const std::string& path : paths) {
        const int code = DecodeFileOrReport(path, store, result, err, FileNaming::Named);
        if (code == kExitOk) {
            onDecoded(path, store, result);
        } else {
            // A failing file is reported and skipped; the loop goes on and the largest code is
            // returned.
            worst = std::max(worst, code);
        }
    }
    return worst;
}

int RunOnFiles(
    const std::vector<std::string>& paths, std::ostream& out, std::ostream& err,
    const std::function<void(const TelemetryStore& store, const DecodeResult& result)>& writeText) {
    // A single file is written with no header line, and its decode errors are reported through
    // DecodeFileOrReport's default naming.
    if (paths.size() == 1) {
        TelemetryStore store;
        DecodeResult result;
        const int code = DecodeFileOrReport(paths.front(), store, result, err);
        if (code == kExitOk) writeText(store, result);
        return code;
    }
    return DecodeEachFile(
        paths, err,
        [&](const std::string& path, const TelemetryStore& store, const DecodeResult& result) {
            // Each successfully decoded file's text follows a "==> path <==" header ending in
            // \r\n. A file that fails gets no header, only its error on err.
            out << "==> " << path << " <==\r\n";
            writeText(store, result);
        });
}

}  // namespace kestrova::cli
