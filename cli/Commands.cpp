#include "Commands.h"

#include <ostream>

namespace kestrova::cli {

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = {
        {"report", "FILE", "write the analysed report of a data file", RunReport},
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
