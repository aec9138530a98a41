// kestrova-cli limits: the values of data files or archived passes out of their limits.

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <ostream>
#include <string>

#include "cli/Commands.h"
#include "decoder/DataFileReader.h"
#include "fileio/FileWriter.h"
#include "limits/LimitsFile.h"

namespace kestrova::cli {

namespace {

using limits::LimitLevel;
using limits::LimitSet;
using limits::Violation;

// The three forms are exclusive: files judged against a limits file, an archive range, or printing
// the example file.
constexpr const char* kLimitsUsage =
    "usage: kestrova-cli limits [--limits FILE] FILE... | --archive PATH [--from DATE] "
    "[--to DATE] [--csv OUT] | --example";

// Counts of a file's or a range's values out of limits, for its summary line.
struct Tally {
    // Set only when judging an archive; summary prints the pass count only when it holds a value.
    std::optional<long long> passes;  // archived passes; none for a file
    long long groups = 0;
    long long red = 0;
    long long yellow = 0;

    void count(const Violation& violation) {
        // Red counts as red; any other level reached here counts as yellow.
        ++(violation.check.level == LimitLevel::Red ? red : yellow);
    }
    [[nodiscard]] int exitCode() const {
        // Red outweighs yellow: 1 red and 5 yellow give kExitLimitsRed (2).
        return red > 0 ? kExitLimitsRed : yellow > 0 ? kExitLimitsYellow : kExitOk;
    }
};

std::string counted(long long count, const char* one, const char* many) {
    // The singular is used only for exactly 1, so 0 gives "0 groups".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "pass.txt: 2 groups, 1 red, 1 yellow" or "pass.txt: 2 groups, all within limits"; an
// archive's line counts its passes first.
std::string summary(const std::string& what, const Tally& tally) {
    std::string line = what + ": ";
    if (tally.passes) line += counted(*tally.passes, "pass", "passes") + ", ";
    line += counted(tally.groups, "group", "groups");
    // Only when neither red nor yellow was counted does the line end with the all-clear.
    if (tally.red == 0 && tally.yellow == 0) return line + ", all within limits";
    if (tally.red > 0) line += ", " + std::to_string(tally.red) + " red";
    if (tally.yellow > 0) line += ", " + std::to_string(tally.yellow) + " yellow";
    return line;
}

// A pass read from standard input has no time of its own: it is judged as of now.
UnixSeconds passTimeOf(const std::string& path) {
    struct stat info {};
    // A file is judged as of its modification time; standard input, or a file whose stat fails,
    // falls back to now.
    if (path != kStandardInputName && ::stat(path.c_str(), &info) == 0) {
        return static_cast<UnixSeconds>(info.st_mtime);
    }
    return static_cast<UnixSeconds>(std::time(nullptr));
}

int checkFiles(const LimitSet& limits, const std::vector<std::string>& paths, std::ostream& out,
               std::ostream& err) {
    int worst = kExitOk;
    // DecodeEachFile's code covers only files that failed to decode; limits found in decoded files
    // are tracked separately in worst.
    const int failed = DecodeEachFile(
        paths, err, [&](const std::string& path, const TelemetryStore& store, const DecodeResult&) {
            Tally tally;
            tally.groups = store.groupCount();
            // Each violation is printed as "FILE:GROUP: text" before the file's summary line.
            for (const Violation& violation : limits::JudgeStore(limits, store, passTimeOf(path))) {
                out << path << ':' << violation.group << ": " << limits::ViolationText(violation)
                    << '\n';
                tally.count(violation);
            }
            out << summary(path, tally) << '\n';
            // The worst limit result over all files decides the code, so one red file makes the
            // whole run red.
            worst = std::max(worst, tally.exitCode());
        });
    // A file that could not be checked outweighs any limit.
    return std::max(worst, failed);
}

// Where the violations of archived passes go: lines on standard output, or rows of CSV.
class ViolationSink {
public:
    virtual ~ViolationSink() = default;
    // False when the output cannot be written, which stops the reading.
    virtual bool add(const archive::HistoryRow& row, const Violation& violation) = 0;
};

class ViolationLines : public ViolationSink {
public:
    explicit ViolationLines(std::ostream& out) : out_(out) {}
    // Lines go straight to the stream, and this sink never asks the reading to stop.
    bool add(const archive::HistoryRow& row, const Violation& violation) override {
        out_ << FormatIsoTime(row.time) << " pass " << row.passId << ' ' << row.fileName << ':'
             << violation.group << ": " << limits::ViolationText(violation) << '\n';
        return true;
    }

private:
    std::ostream& out_;
};

class ViolationCsv : public ViolationSink {
public:
    explicit ViolationCsv(const std::string& path) : path_(path) {}

    WriteResult open() {
        // For "-" no file is opened: the rows stay in text_ until finish writes them to out.
        result_ = path_ == "-" ? WriteResult{} : file_.open(path_);
        // The header is placed in the buffer here so it always comes before the first row.
        text_ = "time,pass,group,channel,value,state,limit\r\n";
        return result_;
    }
    bool add(const archive::HistoryRow& row, const Violation& violation) override {
        text_ += FormatIsoTime(row.time);
        (text_ += ',') += std::to_string(row.passId);
        (text_ += ',') += std::to_string(violation.group);
        (text_ += ',') += ChannelOfSlot(violation.slot).csvColumn;
        (text_ += ',') += limits::NumberText(violation.value);
        (text_ += ',') += limits::LevelName(violation.check.level);
        (text_ += ',') += limits::NumberText(violation.check.limit);
        text_ += "\r\n";
        // Once the buffer reaches 64 KiB it is flushed; a failed write makes add return false,
        // which stops the archive reading. For "-" flush leaves the buffer intact, so the whole
        // table stays in memory until finish.
        return text_.size() < kPieceBytes || flush();
    }
    // Writes what is left and puts the file in place.
    WriteResult finish(std::ostream& out) {
        if (path_ == "-") {
            out << text_;
            return {};
        }
        // The file is committed only if the last write succeeded; otherwise the earlier failure is
        // returned and nothing is put in place.
        if (flush()) result_ = file_.commit();
        return result_;
    }

private:
    static constexpr std::size_t kPieceBytes = 64 * 1024;

    bool flush() {
        if (path_ == "-") return true;
        // After one failure later writes are skipped and their text dropped, so result_ keeps the
        // first failure's reason.
        if (result_.ok) result_ = file_.write(text_);
        text_.clear();
        return result_.ok;
    }

    std::string path_;
    AtomicFileWriter file_;
    WriteResult result_;
    std::string text_;
};

int checkArchive(const LimitSet& limits, const CommandLine& line, std::ostream& out,
                 std::ostream& err) {
    // The range is checked first, so a wrong date stops the command before any file or archive is
    // opened.
    const auto range = ReadTimeRange(line, err);
    if (!range) return kExitUsage;
    const std::optional<std::string> csvPath = line.value("--csv");
    std::unique_ptr<ViolationCsv> csv;
    if (csvPath) {
        csv = std::make_unique<ViolationCsv>(*csvPath);
        // The output file is opened before the archive, so an unwritable path fails early with
        // kExitCantCreate.
        if (const WriteResult opened = csv->open(); !opened.ok) {
            PrintError(err, "cannot write \"" + *csvPath + "\": " + opened.reason);
            return kExitCantCreate;
        }
    }
    int code = kExitOk;
    const auto opened = OpenArchiveToRead(line, err, code);
    if (opened == nullptr) return code;

    ViolationLines lines(out);
    ViolationSink& sink = csv ? static_cast<ViolationSink&>(*csv) : lines;
    const std::vector<int> slots = limits.channels();
    // The archive numbers its channels as the catalogue numbers its slots.
    const std::vector<int>& channels = slots;
    Tally tally;
    tally.passes = 0;
    std::int64_t passId = 0;
    std::optional<limits::PassJudge> judge;
    const archive::ArchiveOutcome outcome =
        opened->historyRows(channels, *range, [&](const archive::HistoryRow& row) {
            // A new judge is built for the first row and whenever the pass changes, so each pass
            // is judged as of its own time.
            if (!judge || row.passId != passId) {
                passId = row.passId;
                judge.emplace(limits, row.time);
                ++*tally.passes;
            }
            ++tally.groups;
            for (std::size_t c = 0; c < slots.size(); ++c) {
                // row.values[c] belongs to slots[c], since the archive returns values in the order
                // the channels were requested.
                const limits::LimitCheck check = judge->judge(slots[c], row.values[c]);
                if (!check.out()) continue;
                const Violation violation{row.group, slots[c], *row.values[c], check};
                tally.count(violation);
                // When the sink cannot write, returning false stops the reading of further rows.
                if (!sink.add(row, violation)) return false;
            }
            return true;
        });
    // On an archive failure this returns before finish, so a CSV file is never committed.
    if (!outcome.ok()) return ReportArchiveFailure(outcome, err);
    if (csv) {
        if (const WriteResult written = csv->finish(out); !written.ok) {
            PrintError(err, "cannot write \"" + *csvPath + "\": " + written.reason);
            return kExitCantCreate;
        }
    }
    // The CSV on standard output stays a table: the summary then goes to standard error.
    std::ostream& summaryOut = csvPath && *csvPath == "-" ? err : out;
    // The summary is named after the archive and counts every pass and group read, not only those
    // with violations.
    summaryOut << summary(opened->name(), tally) << '\n';
    // A pass left out may hold what the tally lacks: its damage outweighs red or yellow.
    return std::max(tally.exitCode(), ReportSkippedPasses(opened->skippedPasses(), err));
}

}  // namespace

std::optional<LimitSet> LoadLimitsOrReport(const CommandLine& line, std::ostream& err, int& code) {
    // The --limits value may be absent; LoadFoundLimits then falls back to KESTROVA_LIMITS or the
    // config folder.
    limits::FoundLimits found = limits::LoadFoundLimits(line.value("--limits"));
    using Source = limits::LimitsPlace::Source;
    using Status = limits::LimitsResult::Status;
    // Every failure below exits kExitNoInput except an invalid file, which sets kExitDataError.
    code = kExitNoInput;
    if (found.place.source == Source::None) {
        PrintError(err, "no limits file: give --limits FILE or set KESTROVA_LIMITS");
        return std::nullopt;
    }
    if (found.missing) {
        PrintError(err, "no limits file \"" + found.place.path +
                            "\": write one (kestrova-cli limits --example shows how), give "
                            "--limits FILE or set KESTROVA_LIMITS");
        return std::nullopt;
    }
    switch (found.result.status) {
        case Status::Ok:
            break;
        case Status::Unreadable:
            PrintError(err, found.result.message);
            return std::nullopt;
        case Status::Invalid:
            // FILE:LINE: error: ..., as editors read it.
            err << found.result.message << '\n';
            code = kExitDataError;
            return std::nullopt;
    }
    // An empty limit set only draws a warning: it is still returned, and every value then passes.
    if (found.result.limits.empty()) {
        PrintError(err, "the limits file \"" + found.place.path + "\" sets no limit");
    }
    code = kExitOk;
    return std::move(found.result.limits);
}

int RunLimits(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const bool archived = line.has("--archive");
    if (line.has("--example")) {
        // --example takes no FILE operands and no --archive.
        if (!line.operands.empty() || archived) {
            PrintError(err, kLimitsUsage);
            return kExitUsage;
        }
        out << limits::ExampleLimits();
        return kExitOk;
    }
    const bool ranged = line.has("--from") || line.has("--to") || line.has("--csv");
    // archived == !operands.empty() holds when both --archive and files are given, or neither;
    // e.g. no --archive and no files is a usage error, as is --csv without --archive.
    if (archived == !line.operands.empty() || (ranged && !archived)) {
        if (ranged && !archived) PrintError(err, "--from, --to and --csv need --archive PATH");
        if (archived && !line.operands.empty()) {
            PrintError(err,
                       "--archive checks archived passes instead of FILEs; give one or the other");
        }
        PrintError(err, kLimitsUsage);
        return kExitUsage;
    }
    int code = kExitOk;
    // The limits file is read only after the command line has passed every usage check.
    const std::optional<LimitSet> limits = LoadLimitsOrReport(line, err, code);
    if (!limits) return code;
    return archived ? checkArchive(*limits, line, out, err)
                    : checkFiles(*limits, line.operands, out, err);
}

}  // namespace kestrova::cli
