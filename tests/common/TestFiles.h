#pragma once

// Files as the tests of every layer read and make them: a file's bytes whole, the sample
// data file's rows, and the sample spoilt so that the decode refuses it.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova::testing {

// The twelve rows of the sample data file, tests/fixtures/sample12.txt: two groups.
inline const std::vector<std::string> kSampleRows = {
    "9C 03 63 08 01 5B 00 01 00 00", "00 00 30 F7 78 7E 60 93 90 B0",
    "AB 52 A8 01 DA 88 8B 8B 8D 8D", "D5 02 00 0A 20 00 C8 40 00 00",
    "2E A3 EC 4E 02 08 0C 8A 89 8A", "00 00 00 83 89 B3 F7 00 00 00",
    "9C 03 63 08 00 5C 00 00 00 00", "00 00 30 F8 13 5B 60 92 90 B0",
    "AA 52 A9 01 C4 88 8B 8C 8D 8D", "55 02 00 0A 20 00 C8 40 00 00",
    "30 A9 31 7D 65 B6 BA 8A 85 86", "00 00 00 83 8A B3 F7 00 00 00",
};

// The lines as one text, each followed by end.
inline std::string JoinLines(const std::vector<std::string>& lines,
                             const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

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
