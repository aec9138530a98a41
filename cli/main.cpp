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

void printHelp(std::ostream& out) {
    out << "Usage: kestrova-cli COMMAND ARGUMENTS...\n"
           "Decodes KS-41 PSK housekeeping telemetry data files (rows of hexadecimal bytes).\n\n"
           "Commands:\n";
    for (const Command& command : AllCommands()) {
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
           "a file ends in \"Data Error\", one per line as FILE:LINE:COLUMN: error|warning|\n"
           "note: MESSAGE (LF line ends), then a summary line per file. Errors mean the file\n"
           "will not decode; --strict makes warnings count as errors too.\n\n"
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
           "also under a reused name. Groups with rows missing are not kept.\n"
           "  archive add FILE... [--time ISO8601]  adds the files in one transaction; the\n"
           "                                        pass time is the file's modification\n"
           "                                        time (the time of adding for -) unless\n"
           "                                        given (UTC unless an offset is written);\n"
           "                                        says which were new, already there,\n"
           "                                        replacing an earlier pass, or refused.\n"
           "                                        Waits while another program writes the\n"
           "                                        archive, saying so after a second.\n"
           "  archive list [--all] [--from DATE] [--to DATE]  lists passes: id, time,\n"
           "                                        groups, file, and \"N mistyped rows\" when\n"
           "                                        check finds rows that look mistyped (a\n"
           "                                        tab, line end or backslash in a file name\n"
           "                                        is written \\t, \\n, \\r, \\\\); --all\n"
           "                                        adds the revisions, \"replaced by N\"\n"
           "  archive remove ID                     removes one pass; ids are never reused\n"
           "  archive restore ID                    makes the revision ID current again; the\n"
           "                                        pass in its place becomes a revision\n"
           "  archive backup DEST                   writes a consistent copy of the archive\n"
           "                                        to DEST, also while other programs use\n"
           "                                        it\n"
           "  archive check                         runs SQLite's full integrity check, reads\n"
           "                                        every pass back, names each damaged pass\n"
           "                                        and says how to recover\n"
           "  archive init-server CLUB              sets up a club archive, the passes of many\n"
           "                                        stations, in the PostgreSQL database CLUB\n"
           "                                        (postgresql://host/db or libpq's words,\n"
           "                                        \"service=kestrova-club\"; passwords go in\n"
           "                                        ~/.pgpass, never in CLUB): the schema and\n"
           "                                        the roles kestrova_station and\n"
           "                                        kestrova_keeper\n"
           "  archive push CLUB [--station CALL]    sends the passes of the archive that the\n"
           "                                        club lacks, as receptions of the station\n"
           "                                        (--station, KESTROVA_STATION, else the\n"
           "                                        login CLUB names); a pass other stations\n"
           "                                        received too is joined to theirs. Killed\n"
           "                                        or cut off, it keeps what it sent; push\n"
           "                                        again to send the rest\n"
           "A damaged pass does not stop add or history: it is left out and named, and the\n"
           "exit status is 65. backup never writes the archive or its -wal, -shm or\n"
           "-journal file, by any path or link (73).\n"
           "A command that writes the archive moves its passes into the archive file itself\n"
           "before it ends, so that the file alone holds them. A damaged archive, another\n"
           "program's database and one of a newer kestrova are never written.\n"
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
        if (command.channels == ChannelsTaken::None) continue;
        std::string name(command.syntax.name);
        name.resize(std::max<std::size_t>(name.size() + 2, 9), ' ');
        out << "  " << name << ChannelsTakenText(command.channels) << '\n';
    }
    out << "\nOptions:\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n\n"
           "Every command answers --help too (kestrova-cli report --help). Options may\n"
           "stand before or after the operands, --opt=VALUE is --opt VALUE, and \"--\" ends\n"
           "the options; an unknown option, an option given twice and a value given to a switch\n"
           "(--strict=yes) are usage errors.\n\n"
           "Exit status of limits: 0 every value within its limits, 1 values out of\n"
           "yellow limits only, 2 values out of red limits, 65 a bad limits file\n"
           "(FILE:LINE: error: ...), 66 a limits or data file that cannot be read.\n"
           "Exit status: 0 success, 64 usage error (also --from after --to, an empty\n"
           "--archive, archive remove 0, a CLUB holding a password), 65 data error (\"Data\n"
           "Error\" and where, a file over 1 MiB, archive remove of an id that is not\n"
           "there, archive check finding damage; for check, a file that will not decode,\n"
           "or with --strict one with warnings), 66 input file cannot be opened or read,\n"
           "69 the picture program that line and history run is missing or the archive\n"
           "cannot be used (missing, damaged, another program's database, newer,\n"
           "read-only; a club that cannot be reached or refuses the login), 73 output\n"
           "file (OUT, DEST) cannot be written, 74 standard output cannot be written, or\n"
           "the passes just written stay in the archive's -wal file because they could\n"
           "not be moved into the archive file (a full disk), 75 the archive is locked by\n"
           "another program.\n"
           "When files of a batch fail, the status is 66 if any could not be read, else 65.\n";
}

int run(const Arguments& args, std::ostream& out, std::ostream& err) {
    const CommandLine line = ReadCommandLine(args);
    if (line.commands.size() == 1) {
        if (line.outcome == CommandLine::Outcome::Help) {
            printHelp(out);
            return kExitOk;
        }
        if (line.outcome == CommandLine::Outcome::UsageError) {
            PrintError(err, line.error + "; see kestrova-cli --help");
            PrintError(err, "usage: kestrova-cli COMMAND ARGUMENTS...");
            return kExitUsage;
        }
        if (line.has("--version")) {
            out << "kestrova-cli " KESTROVA_VERSION "\n" << kestrova::kLicenceNotice;
            return kExitOk;
        }
        if (line.error.empty()) {
            printHelp(err);
        } else {
            PrintError(err, "unknown command \"" + line.error + "\"; see kestrova-cli --help");
        }
        return kExitUsage;
    }
    if (const std::optional<int> answered = AnswerWithoutRunning(line, out, err)) return *answered;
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
    return kExitUsage;
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool outputOpen = ReserveStandardStreams();
    // Past a file size limit a write then fails with EFBIG and is reported, instead of
    // the signal ending the program with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);

    CheckedOutput output(outputOpen ? 1 : -1);
    std::ostream out(&output);
    const int code = run(Arguments(argv + 1, argv + argc), out, std::cerr);
    if (const int error = output.finish(); error != 0) {
        PrintError(std::cerr, std::string("cannot write standard output: ") + std::strerror(error));
        return kExitIoError;
    }
    return code;
}
