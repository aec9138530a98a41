#pragma once

// How kestrova and kestrova-cli write a message on standard error, in one style, as
// command-line programs write them: the program's name, a colon, then the message
// starting in lower case and ending without a full stop.

#include <string>
#include <string_view>

namespace kestrova::cmdline {

// "kestrova-cli: cannot open "x": No such file or directory", with a line end. A message
// written as a sentence for a message box ("Cannot open ... directory.") loses its capital
// and its full stop; a message that starts with a name ("Data Error", "SQLite") or with
// a quoted file name keeps its first word as it is.
[[nodiscard]] std::string ProgramMessage(std::string_view program, std::string_view message);

}  // namespace kestrova::cmdline
