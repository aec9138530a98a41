/*
 * Locates each violation's value in a report's text and writes the one-line summary of all
 * violations. ReportLinesOf splits the report into CR LF lines once. Then, for each violation, it
 * looks for that group's header and, within that group, for its channel's label.
 */
#include "limits/ReportMarks.h"

namespace kestrova::limits {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kGroupRule = "---------";

// Example: a CR LF b gives the lines a and b. A final CR LF adds no empty line, and a lone LF
// stays inside its line.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find(kLineEnd);
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + kLineEnd.size());
    }
    return lines;
}

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

}  // namespace

std::vector<int> ReportLinesOf(std::string_view report, const std::vector<Violation>& violations) {
    const std::vector<std::string_view> lines = linesOf(report);
    std::vector<int> found;
    found.reserve(violations.size());
    for (const Violation& violation : violations) {
        const std::string header = " Data " + std::to_string(violation.group);
        const std::string_view label = ChannelOfSlot(violation.slot).label;
        int line = -1;
        bool inGroup = false;
        // Each violation scans from the top. A rule ends the group unless it lies right under the
        // header. The first line that starts with the label wins, and with no header or no label
        // the answer stays -1.
        for (std::size_t i = 0; i < lines.size() && line < 0; ++i) {
            if (lines[i] == header) {
                inGroup = true;
            } else if (inGroup && startsWith(lines[i], kGroupRule) && i > 0 &&
                       lines[i - 1] != header) {
                break;  // the rule that opens the next group
            } else if (inGroup && startsWith(lines[i], label)) {
                line = static_cast<int>(i);
            }
        }
        found.push_back(line);
    }
    return found;
}

std::string ViolationsCaption(const std::vector<Violation>& violations) {
    if (violations.empty()) return {};
    const std::string count = violations.size() == 1
                                  ? std::string("1 value out of limits")
                                  : std::to_string(violations.size()) + " values out of limits";
    return count + " \u2014 " + ViolationWords(violations.front());
}

}  // namespace kestrova::limits
