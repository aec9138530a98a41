#pragma once

// The commands of kestrova-cli. Each takes its own arguments (after the command name),
// writes its result to out and its messages to err, and returns a sysexits code.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "TlmDcdB.h"

namespace kestrova::cli {

enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 64,       // EX_USAGE
    kExitDataError = 65,   // EX_DATAERR
    kExitNoInput = 66,     // EX_NOINPUT
    kExitCantCreate = 73,  // EX_CANTCREAT
};

using Arguments = std::vector<std::string>;

struct Command {
    std::string_view name;
    std::string_view arguments;  // "FILE CHANNEL", for the usage text
    std::string_view summary;    // one line for --help
    int (*run)(const Arguments& args, std::ostream& out, std::ostream& err);
};

// Every command, in the order --help lists them.
[[nodiscard]] const std::vector<Command>& AllCommands();

// Prints "kestrova-cli: " and the message on err.
void PrintError(std::ostream& err, std::string_view message);

// Decodes FILE into a fresh store. On failure prints the outcome (the message, then the
// detail of a data error) and returns its exit code; on success returns kExitOk.
[[nodiscard]] int DecodeFileOrReport(const std::string& path, TelemetryStore& store,
                                     DecodeResult& result, std::ostream& err);

int RunReport(const Arguments& args, std::ostream& out, std::ostream& err);
int RunBars(const Arguments& args, std::ostream& out, std::ostream& err);
#ifdef KESTROVA_CLI_LINE
int RunLine(const Arguments& args, std::ostream& out, std::ostream& err);
#endif

}  // namespace kestrova::cli
