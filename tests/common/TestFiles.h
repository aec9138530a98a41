#pragma once

// Files as the tests of every layer read and make them: a file's bytes whole, and the
// sample data file spoilt so that the decode refuses it.

#include <fstream>
#include <sstream>
#include <string>

namespace kestrova::testing {

// The bytes of a file, or the empty text when it cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A data file of CR LF lines (the sample) with the first byte of line 4 made even ("D5"
// becomes "D4"), so that both frames of the first group start with an even byte: a decode
// answers "Data Error" and keeps nothing.
inline std::string WithBadFrameOrder(std::string crLfDataFile) {
    constexpr std::size_t kLine4 = 3 * 31;  // three lines of 29 characters and CR LF
    crLfDataFile.replace(kLine4, 2, "D4");
    return crLfDataFile;
}

}  // namespace kestrova::testing
