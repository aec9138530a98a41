#pragma once

// The picture commands of kestrova-cli run in a program of their own, kestrova-picture,
// the only one that loads Qt: the text commands then start without it. kestrova-cli finds
// the program beside its own executable (the build tree) or in the installed libexec
// folder, and replaces itself with it, so that the picture command's messages, output and
// exit status are those of kestrova-cli.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Commands.h"

namespace kestrova::cli {

inline constexpr std::string_view kPictureProgramName = "kestrova-picture";

// Where kestrova-cli looks for the picture program, in order.
[[nodiscard]] std::vector<std::string> PictureProgramCandidates();

// Runs "kestrova-picture COMMAND ARGS..." in place of this process. Returns only when
// that fails: with kExitUnavailable after saying on err that the program is missing or
// why it could not start.
[[nodiscard]] int RunPictureProgram(std::string_view command, const Arguments& args,
                                    std::ostream& out, std::ostream& err);

}  // namespace kestrova::cli
