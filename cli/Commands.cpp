#include "Commands.h"

#include <ostream>

namespace kestrova::cli {

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = {
        {"report", "FILE", "write the analysed report of a data file", RunReport},
        {"bars", "FILE CHANNEL", "write the bar graph text of a channel, or of all", RunBars},
#ifdef KESTROVA_CLI_LINE
        {"line", "FILE CHANNEL OUT", "save the line graph of a channel as a BMP file", RunLine},
#endif
    };
    return commands;
}

void PrintError(std::ostream& err, std::string_view message) {
    err << "kestrova-cli: " << message << '\n';
}

int DecodeFileOrReport(const std::string& path, TelemetryStore& store, DecodeResult& result,
                       std::ostream& err) {
    result = DecodeTelemetry(path, store);
    switch (result.outcome.status) {
        case DecodeStatus::Ok:
            return kExitOk;
        case DecodeStatus::DataError:
            PrintError(err, result.outcome.message + ": " + result.outcome.detail);
            return kExitDataError;
        case DecodeStatus::TooLarge:
            PrintError(err, result.outcome.message);
            return kExitDataError;
        case DecodeStatus::Unreadable:
            PrintError(err, result.outcome.message);
            return kExitNoInput;
    }
    return kExitDataError;
}

}  // namespace kestrova::cli
