#pragma once

// The history of archived channels, the one unit below the History window and kestrova-cli
// history: the archive opened for reading, the passes and values of a range read and kept,
// turned into plot series or pairs over one span, the counts of what is left out, and the
// CSV. Standard library only; a window or a command only shows what it gives.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "archive/Archive.h"
#include "archive/HistoryPairs.h"
#include "graphs/HistoryPlot.h"
#include "history/HeldCells.h"
#include "history/HistoryCsv.h"
#include "history/HistoryLimits.h"

namespace kestrova::history {

using archive::Archive;
using archive::ArchiveOutcome;
using archive::ArchiveReader;
using archive::DamagedPass;
using archive::HistoryPair;
using archive::HistoryPoint;
using archive::PassSummary;
using archive::TimeRange;

// The most channels one history shows against time: the plot's panels hold no more.
inline constexpr std::size_t kMostChannels = kMostSeries;

// What a history shows: channels against time, or channels[0] against another channel.
struct HistoryRequest {
    std::vector<int> channels;   // indexes of ArchiveChannels(), 1 to kMostChannels, none twice
    std::optional<int> against;  // plot channels[0] against this channel

    // The channels read, in the CSV's order: channels, or channels[0] and against.
    [[nodiscard]] std::vector<int> columns() const;
};

// Opens the archive with the access asked; nullptr with outcome set when it cannot. Opened
// for reading, an archive of an older kestrova is read too (Archive::OpenForReading).
using ArchiveOpener = std::function<std::unique_ptr<Archive>(archive::Access, ArchiveOutcome&)>;

// Opens an archive of either kind for reading; nullptr with outcome set when it cannot be
// read (Missing when there is none).
using ReaderOpener = std::function<std::unique_ptr<ArchiveReader>(ArchiveOutcome&)>;

// What a span of a history holds.
struct HistoryCounts {
    std::size_t passes = 0;   // archived passes in the span
    std::int64_t groups = 0;  // their groups, but those of the damaged passes left out
    // Values of the channels against time, or pairs against a channel.
    std::size_t values = 0;
    // Per channel against time, the groups that hold no value of it (only those with some);
    // against a channel, one entry of the groups without a pair, under the sun angle when
    // either channel is the sun angle (no sun is then why), else under the channel against.
    std::vector<std::pair<int, std::int64_t>> leftOut;
};

// Per channel (in the order of the rows' values), the index in rows (by time, pass and
// group) of the group nearest in time to t that holds a value of it; -1 where none does. Of
// groups at one distance the earliest wins: the first group of a pass.
[[nodiscard]] std::vector<long> NearestRows(const std::vector<archive::HistoryRow>& rows,
                                            std::size_t channels, UnixSeconds t);

// Owns the archive connection for reading, the passes of the range loaded and each
// channel's values in it as read so far.
class HistoryModel {
public:
    // The history of the archive file that open opens for reading.
    explicit HistoryModel(const ArchiveOpener& open);
    // The history of an archive of either kind, opened by open.
    explicit HistoryModel(ReaderOpener open);

    // Reads the passes of range, forgetting the values of the range before. A failure
    // leaves no passes and gives up the connection; the next call opens it again.
    [[nodiscard]] ArchiveOutcome load(const TimeRange& range);
    [[nodiscard]] const TimeRange& range() const { return range_; }
    // The passes of the range, oldest first, and the groups they hold.
    [[nodiscard]] const std::vector<PassSummary>& passes() const { return passes_; }
    [[nodiscard]] std::int64_t groupCount() const { return groupCount_; }
    // The pass of the range with that id, or nullptr.
    [[nodiscard]] const PassSummary* findPass(std::int64_t id) const;
    // Whether the archive holds no pass at all (in any range), or is missing.
    [[nodiscard]] bool archiveEmpty() const { return archiveEmpty_; }

    // Reads the values of request's channels that are not read yet. On failure every value
    // read goes and the connection is given up.
    [[nodiscard]] ArchiveOutcome read(const HistoryRequest& request);
    // The damaged passes whose values the reading of the range left out, each once, in the
    // order met.
    [[nodiscard]] const std::vector<DamagedPass>& skippedPasses() const { return skipped_; }
    // A channel's values in the range, by time, pass and group; empty when not read.
    [[nodiscard]] const std::vector<HistoryPoint>& points(int channel) const;
    // channels[0]'s values against the channel against, a pair a group holding both, as
    // read made them; empty before.
    [[nodiscard]] const std::vector<HistoryPair>& pairs(const HistoryRequest& request) const;

