#pragma once

// The commands of kestrova-cli. Each takes its command line as the parser read it (its
// operands and options), writes its result to out and its messages to err, and returns a
// sysexits code.

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/Archive.h"
#include "cmdline/ArgumentParser.h"
#include "decoder/ChannelCatalogue.h"
#include "decoder/TlmDcdB.h"
#include "history/HistoryModel.h"
#include "limits/Limits.h"

namespace kestrova::cli {

enum ExitCode : int {
    kExitOk = 0,
    kExitLimitsYellow = 1,    // limits: values out of yellow limits, none out of red ones
    kExitLimitsRed = 2,       // limits: values out of red limits
    kExitUsage = 64,          // EX_USAGE
    kExitDataError = 65,      // EX_DATAERR
    kExitNoInput = 66,        // EX_NOINPUT
    kExitUnavailable = 69,    // EX_UNAVAILABLE: the picture program is missing, or the
                              // archive cannot be opened or written
    kExitCantCreate = 73,     // EX_CANTCREAT
    kExitIoError = 74,        // EX_IOERR
    kExitArchiveLocked = 75,  // EX_TEMPFAIL: another program holds the archive's lock
};

using Arguments = std::vector<std::string>;

// The channels a command takes by name (its CHANNEL operands and --against X): those with
// a bar graph, or "all" for every one of them; those with a line graph; every channel.
enum class ChannelsTaken { None, BarGraphsOrAll, LineGraphs, Every };

// The word bars takes for every channel that has a bar graph.
inline constexpr std::string_view kAllChannelsWord = "all";

// Whether a command that takes these channels takes channel.
[[nodiscard]] bool TakesChannel(ChannelsTaken taken, const ReportChannel& channel);

// What --help says of the channels taken: "every channel but GAS-X and GAS-Z (no graph of
// them), or all".
[[nodiscard]] std::string ChannelsTakenText(ChannelsTaken taken);

// A command line as read against the commands: the command chosen, its operands and the
// values of its options.
using CommandLine = cmdline::ParsedArguments;

struct Command {
    cmdline::CommandSyntax syntax;  // name, operands, summary and options, for the parser
    std::string_view arguments;     // "[--strict] FILE...", as kestrova-cli --help lists it
    // nullptr for a picture command, which the picture program runs (PictureProgram.h).
    int (*run)(const CommandLine& line, std::ostream& out, std::ostream& err);
    ChannelsTaken channels = ChannelsTaken::None;
};

// Every command, in the order --help lists them.
[[nodiscard]] const std::vector<Command>& AllCommands();

// kestrova-cli with every command, for the parser.
[[nodiscard]] const cmdline::CommandSyntax& CliProgram();

// Reads the arguments after the program's name against CliProgram().
[[nodiscard]] CommandLine ReadCommandLine(const Arguments& args);

// Answers a command line that names a command but asks for nothing to run: its --help on
// out, or a usage error on err (with the command's usage line). Returns the exit code, or
// nothing when the command is to run.
[[nodiscard]] std::optional<int> AnswerWithoutRunning(const CommandLine& line, std::ostream& out,
                                                      std::ostream& err);

// Prints "kestrova-cli: " and the message on err, in the style of cmdline/ProgramMessage.h.
// Every message of kestrova-cli goes through here.
void PrintError(std::ostream& err, std::string_view message);
// The same under another program's name.
void PrintError(std::ostream& err, std::string_view program, std::string_view message);

// Whether a failure message names the file. The messages of unreadable and too large
// files always do; a data error names it only when asked, as a batch must.
enum class FileNaming { DataErrorUnnamed, Named };

// Decodes FILE into the store (FILE "-": standard input, read to its end). On failure prints
// the outcome (the message, then the detail of a data error) and returns its exit code; on
// success returns kExitOk.
[[nodiscard]] int DecodeFileOrReport(const std::string& path, TelemetryStore& store,
                                     DecodeResult& result, std::ostream& err,
                                     FileNaming naming = FileNaming::DataErrorUnnamed);

// Called with each file that decoded.
using DecodedFile = std::function<void(const std::string& path, const TelemetryStore& store,
                                       const DecodeResult& result)>;

// Decodes the files in order, calling onDecoded for each one that decodes. A file that
// fails is reported on err, naming it, and skipped. Returns kExitOk when every file
// decoded, else the highest exit code of the failures (66 before 65).
[[nodiscard]] int DecodeEachFile(const std::vector<std::string>& paths, std::ostream& err,
                                 const DecodedFile& onDecoded);

// The output of report and bars for one file or several: one file's text alone, as the
// desktop program shows it; with several files, each decoded file's text preceded by
// the line "==> FILE <==" (CR LF). writeText writes one file's text to out.
[[nodiscard]] int RunOnFiles(
    const std::vector<std::string>& paths, std::ostream& out, std::ostream& err,
    const std::function<void(const TelemetryStore& store, const DecodeResult& result)>& writeText);

int RunReport(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunBars(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunCsv(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunCheck(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunArchive(const CommandLine& line, std::ostream& out, std::ostream& err);
// archive init-server CLUB and archive push CLUB (ClubCommands.cpp).
int RunArchiveInitServer(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunArchivePush(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunArchivePull(const CommandLine& line, std::ostream& out, std::ostream& err);

// The station a command acts for: --station, else KESTROVA_STATION, else empty. Nothing,
// after saying why, for a name that is no call sign.
[[nodiscard]] std::optional<std::string> StationOption(const CommandLine& line, std::ostream& err);

// The archive that --archive PATH, KESTROVA_ARCHIVE or the data folder gives, opened as
// the archive commands open it: for writing, waiting for another program's lock as long as
// it is held; for reading, an older archive brought up to date (or read as an up-to-date
// copy where it cannot be written). On failure prints why and returns nullptr with the exit
// code in code.
[[nodiscard]] std::unique_ptr<archive::Archive> OpenCommandArchive(const CommandLine& line,
                                                                   archive::Access access,
                                                                   std::ostream& err, int& code);

int RunLimits(const CommandLine& line, std::ostream& out, std::ostream& err);

// The limits file that --limits FILE, KESTROVA_LIMITS or the config folder gives, read. On
// failure prints why ("FILE:LINE: error: ..." for a bad file) and returns nothing, with
// code kExitDataError for a bad file and kExitNoInput for a missing or unreadable one.
[[nodiscard]] std::optional<limits::LimitSet> LoadLimitsOrReport(const CommandLine& line,
                                                                 std::ostream& err, int& code);

// The archive a reading command reads: a file as OpenCommandArchive opens it, or the club
// that --archive or KESTROVA_ARCHIVE names; on failure prints why and returns nullptr with
// the exit code in code.
[[nodiscard]] std::unique_ptr<archive::ArchiveReader> OpenArchiveToRead(const CommandLine& line,
                                                                        std::ostream& err,
                                                                        int& code);

// The range --from and --to give; on a wrong date prints why and returns nothing.
[[nodiscard]] std::optional<archive::TimeRange> ReadTimeRange(const CommandLine& line,
                                                              std::ostream& err);

// What kestrova-cli history draws: the request of the history model over range.
struct HistoryPictureInput {
    history::HistoryModel& model;  // of the archive, opened for reading
    history::HistoryRequest request;
    archive::TimeRange range;
    std::string outPath;
};

// Draws and saves the picture; returns kExitOk, or after printing why kExitCantCreate (the
// picture cannot be written) or the exit code of an archive that fails to read.
using HistoryPictureWriter = int (*)(const HistoryPictureInput& input, std::ostream& err);

// Prints the message of an archive that failed (Archive.h) and returns its exit code:
// kExitArchiveLocked for another program's lock, else kExitUnavailable.
[[nodiscard]] int ReportArchiveFailure(const archive::ArchiveOutcome& outcome, std::ostream& err);

// Names each damaged pass that a command left out, once, on err; kExitDataError when there
// is one, else kExitOk.
[[nodiscard]] int ReportSkippedPasses(const std::vector<archive::DamagedPass>& skipped,
                                      std::ostream& err);

// kestrova-cli history: CSV rows itself; a picture is drawn by writePicture, or, without
// one, handed to the picture program.
int RunHistoryCommand(const CommandLine& line, std::ostream& out, std::ostream& err,
                      HistoryPictureWriter writePicture);
int RunHistory(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace kestrova::cli
