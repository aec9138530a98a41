/*
 * Prints each named file's decoded report text through RunOnFiles. At least one file is required,
 * else the usage status.
 */
#include <ostream>

#include "cli/Commands.h"

namespace kestrova::cli {

int RunReport(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const Arguments& args = line.operands;
    if (args.empty()) {
        PrintError(err, "usage: kestrova-cli report FILE...");
        return kExitUsage;
    }
    return RunOnFiles(args, out, err, [&](const TelemetryStore&, const DecodeResult& result) {
        out << result.report;
    });
}

}  // namespace kestrova::cli
