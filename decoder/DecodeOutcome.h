#pragma once

// How a decode ended: a status for the program to act on, a message for the user and,
// for a data error, where in the file it was found.

#include <string>

namespace kestrova {

enum class DecodeStatus {
    Ok,          // decoded; the report may still be empty (a file that yields no group)
    DataError,   // the layout or frame order test failed; both grids are cleared
    Unreadable,  // the file could not be opened or read; the store is unchanged
    TooLarge,    // the file is over kMaxDataFileBytes; the store is unchanged
};

struct DecodeOutcome {
    DecodeStatus status = DecodeStatus::Ok;
    // What to show the user: "Data Error", or a sentence naming the file and the reason.
    std::string message;
    // Where a data error was found ("group 3: both frames start with an even byte");
    // empty for the other outcomes.
    std::string detail;

    bool ok() const { return status == DecodeStatus::Ok; }
};

}  // namespace kestrova
