#pragma once

// What the desktop program is asked to do by its command line. Plain C++, so that --help
// and --version are answered before any window system is needed (help2man runs them on a
// build machine without a display).

#include <optional>
#include <string>
#include <vector>

#include "cmdline/ArgumentParser.h"

namespace kestrova::app {

// The program's options and operand, for the parser.
[[nodiscard]] const cmdline::CommandSyntax& DesktopProgram();

struct StartRequest {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::string file;   // Run: the data file to open at start-up, or empty
    std::string error;  // UsageError: what is wrong, for standard error
    // An option the program does not know, which may yet be one of Qt's (-platform): a
    // usage error then waits until Qt has taken its own options. Empty when there is none.
    std::string unknownOption;
    std::string archive;                // Run: --archive PATH, or empty for the usual place
    std::optional<std::string> limits;  // Run: --limits FILE, or none for the usual place
    bool history = false;               // Run: --history, the History window opened at start-up
};

// Reads the arguments after the program's name: --help (or -h), --version, --archive
// PATH (or --archive=PATH), --limits FILE, --history and at most one FILE, in any order; "--" ends
// the options. Help wins over anything else, then version. A switch given a value, an option given
// twice and an empty --archive are usage errors.
[[nodiscard]] StartRequest ParseCommandLine(const std::vector<std::string>& args);

// The usage line that starts --help, and follows a wrong command line on standard error.
[[nodiscard]] std::string UsageText();

// The text of --help, which the manual page is made from.
[[nodiscard]] std::string HelpText();

// The text of --version.
[[nodiscard]] std::string VersionText();

}  // namespace kestrova::app
