#pragma once

// Runs kestrova-cli as a child process and captures what it writes, for end-to-end tests
// of its output bytes and exit codes.

#include <functional>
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

// A command line that must fail: its exit status and what it must say.
struct CliFailure {
    std::string name;
    std::vector<std::string> args;
    int exitCode = 0;
    std::string err;
};

// How a failure's message is held against standard error.
enum class ErrMatch {
    Whole,     // standard error is the message
    Contains,  // the message stands somewhere in standard error
};

// Runs each case (through run, RunCli unless given) under a SCOPED_TRACE of its name: it
// must exit with its status, write nothing to standard output and give its message.
void ExpectFailures(const std::vector<CliFailure>& cases, ErrMatch match = ErrMatch::Whole,
                    const std::function<CliRun(const std::vector<std::string>&)>& run = {});

}  // namespace kestrova::testing
