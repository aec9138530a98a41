#pragma once

// Runs kestrova-cli as a child process and captures what it writes, for end-to-end tests
// of its output bytes and exit codes.

#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestFiles.h"

namespace kestrova::testing {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Where the child's standard output goes.
enum class CliOutput {
    Captured,  // into CliRun::out
    DevFull,   // /dev/full: every write fails with ENOSPC
    Closed,    // descriptor 1 closed, as the shell's ">&-" leaves it
};

struct CliOptions {
    CliOutput output = CliOutput::Captured;
    ChildLimits limits;  // a file size limit applies to the captured output too
    // Written to the child's standard input through a pipe; none: /dev/null. A child that
    // stops reading early leaves the rest unwritten.
    std::optional<std::string> input;
    bool inputNonBlocking = false;  // the pipe as a caller may leave it: O_NONBLOCK
};

// Runs the kestrova-cli built with these tests with the given arguments.
CliRun RunCli(const std::vector<std::string>& args, const CliOptions& options = {});

// Runs the program at path the same way.
CliRun RunProgram(const std::string& path, const std::vector<std::string>& args,
                  const CliOptions& options = {});

}  // namespace kestrova::testing
