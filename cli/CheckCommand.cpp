/*
 * Checks data files for rows that look mistyped. Each file is loaded, passed to CheckDataFile, and
 * each finding is printed as path:line:column, followed by a one-line summary. RunCheck checks
 * every file even after one fails and returns the largest exit code among them.
 */
#include <algorithm>
#include <ostream>
#include <string>

#include "cli/Commands.h"
#include "decoder/DataFileCheck.h"
#include "decoder/DataFileReader.h"

namespace kestrova::cli {

namespace {

// Adds "s" unless count is 1: counted(0, "note") gives "0 notes", and counted(1, "error") gives "1
// error".
std::string counted(int count, const char* thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// "pass.txt: 20 groups, 2 warnings, 1 note" or "pass.txt: "Data Error", 1 error".
std::string summary(const std::string& path, const FileCheck& check) {
    std::string line =
        path + ": " + (check.decodes() ? counted(check.groups, "group") : "\"Data Error\"");
    const int errors = check.count(FindingSeverity::Error);
    const int warnings = check.count(FindingSeverity::Warning);
    const int notes = check.count(FindingSeverity::Note);
    if (errors > 0) line += ", " + counted(errors, "error");
    // The warning count is shown even at zero when there are no errors, so a clean file still
    // reads "pass.txt: 20 groups, 0 warnings".
    if (warnings > 0 || errors == 0) line += ", " + counted(warnings, "warning");
    if (notes > 0) line += ", " + counted(notes, "note");
    return line;
}

// Checks one file and prints its findings and summary; returns its exit code.
int checkFile(const std::string& path, bool strict, std::ostream& out, std::ostream& err) {
    const LoadedFile file = path == kStandardInputName ? LoadStandardInput() : LoadDataFile(path);
    if (!file.outcome.ok()) {
        PrintError(err, file.outcome.message);
        // A file that cannot be read gives kExitNoInput; any other load failure gives
        // kExitDataError. No findings or summary are printed for it.
        return file.outcome.status == DecodeStatus::Unreadable ? kExitNoInput : kExitDataError;
    }
    const FileCheck check = CheckDataFile(file.bytes);
    for (const Finding& finding : check.findings) {
        out << path << ':' << finding.line << ':' << finding.column << ": "
            << SeverityName(finding.severity) << ": " << finding.message << '\n';
    }
    out << summary(path, check) << '\n';
    // Without --strict, warnings never fail a file; only a file that does not decode does.
    const bool failed = !check.decodes() || (strict && check.count(FindingSeverity::Warning) > 0);
    return failed ? kExitDataError : kExitOk;
}

}  // namespace

int RunCheck(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const bool strict = line.has("--strict");
    const std::vector<std::string>& paths = line.operands;
    if (paths.empty()) {
        PrintError(err, "usage: kestrova-cli check [--strict] FILE...");
        return kExitUsage;
    }
    int worst = kExitOk;
    for (const std::string& path : paths) {
        // std::max keeps the largest code seen so far, and the loop goes on after a failing file.
        worst = std::max(worst, checkFile(path, strict, out, err));
    }
    return worst;
}

}  // namespace kestrova::cli
