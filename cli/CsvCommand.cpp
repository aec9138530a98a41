/*
 * Writes the csv command's output: one header row, then for each file that decodes one CSV row per
 * group, holding the file name, the group numbered from 1, every status item and every report
 * channel's value. Files go through DecodeEachFile in order, which reports and skips those that
 * fail, so the header is written even when no file decodes. Each file's rows are built into one
 * string and written to out at once.
 */
#include <ostream>

#include "cli/Commands.h"
#include "decoder/ChannelCatalogue.h"
#include "decoder/StatusWords.h"
#include "fileio/CsvField.h"

namespace kestrova::cli {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Strips only spaces at both ends, so "  3.5 " gives "3.5"; empty or all-space text gives an empty
// view.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string headerRow() {
    std::string row = "file,group";
    // The column order here must match the order appendGroupRow writes its fields: status items
    // first, then report channels.
    for (const std::string_view key : StatusItemKeys()) (row += ',') += key;
    for (const ReportChannel& channel : ReportChannels()) {
        (row += ',') += channel.csvColumn;
    }
    return row += kLineEnd;
}

void appendGroupRow(std::string& rows, std::string_view path, const TelemetryStore& store, int g) {
    AppendCsvField(rows, path);
    (rows += ',') += std::to_string(g + 1);
    for (const StatusItem& item : DecodeStatusItems(store, g)) {
        (rows += ',') += item.joinedValue();
    }
    for (const ReportChannel& channel : ReportChannels()) {
        rows += ',';
        // A group without a value of the channel (no sun seen) leaves the field empty.
        if (ChannelValue(store, channel, g)) rows += trimmed(ChannelValueText(store, channel, g));
    }
    rows += kLineEnd;
}

}  // namespace

int RunCsv(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const Arguments& args = line.operands;
    if (args.empty()) {
        PrintError(err, "usage: kestrova-cli csv FILE...");
        return kExitUsage;
    }
    out << headerRow();
    std::string rows;
    return DecodeEachFile(
        args, err, [&](const std::string& path, const TelemetryStore& store, const DecodeResult&) {
            // The buffer is shared across files, so it is cleared here or the previous file's rows
            // would be written again.
            rows.clear();
            for (int g = 0; g < store.groupCount(); ++g) {
                appendGroupRow(rows, path, store, g);
            }
            out << rows;
        });
}

}  // namespace kestrova::cli
