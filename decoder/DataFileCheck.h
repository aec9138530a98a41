#pragma once

// A check beside the decode: the rows of a data file that do not look like what the user
// meant to type, each with its place, what was found and what the decoder makes of it.
//
// The check reads the file through the reader's own entry point (ReadFrames) on a store
// of its own, so what it says the decoder reads is what the
// decoder reads, and whether it calls the file decodable is the decoder's verdict. It
// changes no store, report or file.

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

enum class FindingSeverity {
    Error,    // the file will not decode: the decoder says "Data Error"
    Warning,  // a row or a group that looks mistyped; the file still decodes
    Note,     // worth knowing and harmless, such as a group whose frames are exchanged
};

struct Finding {
    FindingSeverity severity = FindingSeverity::Warning;
    int line = 1;    // line of the file, from 1
    int column = 1;  // byte in that line, from 1; one past its end for what is missing
    std::string message;
};

struct FileCheck {
    std::vector<Finding> findings;  // in the order of their lines
    int groups = 0;                 // the groups the report will hold; 0 for a "Data Error"

    [[nodiscard]] int count(FindingSeverity severity) const;
    // Whether the decoder decodes the file (no error).
    [[nodiscard]] bool decodes() const { return count(FindingSeverity::Error) == 0; }
};

// Checks a data file's bytes (the whole file, as LoadDataFile returns it).
[[nodiscard]] FileCheck CheckDataFile(std::string_view fileBytes);

// "error", "warning" or "note".
[[nodiscard]] std::string_view SeverityName(FindingSeverity severity);

}  // namespace kestrova
