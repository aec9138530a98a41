#include <ostream>

#include "Commands.h"

namespace kestrova::cli {

int RunReport(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        PrintError(err, "usage: kestrova-cli report FILE");
        return kExitUsage;
    }
    TelemetryStore store;
    DecodeResult result;
    if (const int code = DecodeFileOrReport(args[0], store, result, err); code != kExitOk) {
        return code;
    }
    out << result.report;
    return kExitOk;
}

}  // namespace kestrova::cli
