// kestrova-cli: the decoder and the graph builders of kestrova on the command line.

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "cli/Commands.h"
#include "cli/PictureProgram.h"
#include "cli/StandardOutput.h"
#include "kestrova/Version.h"

namespace {

using namespace kestrova::cli;

// What each archive command does, as --help tells it.
constexpr std::pair<std::string_view, std::string_view> kArchiveCalls[] = {
    {"  archive add FILE... [--time ISO8601] [--station CALL]",
     "adds the files in one transaction; the pass time is the file's modification time (the "
     "time of adding for -) unless given (UTC unless an offset is written); says which were "
     "new, already there, replacing an earlier pass, or refused. Each new pass is a reception "
     "of the archive's own station, whose call sign --station (or KESTROVA_STATION) records. "
     "Waits while another program writes the archive, saying so after a second."},
    {"  archive list [--all] [--from DATE] [--to DATE]",
     "lists passes: id, time, groups, file, and \"N mistyped rows\" when check finds rows that "
     "look mistyped (a tab, line end or backslash in a file name is written \\t, \\n, \\r, "
     "\\\\); --all adds the revisions, \"replaced by N\""},
    {"  archive remove ID", "removes one pass; ids are never reused"},
    {"  archive restore ID",
     "makes the revision ID current again; the pass in its place becomes a revision"},
    {"  archive backup DEST",
     "writes a consistent copy of the archive to DEST, also while other programs use it"},
    {"  archive init-server CLUB",
     "sets up a club archive, the passes of many stations, in the PostgreSQL database CLUB "
     "(postgresql://host/db or libpq's words, \"service=kestrova-club\"; passwords go in "
     "~/.pgpass, never in CLUB): the schema and the roles kestrova_station and kestrova_keeper"},
    {"  archive push CLUB [--station CALL]",
     "sends the passes of the archive that the club lacks, as receptions of the station "
     "(--station, KESTROVA_STATION, the station the archive records, else the login CLUB "
     "names); a pass other stations received too is joined to theirs, and a pass that grew or "
     "was corrected since replaces its earlier reading there. Killed or cut off, it keeps what "
     "it sent; push again to send the rest"},
    {"  archive pull CLUB [--station CALL]",
     "brings the club's passes into the archive, each with every station's reception; a pass "
     "of the club that holds passes of the archive (the station's own that others received "
     "too, or joined to theirs) takes their place, which stay as its revisions. Passes the "
     "archive holds as the club does are left alone. Killed or cut off, it keeps what it "
     "brought; pull again to bring the rest"},
    {"  archive check",
     "runs SQLite's full integrity check, reads every pass back, names each damaged pass and "
     "says how to recover"},
};

// The exit statuses, as --help lists them (and the manual page after it).
struct ExitStatusMeaning {
    // The number printed as the tag of an entry in --help's exit status list.
    int code;
    // Wrapped by printWrapped at an indent of 6 after its number.
    std::string_view meaning;
};
// Printed in this order. 1 and 2 stand as plain numbers, and their texts mark them as outcomes of
// limits only.
constexpr ExitStatusMeaning kExitStatuses[] = {
    {kExitOk,
     "success; for check, no file holds an error; for limits, every value is within its limits"},
    {1, "(limits) values out of their yellow limits, none out of red ones"},
    {2, "(limits) values out of their red limits"},
    {kExitUsage,
     "usage error: a wrong command, option or channel name, --from after --to, an empty "
     "--archive, archive remove 0, a CLUB holding a password"},
    {kExitDataError,
     "data error: a file says \"Data Error\" (and where) or is over 1 MiB; for check, a file "
     "will not decode, or with --strict holds a warning; archive remove or restore of an id that "
     "is not there; archive check finding damage; archive add, history or limits --archive leaving "
     "out a damaged "
     "pass (and naming it); for limits and history --limits, a bad limits file (FILE:LINE: error: "
     "...)"},
    {kExitNoInput,
     "an input file cannot be opened or read, also a limits file; in a batch it wins over 65"},
    {kExitUnavailable,
     "the picture program that line and history run is missing, or the archive cannot be used "
     "(missing, damaged, another program's database, newer, read-only; a club that cannot be "
     "reached or refuses the login)"},
    {kExitCantCreate,
     "an output file (OUT, DEST) cannot be written, the old file staying as it was; also a "
     "backup DEST that is the archive or its -wal, -shm or -journal file, by any path or link"},
    {kExitIoError,
     "standard output cannot be written (a full disk, a closed descriptor), or the passes just "
     "written (or an upgrade of an older archive) stay in the archive's -wal file, as they "
     "could not be moved into the archive file (a full disk)"},
    {kExitArchiveLocked, "another program holds the archive's lock for longer than five seconds"},
};

// Writes text in lines of at most 79 columns, each after indent spaces, the first after
// tag and two spaces at least (a longer tag stands on a line of its own), as help2man
// reads a tagged paragraph.
void printWrapped(std::ostream& out, std::string_view tag, std::size_t indent,
                  std::string_view text) {
    // line starts as the tag, then grows word by word until the next word would pass column 79.
    std::string line(tag);
    // The tag needs two spaces before the text column, else it goes out alone. For example, "  65"
    // (4 + 2 ≤ 6) shares its line, while "  archive remove ID" (19 + 2 > 20) does not.
    if (line.size() + 2 > indent) {
        out << line << '\n';
        line.clear();
    }
    // Pads a fitting tag out to the indent column, or fills the cleared line with indent spaces.
    line.resize(indent, ' ');
    // first means no word is on the current line yet. The first word is then added without a
    // space, even when it alone is wider than 79 columns, so an overlong word still gets a line
    // and the loop ends.
    bool first = true;
    while (!text.empty()) {
        // Words are split at single spaces. Two spaces in a row give an empty word, which keeps
        // the extra space.
        const std::size_t end = text.find(' ');
        const std::string_view word = text.substr(0, end);
        // After the last space, the rest of the text is the last word and text becomes empty,
        // ending the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Breaks only before a word that, with its separating space, would pass column 79. For
        // example, a line at 70 columns plus a 9-letter word makes 80, so the line is printed
        // first.
        if (!first && line.size() + 1 + word.size() > 79) {
            out << line << '\n';
            // Continuation lines carry only the indent, never the tag.
            line.assign(indent, ' ');
            first = true;
        }
        if (!first) line += ' ';
        line += word;
        first = false;
    }
    // The last line always goes out, so an empty text still prints the tag line.
    out << line << '\n';
}

// "kestrova-cli archive add [--archive PATH] [--time ISO8601] FILE...": how to call a
// command, its options in brackets, for the usage lines.
std::string callOf(const kestrova::cmdline::CommandSyntax& command, const std::string& before,
                   std::string options) {
    // Each of the command's own options adds " [NAME VALUE]", or " [NAME]" for one without a
    // value. They follow whatever options the caller passed in.
    for (const auto& option : command.options) {
        options += " [" + std::string(option.name);
        if (!option.value.empty()) options += " " + std::string(option.value);
        options += "]";
    }
    // before is the caller's prefix, for example "kestrova-cli archive". A subcommand's inherited
    // options come right after its name, ahead of its own.
    std::string call = before + " " + std::string(command.name) + options;
    // Operands come last, after every option, and are left out when the command has none.
    if (!command.operands.empty()) call += " " + std::string(command.operands);
    return call;
}

// One usage line per command (per subcommand of archive), as help2man makes the SYNOPSIS
// of them.
void printUsage(std::ostream& out) {
    // The first usage line starts with "Usage: " and each later one with "  or:  ", as help2man
    // expects alternative synopses.
    const char* lead = "Usage: ";
    for (const Command& command : AllCommands()) {
        const auto& syntax = command.syntax;
        // A command without subcommands gets a single line under its own name.
        if (syntax.subcommands.empty()) {
            out << lead << callOf(syntax, "kestrova-cli", "") << '\n';
        } else {
            std::string inherited;
            // The parent's options, such as the archive path, are written once here and repeated
            // in each subcommand's line. Each is written with its value.
            for (const auto& option : syntax.options) {
                inherited +=
                    " [" + std::string(option.name) + " " + std::string(option.value) + "]";
            }
            for (const auto& sub : syntax.subcommands) {
                // A subcommand's line is prefixed with "kestrova-cli" and the parent's name, for
                // example "kestrova-cli archive add ...".
                out << lead << callOf(sub, "kestrova-cli " + std::string(syntax.name), inherited)
                    << '\n';
                lead = "  or:  ";
            }
        }
        // Set after every command, so even a first command with subcommands leaves the later lines
        // on "  or:  ".
        lead = "  or:  ";
    }
    // The last alternative names the program-wide options.
    out << lead << "kestrova-cli --help | --version\n";
}

void printHelp(std::ostream& out) {
    // Help begins with the same usage lines printUsage writes, then the description and the
    // command table.
    printUsage(out);
    out << "Decodes KS-41 PSK housekeeping telemetry data files (rows of hexadecimal bytes).\n\n"
           "Commands:\n";
    for (const Command& command : AllCommands()) {
        // Each entry is name and argument text, padded to column 30, or two spaces past its end
        // when longer. For example, a 20-character call gets 10 spaces, and a 35-character one
        // gets 2.
        std::string call = std::string(command.syntax.name) + " " + std::string(command.arguments);
        call.resize(std::max<std::size_t>(call.size() + 2, 30), ' ');
        out << "  " << call << command.syntax.summary << '\n';
    }
    out << "\nText goes to standard output exactly as the desktop program shows it, with\n"
           "CR LF line ends. A FILE of \"-\" is standard input, read to its end, with\n"
           "the same 1 MiB limit as a file.\n\n"
           "Several files: report and bars write each decoded file's text after a line\n"
           "\"==> FILE <==\"; with one file there is no such line. A file that fails is\n"
           "reported on standard error and skipped, and the others still go out.\n\n"
           "csv writes a header row of column names with their units, then one row per\n"
           "group: file, group number, the status items as the report shows them (both\n"
           "texts joined by \"+\" when both bits of the packet speed or the PCU level are\n"
           "set), spin period, sun angle (empty when the sensor saw no sun) and the 21\n"
           "analogue channels; RFC 4180, CR LF line ends.\n\n"
           "check lists every row that does not look like what was meant to be typed (not\n"
           "ten two-digit bytes separated by single spaces, a letter O for a zero, a space\n"
           "too many), short, repeated and exchanged groups, rows after the 120th, and why\n"
           "a file ends in \"Data Error\", one per line as\n"
           "FILE:LINE:COLUMN: error|warning|note: MESSAGE (LF line ends), then a summary\n"
           "line per file. Errors mean the file will not decode; --strict makes warnings\n"
           "count as errors too.\n\n"
           "line writes a PNG picture when OUT ends in \".png\" (any case), else a BMP.\n\n"
           "The archive keeps every pass added to it (one decoded data file: its time, name,\n"
           "raw text and every complete group's values), each once. It lives in\n"
           "$XDG_DATA_HOME/kestrova/archive.sqlite (~/.local/share/kestrova/archive.sqlite);\n"
           "KESTROVA_ARCHIVE or --archive PATH (before or after the command) name another\n"
           "file.\n"
           "A pass is known by the bytes of its groups, so blank lines, letter case and line\n"
           "ends make no new pass, and a shorter copy of a kept pass under its file name is\n"
           "already there. The same file (the same full path) decoded again after it grew,\n"
           "or after up to 3 typing slips were corrected (at most 30 bytes in 3 groups),\n"
           "supersedes its earlier pass, which stays as a revision: left out of history and\n"
           "list, shown by list --all, brought back by restore. Anything else is a new pass,\n"
           "also under a reused name. Groups with rows missing are not kept.\n";
    // Each archive call is tagged at indent 20. Every call in kArchiveCalls is longer than 18
    // characters, so each stands on a line of its own, with its text beneath.
    for (const auto& [call, text] : kArchiveCalls) printWrapped(out, call, 20, text);
    out << "A damaged pass does not stop add or history: it is left out and named, and the\n"
           "exit status is 65. backup never writes the archive or its -wal, -shm or\n"
           "-journal file, by any path or link (73).\n"
           "A command that writes the archive moves its passes into the archive file itself\n"
           "before it ends, so that the file alone holds them. A damaged archive, another\n"
           "program's database and one of a newer kestrova are never written.\n\n"
           "history takes 1 to 4 channels and writes CSV rows when OUT ends in \".csv\" or\n"
           "is \"-\", else a PNG or BMP picture. The CSV has time, pass, file, group and each\n"
           "channel's value, one row per group holding a value of any of them (an empty\n"
           "field where it holds none), written out as the archive is read. --against X\n"
           "pairs one CHANNEL with X: only the groups holding both, CHANNEL then X in the\n"
           "CSV, a picture of CHANNEL against X. DATE is 2026-03-14 (a whole day at either\n"
           "end) or an ISO 8601 time.\n\n"
           "limits lists the values out of their limits, red or yellow, low or high, as\n"
           "FILE:GROUP: red|yellow low|high: CHANNEL VALUE UNIT (limit L) (LF line ends),\n"
           "then a summary line per file; with --archive PATH it checks the archived\n"
           "passes in --from/--to instead (TIME pass ID FILE:GROUP: ...), and --csv OUT\n"
           "writes them as CSV: time, pass, group, channel, value, state, limit. The\n"
           "limits file is TOML, one table per channel named by any of its names, with the\n"
           "inclusive bounds red_low, yellow_low, yellow_high, red_high, a persistence (the\n"
           "groups in a row out of limits before one counts) and a since (the day the table\n"
           "applies from); limits --example prints a commented example. It is --limits\n"
           "FILE, else $KESTROVA_LIMITS, else $XDG_CONFIG_HOME/kestrova/limits.toml\n"
           "(~/.config/kestrova/limits.toml). history --limits FILE adds a KEY_state column\n"
           "after each channel: red, yellow or empty.\n\n"
           "A CHANNEL goes by any of its names, letter case ignored: the graph windows'\n"
           "menu item (BatAVol), the CSV column (battery_voltage_V) or the report's name\n"
           "(\"Battery Voltage\"); a wrong name lists every channel with its names. The\n"
           "commands take these channels:\n";
    for (const Command& command : AllCommands()) {
        // Commands that take no channel are left out of the channel list.
        if (command.channels == ChannelsTaken::None) continue;
        std::string name(command.syntax.name);
        // Names are padded to at least 9 columns, so "history" (7 characters) gets exactly 2
        // spaces and a longer name keeps 2.
        name.resize(std::max<std::size_t>(name.size() + 2, 9), ' ');
        out << "  " << name << ChannelsTakenText(command.channels) << '\n';
    }
    // The exit status list follows the options and the rules that hold for every command's
    // options.
    out << "\nOptions:\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n\n"
           "Every command answers --help too (kestrova-cli report --help). Options may\n"
           "stand before or after the operands, --opt=VALUE is --opt VALUE, and \"--\" ends\n"
           "the options; an unknown option, an option given twice and a value given to a switch\n"
           "(--strict=yes) are usage errors.\n\n"
           "Exit status:\n";
    // Each status is tagged "  N" and its meaning is wrapped at indent 6. Two-digit codes fit the
    // tag on the text's first line.
    for (const ExitStatusMeaning& status : kExitStatuses) {
        printWrapped(out, "  " + std::to_string(status.code), 6, status.meaning);
    }
}

int run(const Arguments& args, std::ostream& out, std::ostream& err) {
    // A single entry in commands means no command was named. Only the program's own options, or an
    // error, are left to act on.
    const CommandLine line = ReadCommandLine(args);
    if (line.commands.size() == 1) {
        if (line.outcome == CommandLine::Outcome::Help) {
            // Asked-for help goes to standard output with success, unlike the help printed for a
            // bare call.
            printHelp(out);
            return kExitOk;
        }
        if (line.outcome == CommandLine::Outcome::UsageError) {
            // The parse error is printed first, then a general usage line, both on standard error.
            PrintError(err, line.error + "; see kestrova-cli --help");
            PrintError(err, "usage: kestrova-cli COMMAND ARGUMENTS...");
            return kExitUsage;
        }
        if (line.has("--version")) {
            // The version line is followed by the licence notice, both through the checked
            // standard output.
            out << "kestrova-cli " KESTROVA_VERSION "\n" << kestrova::kLicenceNotice;
            return kExitOk;
        }
        // An empty error means nothing at all was given. Full help then goes to standard error
        // with the usage status. Otherwise error holds the word that named no command.
        if (line.error.empty()) {
            printHelp(err);
        } else {
            PrintError(err, "unknown command \"" + line.error + "\"; see kestrova-cli --help");
        }
        return kExitUsage;
    }
    // When AnswerWithoutRunning returns a status, the command does not run and that status is
    // returned as it is.
    if (const std::optional<int> answered = AnswerWithoutRunning(line, out, err)) return *answered;
    // The first table entry whose name equals the command word is the one that runs.
    for (const Command& command : AllCommands()) {
        if (line.commands[1] != command.syntax.name) continue;
        // The picture program reads the command line again, as it was given.
        return command.run != nullptr
                   ? command.run(line, out, err)
                   : RunPictureProgram(
                         command.syntax.name,
                         Arguments(std::find(args.begin(), args.end(), line.commands[1]) + 1,
                                   args.end()),
                         out, err);
    }
    // A command word matching no entry ends with the usage status and no message printed here.
    return kExitUsage;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Runs before anything else opens a descriptor, so no file opened later can take the number 0,
    // 1 or 2.
    const bool outputOpen = ReserveStandardStreams();
    // Past a file size limit a write then fails with EFBIG and is reported, instead of
    // the signal ending the program with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);

    // A standard output that was closed becomes descriptor -1. Any output a command then writes
    // makes the program end with kExitIoError.
    CheckedOutput output(outputOpen ? 1 : -1);
    // Only standard output is checked this way. Messages go straight to std::cerr.
    std::ostream out(&output);
    // The arguments after the program name are passed on in their order, as given.
    const int code = run(Arguments(argv + 1, argv + argc), out, std::cerr);
    // finish flushes the last buffered bytes first, so a failure of the final write is caught too.
    if (const int error = output.finish(); error != 0) {
        PrintError(std::cerr, std::string("cannot write standard output: ") + std::strerror(error));
        // A failed standard output overrides the command's own status, success or not.
        return kExitIoError;
    }
    // Otherwise the status is the one the command returned.
    return code;
}
