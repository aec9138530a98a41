#pragma once

// Runs kestrova-cli as a child process and captures what it writes, for end-to-end tests
// of its output bytes and exit codes.

#include <string>
#include <vector>

namespace kestrova::testing {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the kestrova-cli built with these tests with the given arguments and no input.
CliRun RunCli(const std::vector<std::string>& args);

// The bytes of a file, or the empty text when it cannot be read.
std::string ReadFileBytes(const std::string& path);

}  // namespace kestrova::testing
