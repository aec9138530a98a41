#pragma once

// The raw text of a data file read the plain way, the reference against which the tests
// and the fuzzer check the decoder's own, faster reading: a line ends at CR, CR LF or LF,
// and every line is written back with CR LF.

#include <string>
#include <string_view>

namespace kestrova::testing {

inline std::string PlainRawText(std::string_view bytes) {
    std::string raw;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            raw += line + "\r\n";
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open) raw += line + "\r\n";
    return raw;
}

}  // namespace kestrova::testing
