#pragma once

// The limits file: TOML, one table per channel named by any of the channel's names
// (ChannelNames.h), with the bounds red_low, yellow_low, yellow_high and red_high, each
// inclusive and each optional; persistence, the groups in a row out of limits before a
// group counts (1 when left out); and since, the day (or time) from which the table
// applies. A channel whose limits changed over a mission has several tables ([[name]],
// an array of tables), one for each since.

#include <optional>
#include <string>
#include <string_view>

#include "limits/Limits.h"

namespace kestrova::limits {

// Limits files larger than this are refused unread: no sensible one comes near it.
inline constexpr std::size_t kMaxLimitsFileBytes = 1024 * 1024;

struct LimitsResult {
    enum class Status {
        Ok,
        Unreadable,  // the file cannot be read (missing, a folder, too large); message says why
        Invalid,     // "FILE:LINE: error: ..." in message
    };
    Status status = Status::Ok;
    std::string message;
    LimitSet limits;

    [[nodiscard]] bool ok() const { return status == Status::Ok; }
};

// Reads the text of a limits file named fileName (for the messages). Refused with Invalid
// and "FILE:LINE: error: ..." for the first fault: a syntax error, a table that names no
// channel, a key that is no limit, a bound that is not a number, red inside yellow (a red
// low above yellow low, a red high below yellow high) or a low bound not below a high
// one, a persistence that is not a whole number of 1 or more, a since that is no date,
// and two tables of one channel with the same since.
[[nodiscard]] LimitsResult ReadLimits(std::string_view text, const std::string& fileName);

// Reads the limits file at path; Unreadable with a message naming it when it cannot be
// read.
[[nodiscard]] LimitsResult LoadLimitsFile(const std::string& path);

// What SaveLimitsFile did: saved, with the limits of the text; or not, and why.
struct SavedLimits {
    bool saved = false;
    // "FILE:LINE: error: ..." for a text the checks refuse, "cannot write the limits file
    // "FILE": reason" for a file that cannot be written.
    std::string message;
    LimitSet limits;
};

// Checks text as ReadLimits does and, when it holds, writes it to path, making its folder
// when missing. Not saved, the file at path stays as it was.
[[nodiscard]] SavedLimits SaveLimitsFile(std::string_view text, const std::string& path);

// Where the limits file is looked for.
struct LimitsPlace {
    enum class Source {
        CommandLine,  // --limits FILE
        Variable,     // KESTROVA_LIMITS
        Default,      // $XDG_CONFIG_HOME/kestrova/limits.toml or ~/.config/kestrova/limits.toml
        None,         // no place at all (no HOME)
    };
    Source source = Source::None;
    std::string path;
};

// The limits file's place: fromCommandLine when given, else $KESTROVA_LIMITS, else
// limits.toml in the kestrova folder of $XDG_CONFIG_HOME (when absolute) or of
// ~/.config. Empty variables count as unset.
[[nodiscard]] LimitsPlace FindLimitsFile(const std::optional<std::string>& fromCommandLine);

// The outcome of looking for and reading the limits file.
struct FoundLimits {
    LimitsPlace place;
    // Ok with no limits when the default place holds no file (missing): having none is no
    // fault. A file named on the command line or by the variable must be there.
    LimitsResult result;
    bool missing = false;
};

[[nodiscard]] FoundLimits LoadFoundLimits(const std::optional<std::string>& fromCommandLine);

// The commented example of a limits file that kestrova installs and
// "kestrova-cli limits --example" prints. It sets no limit.
[[nodiscard]] std::string_view ExampleLimits();

}  // namespace kestrova::limits
