/*
 * Maps each picture command's name to the function that runs it. The table is built once, on first
 * call.
 */
#include "cli/PictureCommands.h"

namespace kestrova::cli {

const std::vector<PictureCommand>& PictureCommands() {
    static const std::vector<PictureCommand> commands = {
        {"line", RunLine},
        {"history", RunHistoryPicture},
    };
    return commands;
}

}  // namespace kestrova::cli
