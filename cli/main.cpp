// kestrova-cli: the decoder and the graph builders of kestrova on the command line.

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "cli/Commands.h"
#include "cli/PictureProgram.h"
#include "cli/StandardOutput.h"
#include "decoder/LicenceNotice.h"

#ifndef KESTROVA_VERSION
#define KESTROVA_VERSION "unknown"
#endif

namespace {

using namespace kestrova::cli;

void printHelp(std::ostream& out) {
    out << "Usage: kestrova-cli COMMAND ARGUMENTS...\n"
           "Decodes KS-41 PSK housekeeping telemetry data files (rows of hexadecimal bytes).\n\n"
           "Commands:\n";
    for (const Command& command : AllCommands()) {
        std::string call = std::string(command.name) + " " + std::string(command.arguments);
        call.resize(std::max<std::size_t>(call.size() + 2, 30), ' ');
        out << "  " << call << command.summary << '\n';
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
           "line writes a PNG picture when OUT ends in \".png\" (any case), else a BMP.\n\n"
           "The archive keeps every pass added to it (one decoded data file: its time, name,\n"
           "raw text and every group's values), each content once. It lives in\n"
           "$XDG_DATA_HOME/kestrova/archive.sqlite (~/.local/share/kestrova/archive.sqlite);\n"
           "KESTROVA_ARCHIVE or --archive PATH (after the command) name another file.\n"
           "  archive add FILE... [--time ISO8601]  adds the files in one transaction;\n"
           "                                        the pass time is the file's\n"
           "                                        modification time unless given (UTC\n"
           "                                        unless an offset is written); says\n"
           "                                        which were new, already there or\n"
           "                                        refused\n"
           "  archive list [--from DATE] [--to DATE]  lists passes: id, time, groups, file\n"
           "  archive remove ID                     removes one pass\n"
           "history writes CSV rows (time, pass, file, group, value) when OUT ends in \".csv\"\n"
           "or is \"-\", else a PNG or BMP picture. DATE is 2026-03-14 (a whole day at\n"
           "either end) or an ISO 8601 time.\n\n"
           "A CHANNEL goes by any of its names, letter case ignored: the graph windows'\n"
           "menu item (BatAVol), the CSV column (battery_voltage_V) or the report's name\n"
           "(\"Battery Voltage\"); a wrong name lists every channel with its names.\n\n"
           "Options:\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n\n"
           "Exit status: 0 success, 64 usage error, 65 data error (\"Data Error\" and where,\n"
           "or a file over 1 MiB), 66 input file cannot be opened or read, 69 the picture\n"
           "program that line and history run is missing or the archive cannot be used,\n"
           "73 output file cannot be written, 74 standard output cannot be written, 75 the\n"
           "archive is locked by another program.\n"
           "When files of a batch fail, the status is 66 if any could not be read, else 65.\n";
}

int run(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        printHelp(err);
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        printHelp(out);
        return kExitOk;
    }
    if (args[0] == "--version") {
        out << "kestrova-cli " KESTROVA_VERSION "\n" << kestrova::kLicenceNotice;
        return kExitOk;
    }
    for (const Command& command : AllCommands()) {
        if (args[0] != command.name) continue;
        const Arguments commandArgs(args.begin() + 1, args.end());
        return command.run != nullptr ? command.run(commandArgs, out, err)
                                      : RunPictureProgram(command.name, commandArgs, out, err);
    }
    PrintError(err, "unknown command \"" + args[0] + "\"; see kestrova-cli --help");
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
