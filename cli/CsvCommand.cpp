#include <cctype>
#include <ostream>

#include "AnalogChannels.h"
#include "Commands.h"
#include "StatusWords.h"

namespace kestrova::cli {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// RFC 4180: a field holding a comma, a quote or a line break is quoted, its quotes doubled.
void appendField(std::string& row, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        row += text;
        return;
    }
    row += '"';
    for (const char c : text) {
        if (c == '"') row += '"';
        row += c;
    }
    row += '"';
}

// "Solar Current" and " [mA]" give "solar_current_mA": the name's words in lower case
// joined by "_", a sign before a digit spelt out ("-5V" gives "minus5v", while the
// hyphen of "GAS-X" only joins), then the unit as the report shows it.
std::string columnName(std::string_view name, std::string_view unit) {
    std::string column;
    bool pendingJoin = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool signOfNumber = (c == '+' || c == '-') && i + 1 < name.size() &&
                                  std::isdigit(static_cast<unsigned char>(name[i + 1]));
        if (!signOfNumber && !std::isalnum(static_cast<unsigned char>(c))) {
            pendingJoin = !column.empty();
            continue;
        }
        if (pendingJoin) column += '_';
        pendingJoin = false;
        if (signOfNumber) {
            column += c == '+' ? "plus" : "minus";
        } else {
            column += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    const std::size_t open = unit.find('[');
    const std::size_t close = unit.find(']');
    return column + "_" + std::string(unit.substr(open + 1, close - open - 1));
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string headerRow() {
    std::string row = "file,group";
    for (const std::string_view key : StatusItemKeys()) (row += ',') += key;
    for (const ReportChannel& channel : ReportChannels()) {
        (row += ',') += columnName(channel.name, channel.unit);
    }
    return row += kLineEnd;
}

void appendGroupRow(std::string& rows, std::string_view path, const TelemetryStore& store, int g) {
    appendField(rows, path);
    (rows += ',') += std::to_string(g + 1);
    for (const StatusItem& item : DecodeStatusItems(store, g)) {
        (rows += ',') += item.value;
        if (!item.alsoValue.empty()) (rows += '+') += item.alsoValue;
    }
    const auto group = static_cast<std::size_t>(g);
    for (const ReportChannel& channel : ReportChannels()) {
        rows += ',';
        switch (channel.source) {
            case ChannelSource::SpinData:
                rows += trimmed(store.SpinData[group].view());
                break;
            case ChannelSource::SunData: {
                // An angle stands right-aligned; a left-aligned text is the sensor's bit
                // pattern when it saw no sun, which is no angle at all.
                const std::string_view sun = store.SunData[group].view();
                if (sun.front() == ' ') rows += trimmed(sun);
                break;
            }
            case ChannelSource::TlmValue:
                rows +=
                    trimmed(store.TlmValue(channel.column, GroupRow(g, channel.rowInGroup)).view());
                break;
        }
    }
    rows += kLineEnd;
}

}  // namespace

int RunCsv(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        PrintError(err, "usage: kestrova-cli csv FILE...");
        return kExitUsage;
    }
    out << headerRow();
    std::string rows;
    return DecodeEachFile(
        args, err, [&](const std::string& path, const TelemetryStore& store, const DecodeResult&) {
            rows.clear();
            for (int g = 0; g < store.groupCount(); ++g) {
                appendGroupRow(rows, path, store, g);
            }
            out << rows;
        });
}

}  // namespace kestrova::cli
