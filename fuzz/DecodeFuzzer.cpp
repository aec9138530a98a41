// Feeds arbitrary bytes as a data file through the whole decode, the report, every bar
// graph text and the line graph, read from memory and from a file, through the check of
// mistyped rows, and through the command line's report, bars, csv and check commands and
// its checked standard output, and checks what must hold for any input.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "PlainRawText.h"
#include "cli/Commands.h"
#include "cli/StandardOutput.h"
#include "decoder/ChannelCatalogue.h"
#include "decoder/DataFileCheck.h"
#include "decoder/TlmDcdB.h"
#include "fileio/FileWriter.h"
#include "graphs/BarGraph.h"
#include "graphs/DrawingSurface.h"
#include "graphs/Oresen.h"
#include "graphs/TlmGphA.h"

namespace {

using namespace kestrova;

// Aborting turns a broken invariant into a crash that the fuzzing run reports together with the
// input that caused it, and the message printed first names which rule failed.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

// A surface that draws nothing and insists that every coordinate is a number.
class FiniteSurface : public DrawingSurface {
public:
    // A scale is refused when any bound is NaN or infinite, and also when its left equals its
    // right or its top equals its bottom, leaving no width or height to draw in.
    void setScale(double left, double top, double right, double bottom) override {
        requireFinite({left, top, right, bottom});
        check(left != right && top != bottom, "the line graph scale is empty");
    }
    void clear() override {}
    void setTextPosition(double x, double y) override { requireFinite({x, y}); }
    void printText(std::string_view) override {}
    void drawLine(double x1, double y1, double x2, double y2) override {
        requireFinite({x1, y1, x2, y2});
    }
    void drawCircle(double x, double y, double radius) override { requireFinite({x, y, radius}); }
    void setPenWidth(int) override {}
    void setForeground(Rgb) override {}
    void setFontSize(double points) override { requireFinite({points}); }
    void setFontBold(bool) override {}

private:
    // std::isfinite rejects NaN as well as both infinities, so one bad coordinate anywhere in a
    // call aborts the run.
    static void requireFinite(std::initializer_list<double> values) {
        for (double v : values) check(std::isfinite(v), "a line graph coordinate is not finite");
    }
};

// Counts matches that do not overlap, since the search resumes after each match: "aaaa" holds two
// "aa", and "\r\n\r\n" holds two "\r\n".
int countOccurrences(std::string_view text, std::string_view piece) {
    int count = 0;
    for (std::size_t pos = 0; (pos = text.find(piece, pos)) != std::string_view::npos;
         pos += piece.size()) {
        ++count;
    }
    return count;
}

// Every line ends in CR LF, and CR and LF stand nowhere else.
bool endsEveryLineInCrLf(std::string_view text) {
    // Each CR must be followed by an LF, and each LF must follow a CR. In "a\r\nb\n" the last LF
    // has no CR before it, so the text fails.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    }
    // A text that is not empty must end in CR LF, so a last line without an ending fails; an empty
    // text has no lines and passes.
    return text.empty() || (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
}

void checkReport(const DecodeResult& result, const TelemetryStore& store) {
    const int groups = store.groupCount();
    check(endsEveryLineInCrLf(result.report), "a report line does not end in CR LF");
    // Each group's block opens with a dashed line followed by " Data ", so the number of these
    // openings must equal the number of groups held in the store.
    check(countOccurrences(result.report, "---------\r\n Data ") == groups,
          "the report does not hold one block per loaded group");
    for (int g = 0; g < groups; ++g) {
        // Groups are numbered from 1 in the report, so group index 0 gives the header " Data 1".
        const std::string header =
            "---------\r\n Data " + std::to_string(g + 1) + "\r\n---------\r\n";
        check(result.report.find(header) != std::string::npos, "a group header is missing");
    }
    // A report holding groups ends in an empty line, so its last four bytes are CR LF CR LF.
    check(groups == 0 || result.report.substr(result.report.size() - 4) == "\r\n\r\n",
          "the last group is not complete");
    check(groups == 0 || store.LastGroup == groups - 1, "LastGroup is not the last group");
    // Once any group is loaded, each slot's maximum must be a value text of exactly the report's
    // width.
    for (int slot = 0; slot < kMaxSlots && groups > 0; ++slot) {
        check(store.MaxData[static_cast<std::size_t>(slot)].size() == kValueTextWidth,
              "a maximum is not a value text");
    }
}

void checkBarGraphs(const TelemetryStore& store) {
    const int groups = store.groupCount();
    for (const BarChannel& channel : BarChannels) {
        const std::string text = BuildChannelBarText(store, channel);
        check(endsEveryLineInCrLf(text), "a bar graph line does not end in CR LF");
        // Each channel's text has one line per group plus two more lines: with 3 groups it holds 5
        // CR LF.
        check(countOccurrences(text, "\r\n") == groups + 2,
              "a bar graph does not have one line per group");
    }
    const std::string all = BuildAllBarText(store);
    check(endsEveryLineInCrLf(all), "an all-channel bar graph line does not end in CR LF");
    // The combined text holds one CR LF fewer than all the channel texts together: with N channels
    // and 3 groups that is 5N - 1.
    check(countOccurrences(all, "\r\n") == static_cast<int>(BarChannels.size()) * (groups + 2) - 1,
          "the all-channel bar graph does not have one line per group and channel");
}

void checkLineGraphs(const TelemetryStore& store) {
    // The axes are drawn again before each channel's trace, and the surface aborts on the first
    // coordinate that is not finite.
    FiniteSurface surface;
    for (const OresenChannel& channel : OresenChannels) {
        DrawOresenAxes(surface, store);
        DrawOresenTrace(surface, store, channel);
    }
}

// The check agrees with the decode: a file it calls clean (no error) decodes without
// "Data Error", a file it gives an error does not decode, and it counts the groups the
// report holds. Every finding has a place in the file and a message.
void checkRowCheck(std::string_view bytes, const DecodeResult& result,
                   const TelemetryStore& store) {
    const FileCheck fileCheck = CheckDataFile(bytes);
    // The check and the decode must agree on whether the file decodes, and on the group count,
    // which is zero when the decode fails.
    check(fileCheck.decodes() == result.outcome.ok(), "the check and the decode disagree");
    check(fileCheck.groups == (result.outcome.ok() ? store.groupCount() : 0),
          "the check counts other groups than the decode");
    const int lines = countOccurrences(
        result.outcome.ok() ? result.rawText : testing::PlainRawText(bytes), "\r\n");
    for (const Finding& finding : fileCheck.findings) {
        check(finding.line >= 1 && finding.line <= std::max(lines, 1),
              "a finding names a line the file does not have");
        check(finding.column >= 1, "a finding names no column");
        check(!finding.message.empty(), "a finding says nothing");
    }
}

// A file in memory with a path, so that the bytes can be read the way a data file is.
class MemoryFile {
public:
    // memfd_create makes an anonymous file in memory. Its /proc/self/fd path lets DecodeTelemetry
    // and the commands open it by name, the way they open a data file on disk.
    MemoryFile() : fd_(::memfd_create("kestrova-fuzz", 0)) {
        check(fd_ >= 0, "no memory file");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    void replace(std::string_view bytes) {
        // The file is truncated and the offset rewound, so bytes left over from a longer earlier
        // input cannot trail the new ones.
        check(::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0, "cannot empty");
        check(kestrova::WriteAll(fd_, bytes), "cannot write the memory file");
    }
    std::string read() const {
        std::string bytes;
        char buffer[4096];
        for (off_t at = 0;;) {
            // pread reads at an explicit offset and leaves the descriptor's own offset, which
            // writes use, unchanged. The loop ends at end of file (0) or on an error (<0) and
            // returns what it has read so far.
            const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
            if (n <= 0) return bytes;
            bytes.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

// The same decode from a file as from memory.
void checkDecodeFromFile(const MemoryFile& file, const DecodeResult& fromMemory) {
    // A store of its own keeps this decode apart from the shared static store that the rest of the
    // run checks.
    TelemetryStore store;
    const DecodeResult fromFile = DecodeTelemetry(file.path(), store);
    check(fromFile.outcome.status == fromMemory.outcome.status,
          "the file decodes otherwise than its bytes");
    check(fromFile.rawText == fromMemory.rawText && fromFile.report == fromMemory.report,
          "the file's texts differ from its bytes'");
}

// RFC 4180 fields of CR LF ended rows; false when the text is not such CSV.
bool readCsv(std::string_view text, std::vector<std::vector<std::string>>& rows) {
    // A row starts as one empty field. A quote opens a quoted field only as the field's first
    // character, and a doubled quote inside it gives one quote: "\"a\"\"b\",c\r\n" reads as the
    // row {a"b, c}.
    std::vector<std::string> row(1);
    for (std::size_t i = 0; i < text.size();) {
        std::string& field = row.back();
        if (text[i] == '"' && field.empty()) {
            for (++i;; ++i) {
                if (i >= text.size()) return false;
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field += text[i];
                }
            }
            // After a closing quote only a comma, a CR or the end of the text may follow; whether
            // a CR starts a proper CR LF is checked on the next pass.
            if (i < text.size() && text[i] != ',' && text[i] != '\r') return false;
        } else if (text[i] == ',') {
            row.emplace_back();
            ++i;
        } else if (text.substr(i, 2) == "\r\n") {
            rows.push_back(row);
            row.assign(1, std::string());
            i += 2;
        } else if (text[i] == '\r' || text[i] == '\n') {
            // A bare CR or LF outside quotes cannot end a CSV row here.
            return false;
        } else {
            field += text[i++];
        }
    }
    // The text must end with a CR LF, which leaves one empty pending field. An empty text passes
    // with no rows, while "x" without an ending fails.
    return row.size() == 1 && row.front().empty();
}

// strtod must use up the whole text and give a finite value, so "1e999", which overflows to
// infinity, and "1 " are refused.
bool isNumber(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

void checkCommands(const MemoryFile& file, const TelemetryStore& store,
                   const DecodeResult& result) {
    std::ostringstream out;
    std::ostringstream err;
    // Each command reads its arguments as kestrova-cli hands them over.
    const auto commandLine = [&](const char* command, std::vector<std::string> operands) {
        // Arguments start with the command's name and "--", followed by the operands.
        cli::Arguments args{command, "--"};
        args.insert(args.end(), operands.begin(), operands.end());
        return cli::ReadCommandLine(args);
    };
    // Report succeeds exactly when the decode succeeds, and writes the decode's report text, which
    // is empty when the decode fails.
    const int reportCode = cli::RunReport(commandLine("report", {file.path()}), out, err);
    check((reportCode == cli::kExitOk) == result.outcome.ok(), "report's exit code is wrong");
    check(out.str() == result.report, "report wrote another text than the decode made");
    // The output stream is emptied before each command, while the error stream is never emptied or
    // checked.
    out.str("");
    const int checkCode = cli::RunCheck(commandLine("check", {file.path()}), out, err);
    check((checkCode == cli::kExitOk) == result.outcome.ok(), "check's exit code is wrong");
    // The summary must be at least as long as the file's path and must end in a newline.
    check(out.str().size() >= file.path().size() && out.str().back() == '\n',
          "check wrote no summary");
    // Bars and csv are run only on files that decode.
    if (!result.outcome.ok()) return;

    out.str("");
    check(cli::RunBars(commandLine("bars", {file.path(), "all"}), out, err) == cli::kExitOk,
          "bars failed");
    check(out.str() == BuildAllBarText(store), "bars wrote another text than the window shows");

    out.str("");
    check(cli::RunCsv(commandLine("csv", {file.path()}), out, err) == cli::kExitOk, "csv failed");
    std::vector<std::vector<std::string>> rows;
    check(readCsv(out.str(), rows), "csv wrote something that is not CSV");
    // The header row plus one row for each group.
    check(rows.size() == static_cast<std::size_t>(store.groupCount()) + 1,
          "csv does not write one row per group");
    const std::size_t columns = rows.front().size();
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        check(row.size() == columns, "a csv row has not the header's number of fields");
        check(row[0] == file.path(), "a csv row does not name its file");
        // Groups are numbered from 1 in the second field.
        check(row[1] == std::to_string(r), "a csv row does not number its group");
        // The last fields are the catalogue's channels, the spin period and the sun angle
        // first.
        const std::size_t firstChannel = columns - kReportChannelCount;
        for (std::size_t c = firstChannel; c < columns; ++c) {
            // Only the sun angle may be left empty.
            const bool sunAngle = c == firstChannel + kSunSlot;
            check(isNumber(row[c]) || (sunAngle && row[c].empty()),
                  "a csv value does not read back as a number");
        }
    }
}

// The report through kestrova-cli's checked standard output arrives whole, and the same
// output into a closed descriptor is reported as lost.
void checkStandardOutput(MemoryFile& sink, const DecodeResult& result) {
    // The sink is emptied so that it holds only this run's output.
    sink.replace({});
    {
        // The inner scope ends the writer before the sink is read back; finish returns 0 when
        // every byte was written.
        cli::CheckedOutput output(sink.fd());
        std::ostream out(&output);
        out << result.report;
        check(output.finish() == 0, "a write to a good descriptor failed");
    }
    check(sink.read() == result.report, "the checked output lost bytes");
    // Every write to descriptor -1 fails, so finish must report a loss exactly when there was
    // something to write.
    cli::CheckedOutput closed(-1);
    std::ostream out(&closed);
    out << result.report;
    check((closed.finish() != 0) == !result.report.empty(), "lost output was not reported");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One store for the whole run, as in the program: leftovers of one file must not
    // leak into the next.
    static TelemetryStore store;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    int lastSeen = -1;
    // The callback runs once per group: group indexes must arrive in order from 0, with LastGroup
    // already set to each one.
    const DecodeResult result = DecodeTelemetryBytes(bytes, store, [&](int g) {
        check(g == lastSeen + 1, "groups are not reported in order");
        check(store.LastGroup == g, "LastGroup does not follow the groups");
        lastSeen = g;
    });
    // LastGroup must stay within the store's groups even when nothing decodes.
    check(store.LastGroup >= 0 && store.LastGroup < kMaxGroups, "LastGroup left 0..19");
    if (result.outcome.ok()) {
        check(result.rawText == testing::PlainRawText(bytes),
              "the raw text is not the file's lines");
        checkReport(result, store);
    } else {
        // Bytes in memory cannot be unreadable, so a data error is the only failure a decode from
        // memory may give.
        check(result.outcome.status == DecodeStatus::DataError, "bytes in memory were unreadable");
        check(result.report.empty() && result.rawText.empty(), "a data error left text behind");
        check(store.groupCount() == 0, "a data error left groups in the store");
    }
    checkRowCheck(bytes, result, store);
    checkBarGraphs(store);
    // The line graph is drawn only when the store holds at least two groups.
    if (store.LastGroup >= 1) checkLineGraphs(store);

    // The two memory files are static and are reused for every input, so a run does not open new
    // descriptors each time.
    static MemoryFile dataFile;
    static MemoryFile outputSink;
    dataFile.replace(bytes);
    checkDecodeFromFile(dataFile, result);
    checkCommands(dataFile, store, result);
    checkStandardOutput(outputSink, result);
    return 0;
}
