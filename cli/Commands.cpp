#include "cli/Commands.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "decoder/DataFileReader.h"

namespace kestrova::cli {

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = {
        {"report", "FILE...", "write the analysed report of data files", RunReport},
        {"bars", "FILE... CHANNEL", "write the bar graph text of a channel, or of all", RunBars},
        {"csv", "FILE...", "write every group of data files as CSV", RunCsv},
        {"check", "[--strict] FILE...", "list the rows of data files that look mistyped",
         RunCheck},
        {"archive", "add FILE... | list | remove ID | backup DEST | check",
         "keep passes in the archive, list, remove, copy or check them", RunArchive},
        {"history", "CHANNEL [--from DATE] [--to DATE] OUT",
         "write a channel's values across archived passes", RunHistory},
#ifdef KESTROVA_CLI_LINE
        {"line", "FILE CHANNEL OUT", "save the line graph of a channel as a picture", nullptr},
#endif
    };
    return commands;
}

void PrintError(std::ostream& err, std::string_view message) {
    err << "kestrova-cli: " << message << '\n';
}

int DecodeFileOrReport(const std::string& path, TelemetryStore& store, DecodeResult& result,
                       std::ostream& err, FileNaming naming) {
    if (path == kStandardInputName) {
        LoadedFile input = LoadStandardInput();
        result = input.outcome.ok() ? DecodeTelemetryBytes(input.bytes, store)
                                    : DecodeResult{{}, {}, std::move(input.outcome)};
    } else {
        result = DecodeTelemetry(path, store);
    }
    switch (result.outcome.status) {
        case DecodeStatus::Ok:
            return kExitOk;
        case DecodeStatus::DataError: {
            const std::string where = naming == FileNaming::Named ? "\"" + path + "\": " : "";
            PrintError(err, where + result.outcome.message + ": " + result.outcome.detail);
            return kExitDataError;
        }
        case DecodeStatus::TooLarge:
            PrintError(err, result.outcome.message);
            return kExitDataError;
        case DecodeStatus::Unreadable:
            PrintError(err, result.outcome.message);
            return kExitNoInput;
    }
    return kExitDataError;
}

int DecodeEachFile(const std::vector<std::string>& paths, std::ostream& err,
                   const DecodedFile& onDecoded) {
    int worst = kExitOk;
    TelemetryStore store;
    DecodeResult result;
    for (const std::string& path : paths) {
        const int code = DecodeFileOrReport(path, store, result, err, FileNaming::Named);
        if (code == kExitOk) {
            onDecoded(path, store, result);
        } else {
            worst = std::max(worst, code);
        }
    }
    return worst;
}

int RunOnFiles(
    const std::vector<std::string>& paths, std::ostream& out, std::ostream& err,
    const std::function<void(const TelemetryStore& store, const DecodeResult& result)>& writeText) {
    if (paths.size() == 1) {
        TelemetryStore store;
        DecodeResult result;
        const int code = DecodeFileOrReport(paths.front(), store, result, err);
        if (code == kExitOk) writeText(store, result);
        return code;
    }
    return DecodeEachFile(
        paths, err,
        [&](const std::string& path, const TelemetryStore& store, const DecodeResult& result) {
            out << "==> " << path << " <==\r\n";
            writeText(store, result);
        });
}

}  // namespace kestrova::cli
