/*
 * Checks a telemetry data file as the decoder reads it and reports findings with 1-based line and
 * column. CheckDataFile runs ReadFrames with a callback that sees the store right after hex
 * conversion, together with the raw text whose lines end in CR LF; there it flags empty rows,
 * typing slips, rows beyond kRows, a short last group and a group repeating the one before, and
 * records each group's first-frame parity. Afterwards it notes exchanged groups, explains a file
 * read as one line and, when the frame test failed, why, then sorts all findings by position.
 */
#include "decoder/DataFileCheck.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "decoder/DataFileReader.h"
#include "decoder/TlmStore.h"

namespace kestrova {

namespace {

// "9C 03 63 08 01 5B 00 01 00 00": ten bytes of two digits and nine single spaces.
constexpr std::size_t kRowChars = 3 * kColumns - 1;

// Characters that are not hexadecimal digits but are easily typed for one.
constexpr struct {
    // A character that is not a hexadecimal digit; meant is the digit the message suggests in its
    // place.
    char typed;
    char meant;
} kLookAlikes[] = {
    {'O', '0'}, {'o', '0'}, {'Q', '0'}, {'l', '1'}, {'I', '1'}, {'i', '1'}, {'|', '1'},
    {'S', '5'}, {'s', '5'}, {'Z', '2'}, {'z', '2'}, {'G', '6'}, {'g', '9'},
};

// Line ends of other systems, which the reader does not take for line ends. Where two
// start at the same place the first in the table is named.
constexpr struct {
    // Searched for in a file read as one line; name is how the message calls it.
    std::string_view bytes;
    std::string_view name;
} kForeignLineEnds[] = {
    {"\xE2\x80\xA8", "the Unicode line separator U+2028"},
    {"\xE2\x80\xA9", "the Unicode paragraph separator U+2029"},
    {"\xC2\x85", "the Unicode next-line character U+0085"},
    {"\x85", "the next-line character (byte 85)"},
    {"\v", "vertical tabs"},
    {"\f", "form feeds"},
    {"\\r\\n", "the written-out characters \\r\\n"},
    {"\\n", "the written-out characters \\n"},
};

struct Slip {
    // Slip columns start at 0; the add helper in CheckDataFile turns them into 1-based columns.
    std::size_t column;  // from 0
    std::string message;
};

// ASCII digits and both cases of A to F only.
bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Only the low eight bits matter: hexByte(0x5B) gives "5B".
std::string hexByte(unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A character as a message names it.
std::string describe(char c) {
    if (c == ' ') return "a space";
    if (c == '\t') return "a tab";
    const auto code = static_cast<unsigned char>(c);
    // A control byte or one from 0x7F up is named by its code, e.g. "the byte 1B", since printing
    // it would show nothing readable.
    if (code < 0x20 || code >= 0x7F) return "the byte " + hexByte(code);
    return quoted(std::string(1, c));
}

// counted(1, "byte") gives "1 byte", counted(3, "digit") gives "3 digits", and counted(0, "byte")
// gives "0 bytes".
std::string counted(std::size_t count, std::string_view thing) {
    return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

// "line 7" or "lines 7 to 12", for rows counted from 0.
std::string lineSpan(int firstRow, int lastRow) {
    if (firstRow == lastRow) return "line " + std::to_string(firstRow + 1);
    return "lines " + std::to_string(firstRow + 1) + " to " + std::to_string(lastRow + 1);
}

std::string groupName(int g) {
    // g is 0-based and written 1-based; the span covers kRowsPerGroup rows from the group's first
    // row.
    const int first = GroupRow(g, 0);
    return "group " + std::to_string(g + 1) + " (" + lineSpan(first, first + kRowsPerGroup - 1) +
           ")";
}

std::string notHexDigit(char c) {
    std::string message = describe(c) + " is not a hexadecimal digit";
    // The first table entry with the typed character gives the hint; no character appears twice in
    // the table.
    for (const auto& look : kLookAlikes) {
        if (look.typed == c)
            return message + " (" + quoted(std::string(1, look.meant)) + " meant?)";
    }
    return message;
}

// Ten two-digit bytes separated by single spaces, as nearly every row is: the rows of a
// long import are passed in one look at each character.
bool isTypedAsMeant(std::string_view line) {
    // A row of exactly kRowChars characters can only be ten two-digit bytes if the digit and space
    // positions below also hold.
    if (line.size() != kRowChars) return false;
    for (int byte = 0; byte < kColumns; ++byte) {
        const auto at = static_cast<std::size_t>(3 * byte);
        if (!isHexDigit(line[at]) || !isHexDigit(line[at + 1])) return false;
        // No space is tested after the tenth byte; the length check already ends the row there.
        if (byte + 1 < kColumns && line[at + 2] != ' ') return false;
    }
    return true;
}

// The first thing in a non-empty row that a user did not mean to type, or nothing for a
// row of ten two-digit hexadecimal bytes separated by single spaces.
std::optional<Slip> findRowSlip(std::string_view line) {
    // Non-ASCII, tab and control characters are reported first, so the space-splitting below sees
    // only printable ASCII and spaces.
    if (isTypedAsMeant(line)) return std::nullopt;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto code = static_cast<unsigned char>(line[i]);
        if (code >= 0x80)
            return Slip{i, "a character that is not ASCII (" + describe(line[i]) + ")"};
        if (line[i] == '\t') return Slip{i, "a tab where a single space belongs"};
        if (code < 0x20 || code == 0x7F) {
            return Slip{i, "a control character (" + describe(line[i]) + ")"};
        }
    }
    // front() and back() are safe because the caller passes only non-empty rows.
    if (line.front() == ' ') return Slip{0, "a space at the start of the row"};
    if (line.back() == ' ') return Slip{line.size() - 1, "a space at the end of the row"};
    if (const std::size_t two = line.find("  "); two != std::string_view::npos) {
        // The column points at the second of the two spaces.
        return Slip{two + 1, "two spaces between bytes"};
    }

    std::size_t bytes = 0;
    // Each pass reads one space-separated byte; bytes counts it in the loop step, after the pass.
    for (std::size_t start = 0; start < line.size(); ++bytes) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        // Reached when an eleventh byte starts: a row of eleven bytes has ten spaces, so total is
        // 11.
        if (bytes == kColumns) {
            // Spaces are single here and at neither end, so they count the bytes.
            const auto total =
                static_cast<std::size_t>(std::count(line.begin(), line.end(), ' ')) + 1;
            return Slip{start, counted(total, "byte") + " where a row has 10: a byte typed twice?"};
        }
        for (std::size_t i = start; i < end; ++i) {
            if (!isHexDigit(line[i])) return Slip{i, notHexDigit(line[i])};
        }
        // At least one digit, as the spaces are single and at neither end; "9C3" has 3 digits and
        // gets "a digit typed twice?", four or more get "a space left out?".
        const std::size_t digits = end - start;
        if (digits != 2) {
            return Slip{start, "byte " + std::to_string(bytes + 1) + " has " +
                                   counted(digits, "digit") + " where a byte has 2" +
                                   (digits == 1   ? ": a digit left out?"
                                    : digits == 3 ? ": a digit typed twice?"
                                                  : ": a space left out?")};
        }
        start = end + 1;
    }
    // The column is just past the row's last character, where the missing byte would follow.
    if (bytes < kColumns) {
        return Slip{line.size(), counted(bytes, "byte") + " where a row has 10: a byte left out?"};
    }
    return std::nullopt;
}

// What the decoder reads from row, once ConvertHexCells has run over store.
std::string decodedRow(const TelemetryStore& store, int row, int convertedRows) {
    // convertedRows counts the rows before the first empty one; later rows keep no reliable
    // converted bytes.
    if (row >= convertedRows) {
        return "; an empty row above it ends the conversion, so the decoder reads this row's "
               "bytes wrongly";
    }
    std::string bytes = "; the decoder reads";
    for (int column = 0; column < kColumns; ++column) {
        unsigned value = 0;
        // A converted cell holds the byte in decimal digits, so "156" builds 156 and is written
        // back as "9C".
        for (char digit : store.TlmData(column, row).view()) {
            value = value * 10 + static_cast<unsigned>(digit - '0');
        }
        bytes += " " + hexByte(value);
    }
    return bytes;
}

// The whole file read as one line: the line ends the file was written with, if known.
Finding oneLineFile(std::string_view line, FindingSeverity severity) {
    std::size_t at = std::string_view::npos;
    std::string_view name;
    for (const auto& end : kForeignLineEnds) {
        const std::size_t pos = line.find(end.bytes);
        // The strict comparison keeps the earlier table entry when two matches start at the same
        // place.
        if (pos < at) {
            at = pos;
            name = end.name;
        }
    }
    const std::string whole = "the whole file is one line of " + counted(line.size(), "character");
    if (at == std::string_view::npos) {
        // With no foreign line end found, the column is just past where the first row's line end
        // belongs.
        return {severity, 1, static_cast<int>(kRowChars) + 1,
                whole + ": its rows have no line ends; a row ends in CR LF, CR or LF"};
    }
    return {severity, 1, static_cast<int>(at) + 1,
            whole + ": its rows end in " + std::string(name) +
                ", which the decoder does not take for line ends; save it with CR LF, CR or "
                "LF line ends"};
}

// The first two characters of a row as typed, quoted, or "nothing" for a missing row.
std::string typedFirstByte(const std::vector<std::string_view>& lines, int row) {
    // A row the file does not reach reads as "nothing" rather than indexing past the lines.
    if (static_cast<std::size_t>(row) >= lines.size()) return "nothing";
    return quoted(lines[static_cast<std::size_t>(row)].substr(0, 2));
}

// Why the decoder says "Data Error", where, and what to look at first: the first warning
// up to the end of the failing group, if any.
Finding explainDataError(const FrameCheck& frames, const std::vector<std::string_view>& lines,
                         const std::array<long long, kMaxGroups>& firstFrameParity,
                         const std::vector<Finding>& warnings) {
    switch (frames.fault) {
        case FrameFault::FirstLinesLayout: {
            const std::string_view line = lines.empty() ? std::string_view() : lines.front();
            // When column 3 holds a space, the first byte was followed correctly and the fault is
            // after the second byte (column 6); otherwise it is at column 3: "9C03 63 ..." reports
            // "0" at column 3.
            const std::size_t at = line.size() > 2 && line[2] == ' ' ? 5 : 2;
            const std::string found = at < line.size() ? describe(line[at]) : "the end of the row";
            return {FindingSeverity::Error, 1, static_cast<int>(at) + 1,
                    "line 1 needs a single space after each of its first two bytes (\"9C 03 "
                    "...\") and has " +
                        found + " at column " + std::to_string(at + 1) +
                        ": the decoder tests this before every group"};
        }
        case FrameFault::NoFirstByteOnLine1:
            return {FindingSeverity::Error, 1, 1,
                    "line 1 is empty: the decoder takes the first byte of the first frame "
                    "from it"};
        case FrameFault::NoFirstByteOnLine4: {
            if (lines.size() >= 4) {
                return {FindingSeverity::Error, 4, 1,
                        "line 4 is empty: the decoder takes the first byte of the second frame "
                        "from it"};
            }
            const int last = static_cast<int>(std::max<std::size_t>(lines.size(), 1));
            const int column = lines.empty() ? 1 : static_cast<int>(lines.back().size()) + 1;
            return {FindingSeverity::Error, last, column,
                    "the file has only " + counted(lines.size(), "row") +
                        ": the decoder needs a fourth, whose first byte starts the second frame"};
        }
        case FrameFault::FramesOfOneParity:
        case FrameFault::None:
            break;
    }
    // A negative group is read as group 0.
    const int g = std::max(frames.group, 0);
    const int first = GroupRow(g, 0);
    // The group's fourth row, where its second frame starts.
    const int second = GroupRow(g, 3);
    std::string message =
        groupName(g) + " will not decode: its frames at lines " + std::to_string(first + 1) +
        " and " + std::to_string(second + 1) + " both start with an " +
        (firstFrameParity[static_cast<std::size_t>(g)] == 0 ? "even" : "odd") + " byte (" +
        typedFirstByte(lines, first) + " and " + typedFirstByte(lines, second) +
        "), where one must be even and the other odd. A row left out or doubled up to line " +
        std::to_string(second + 1) + " does this";
    // The findings are still in the order added, row warnings in row order; only a Warning on or
    // before the group's sixth row (as a 1-based line) counts.
    const auto firstSuspect = std::find_if(warnings.begin(), warnings.end(), [&](const Finding& f) {
        return f.severity == FindingSeverity::Warning && f.line <= GroupRow(g, 5) + 1;
    });
    message += firstSuspect != warnings.end()
                   ? "; look first at line " + std::to_string(firstSuspect->line)
                   : "; look at " + lineSpan(first, second);
    // A second frame that the file does not reach is missing after its last line.
    if (static_cast<std::size_t>(second) >= lines.size()) {
        // The finding is placed just past the last character of the last line, where the missing
        // rows would follow.
        return {FindingSeverity::Error, static_cast<int>(lines.size()),
                static_cast<int>(lines.back().size()) + 1, std::move(message)};
    }
    return {FindingSeverity::Error, second + 1, 1, std::move(message)};
}

// The rows of the raw text, which ends every line the reader read in CR LF.
std::vector<std::string_view> rawLines(std::string_view rawText) {
    std::vector<std::string_view> lines;
    // Relies on every line, the last one too, ending in CR LF, as the reader writes rawText.
    for (std::size_t pos = 0; pos < rawText.size();) {
        const std::size_t end = rawText.find("\r\n", pos);
        lines.push_back(rawText.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

}  // namespace

int FileCheck::count(FindingSeverity severity) const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(), [&](const Finding& f) {
        return f.severity == severity;
    }));
}

std::string_view SeverityName(FindingSeverity severity) {
    switch (severity) {
        case FindingSeverity::Error:
            return "error";
        case FindingSeverity::Warning:
            return "warning";
        case FindingSeverity::Note:
            return "note";
    }
    // Reached only for a value outside the enumerators, which the switch does not cover.
    return "note";
}

FileCheck CheckDataFile(std::string_view fileBytes) {
    FileCheck result;
    std::vector<Finding>& findings = result.findings;
    // Takes 0-based rows and columns and stores 1-based lines and columns.
    const auto add = [&findings](FindingSeverity severity, std::size_t row, std::size_t column,
                                 std::string message) {
        findings.push_back({severity, static_cast<int>(row) + 1, static_cast<int>(column) + 1,
                            std::move(message)});
    };

    // The rows are looked at as the decoder converted them, before the frame test
    // exchanges frames or clears the store; the first bytes it will read are taken too.
    std::array<long long, kMaxGroups> firstFrameParity{};
    bool oneLine = false;
    // Filled by ReadFrames; after it returns, frames may be exchanged or the store cleared, which
    // is why the callback does the row checks.
    TelemetryStore store;
    const FramesRead read = ReadFrames(
        fileBytes, store, [&](const TelemetryStore& converted, const std::string& rawText) {
            const std::vector<std::string_view> lines = rawLines(rawText);

            // Empty lines at the end of a file are no rows anyone typed.
            std::size_t dataLines = lines.size();
            while (dataLines > 0 && lines[dataLines - 1].empty()) --dataLines;
            // Capped at kRows, as later rows are never decoded.
            const int rowsRead = static_cast<int>(std::min<std::size_t>(dataLines, kRows));
            int convertedRows = 0;
            // The second byte's cell is empty from the first row the conversion did not reach.
            while (convertedRows < kRows && !converted.TlmData(1, convertedRows).empty())
                ++convertedRows;
            // A single line longer than one row is the whole file without line ends; the row
            // checks are skipped, as they would only repeat that.
            oneLine = lines.size() == 1 && lines.front().size() > kRowChars;

            for (int row = 0; row < rowsRead && !oneLine; ++row) {
                const std::string_view line = lines[static_cast<std::size_t>(row)];
                if (line.empty()) {
                    add(FindingSeverity::Warning, row, 0,
                        "an empty row: the decoder stops converting bytes here, so the rows after "
                        "it "
                        "read wrong values");
                } else if (std::optional<Slip> slip = findRowSlip(line)) {
                    add(FindingSeverity::Warning, row, slip->column,
                        slip->message + decodedRow(converted, row, convertedRows));
                }
            }
            if (dataLines > kRows) {
                // The finding sits on the first extra row (0-based kRows).
                add(FindingSeverity::Warning, kRows, 0,
                    counted(dataLines - kRows, "row") +
                        " after the 120th: a file holds at most 20 groups, so these are shown but "
                        "not "
                        "decoded");
            }
            // With 17 rows, 17 / 6 gives 2 full groups and the short third group starts at
            // GroupRow(2, 0).
            if (rowsRead % kRowsPerGroup != 0 && !oneLine) {
                const int first = GroupRow(rowsRead / kRowsPerGroup, 0);
                add(FindingSeverity::Warning, static_cast<std::size_t>(first), 0,
                    "the last group (" + lineSpan(first, rowsRead - 1) + ") has " +
                        counted(static_cast<std::size_t>(rowsRead - first), "row") +
                        " where a group has 6: a row left out, or the pass cut short? The decoder "
                        "reads the missing rows as zeros");
            }
            // Only groups whose six rows all lie among the rows read are compared, each with the
            // six rows before it.
            for (int g = 1; GroupRow(g, kRowsPerGroup) <= rowsRead; ++g) {
                const auto group = lines.begin() + GroupRow(g, 0);
                if (std::equal(group, group + kRowsPerGroup, group - kRowsPerGroup)) {
                    add(FindingSeverity::Warning, static_cast<std::size_t>(GroupRow(g, 0)), 0,
                        groupName(g) + " repeats " + groupName(g - 1) + " exactly: pasted twice?");
                }
            }

            // Every group is recorded, even ones past the file's end, so explainDataError can
            // index any group the frame test names.
            for (int g = 0; g < kMaxGroups; ++g) {
                firstFrameParity[static_cast<std::size_t>(g)] =
                    FrameParity(converted.TlmData(0, GroupRow(g, 0)));
            }
        });
    const FrameCheck& frames = read.frames;
    const std::vector<std::string_view> lines = rawLines(read.rawText);
    // A file whose frame test failed decodes no groups.
    result.groups = frames.good ? store.groupCount() : 0;
    for (int g = 0; g < kMaxGroups; ++g) {
        // Bit g of exchangedGroups marks group g.
        if ((frames.exchangedGroups >> g & 1U) == 0) continue;
        add(FindingSeverity::Note, static_cast<std::size_t>(GroupRow(g, 0)), 0,
            groupName(g) + " begins with the frame whose first byte is odd (" +
                typedFirstByte(lines, GroupRow(g, 0)) + "): the decoder exchanges its frames");
    }
    if (oneLine) {
        // The file still decoded when the frame test passed, so the one-line finding is then only
        // a warning.
        findings.push_back(oneLineFile(
            lines.front(), frames.good ? FindingSeverity::Warning : FindingSeverity::Error));
    }
    if (!frames.good) {
        // Gets the findings so far, so the explanation can point at the first row warning inside
        // the failing group.
        findings.push_back(explainDataError(frames, lines, firstFrameParity, findings));
    }

    // stable_sort keeps findings at the same line and column in the order they were added.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return result;
}

}  // namespace kestrova