    // The span every plot of the range shows at first, whatever the channels: the range's
    // ends, an open end from the first or last pass (SpanOf's rule), now when there is
    // nothing to go by.
    [[nodiscard]] PlotSpan span(PlotTime now) const;
    // The plot input of a channel, or of pairs, named and with units from the catalogue.
    [[nodiscard]] PlotSeries series(int channel) const;
    [[nodiscard]] static PlotPairs plotPairs(const HistoryRequest& request,
                                             const std::vector<HistoryPair>& pairs);

    // What [from, to] holds of request, as read.
    [[nodiscard]] HistoryCounts counts(const HistoryRequest& request, UnixSeconds from,
                                       UnixSeconds to) const;
    // The same against time, each channel's values in [from, to] counted elsewhere (as a plot
    // thinned them): values holds their numbers in the order of request's channels.
    [[nodiscard]] HistoryCounts counts(const HistoryRequest& request, UnixSeconds from,
                                       UnixSeconds to,
                                       const std::vector<std::size_t>& values) const;

    // Per channel of channels, its values in [from, to] (as far as it lies in the range)
    // thinned to `columns` pixel columns over [from, to] as ThinToColumns thins points, read
    // from the archive as they come into cells of time (HeldCells), so that no more than
    // the cells is held, and a pan or a zoom within them reads no more than its ends. A
    // failure leaves none and gives up the connection.
    [[nodiscard]] ArchiveOutcome thin(const std::vector<int>& channels, UnixSeconds from,
                                      UnixSeconds to, int columns,
                                      std::vector<std::vector<PlotColumn>>& thinned);
    // The groups of [from, to] (as far as it lies in the range) with their values of
    // channels, read from the archive: for a short span, such as a tooltip's.
    [[nodiscard]] ArchiveOutcome rows(const std::vector<int>& channels, UnixSeconds from,
                                      UnixSeconds to, std::vector<archive::HistoryRow>& rows);
    // Per channel of channels, its values in the range judged against limits as they are
    // read (JudgeChannel's rule), the values out of limits kept alone. A failure leaves none
    // and gives up the connection.
    [[nodiscard]] ArchiveOutcome judge(const limits::LimitSet& limits,
                                       const std::vector<int>& channels,
                                       std::vector<ChannelJudgement>& judgements);

    // The CSV of request over span (as far as it lies in the range), read from the archive
    // as it is written: channels against time give a row per group with any value, against
    // a channel one per group with both. See WriteHistoryCsv; no archive gives the header.
    // With limits, each channel's column is followed by its state column.
    [[nodiscard]] ArchiveOutcome writeCsv(const HistoryRequest& request, const TimeRange& span,
                                          const CsvPieceSink& write,
                                          const limits::LimitSet* limits = nullptr);

    // The archive, opened for reading on first use; nullptr with outcome set when it
    // cannot be read (Missing when there is none).
    [[nodiscard]] ArchiveReader* archive(ArchiveOutcome& outcome);
    // The archive while it is open, without opening it; nullptr else.
    [[nodiscard]] const ArchiveReader* openedArchive() const { return archive_.get(); }
    // Gives up the connection and what was read, so that the next reading opens the
    // archive again (another one, when the opener now opens another).
    void forgetArchive();

private:
    // Forgets what was read and gives up the connection after trouble.
    void dropAfter(const ArchiveOutcome& outcome);
    // Names the damaged passes reader left out that are not named yet.
    void noteSkipped(const ArchiveReader& reader);

    ReaderOpener open_;
    std::unique_ptr<ArchiveReader> archive_;
    TimeRange range_;
    std::vector<PassSummary> passes_;
    std::int64_t groupCount_ = 0;
    bool archiveEmpty_ = true;
    std::map<int, std::vector<HistoryPoint>> values_;
    // The cells of the channels last thinned; forgotten with the range and the archive.
    HeldCells held_;
    std::vector<DamagedPass> skipped_;
    // The pairs of the channels (y, x) last read against each other.
    std::pair<int, int> pairsOf_{-1, -1};
    std::vector<HistoryPair> pairs_;
};

}  // namespace kestrova::history
