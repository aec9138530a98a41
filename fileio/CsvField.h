#pragma once

// One field of a CSV row, as every CSV text kestrova writes has it.

#include <string>
#include <string_view>

namespace kestrova {

// Appends text to row as a CSV field (RFC 4180): as it is, or, when it holds a comma, a
// quote or a line break, in quotes with its quotes doubled ("a,b" gives "\"a,b\"").
inline void AppendCsvField(std::string& row, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        row += text;
        return;
    }
    row += '"';
    for (const char c : text) {
        if (c == '"') row += '"';
        row += c;
    }
    row += '"';
}

}  // namespace kestrova
