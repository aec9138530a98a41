// kestrova-picture: the picture commands of kestrova-cli, which need Qt. kestrova-cli runs
// this program for them, so that its text commands start without loading Qt.

#include <iostream>
#include <optional>
#include <string>

#include "cli/PictureCommands.h"
#include "kestrova/Version.h"

int main(int argc, char* argv[]) {
    using namespace kestrova::cli;
    std::ios::sync_with_stdio(false);
    const Arguments args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "kestrova-picture " KESTROVA_VERSION "\n" << kestrova::kLicenceNotice;
        std::cout.flush();
        return std::cout ? kExitOk : kExitIoError;
    }
    const CommandLine line = ReadCommandLine(args);
    if (line.commands.size() > 1) {
        for (const PictureCommand& command : PictureCommands()) {
            if (line.commands[1] != command.name) continue;
            std::optional<int> code = AnswerWithoutRunning(line, std::cout, std::cerr);
            if (!code) code = command.run(line, std::cout, std::cerr);
            std::cout.flush();
            return *code;
        }
    }
    // Run by hand, the program names itself: it is not kestrova-cli that was called.
    PrintError(std::cerr, "kestrova-picture",
               "this program runs the picture commands of kestrova-cli; see kestrova-cli --help");
    return kExitUsage;
}
