#pragma once

// The commands of kestrova-picture: kestrova-cli's commands that draw pictures and so
// need Qt. kestrova-cli lists and describes them; this table only runs them.

#include <iosfwd>
#include <string_view>
#include <vector>

#include "cli/Commands.h"

namespace kestrova::cli {

struct PictureCommand {
    std::string_view name;
    int (*run)(const CommandLine& line, std::ostream& out, std::ostream& err);
};

[[nodiscard]] const std::vector<PictureCommand>& PictureCommands();

// kestrova-cli line FILE CHANNEL OUT.
int RunLine(const CommandLine& line, std::ostream& out, std::ostream& err);

// kestrova-cli history CHANNEL... [--against X] [--from DATE] [--to DATE] OUT, OUT a picture.
int RunHistoryPicture(const CommandLine& line, std::ostream& out, std::ostream& err);

// The history picture of kestrova-cli history (a HistoryPictureWriter): the channels on one
// time axis, or the first against input.against, drawn as the History window draws them.
int WriteHistoryPicture(const HistoryPictureInput& input, std::ostream& err);

}  // namespace kestrova::cli
