/*
 * Keeps one lazily opened archive reader and what it has read for one time range: the range's
 * passes from load, each channel's values from read, the pairs of the last request against a
 * channel, held cells for thinning, and the damaged passes met. read, counts, rows, thin, judge
 * and writeCsv work within the range and passes that load set last. Each reading path opens the
 * archive on demand and treats a Missing archive as empty with an ok outcome. A failing archive
 * read drops the reader and what was read, so the next call reopens it.
 */
#include "history/HistoryModel.h"

#include <algorithm>
#include <utility>

#include "archive/ArchiveChannels.h"
#include "archive/HistoryCsv.h"

namespace kestrova::history {

namespace {

const archive::ArchiveChannel& channelAt(int index) {
    return archive::ArchiveChannels()[static_cast<std::size_t>(index)];
}

const std::vector<HistoryPoint> kNoPoints;

// The later of two range starts and the earlier of two ends; an open end yields to the other.
std::optional<UnixSeconds> later(std::optional<UnixSeconds> a, std::optional<UnixSeconds> b) {
    // For example later(nullopt, 100) is 100, later(50, 100) is 100, and two open starts stay
    // open.
    if (!a || !b) return a ? a : b;
    return std::max(*a, *b);
}
std::optional<UnixSeconds> earlier(std::optional<UnixSeconds> a, std::optional<UnixSeconds> b) {
    if (!a || !b) return a ? a : b;
    return std::min(*a, *b);
}

}  // namespace

std::vector<long> NearestRows(const std::vector<archive::HistoryRow>& rows, std::size_t channels,
                              UnixSeconds t) {
    // -1 marks a channel with no value met yet; distances[c] means something only once nearest[c]
    // is set.
    std::vector<long> nearest(channels, -1);
    std::vector<UnixSeconds> distances(channels);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const UnixSeconds distance = rows[r].time > t ? rows[r].time - t : t - rows[r].time;
        for (std::size_t c = 0; c < channels && c < rows[r].values.size(); ++c) {
            // Only a strictly nearer row replaces the one held, so ties keep the earlier row: with
            // t = 100 and values at 90 and 110, the row at 90 wins. Channels beyond a row's values
            // are skipped.
            if (!rows[r].values[c] || (nearest[c] >= 0 && distances[c] <= distance)) continue;
            nearest[c] = static_cast<long>(r);
            distances[c] = distance;
        }
    }
    return nearest;
}

std::vector<int> HistoryRequest::columns() const {
    // A pair request reads only channels[0] and against; against with no channels falls back to
    // the empty list.
    if (against && !channels.empty()) return {channels.front(), *against};
    return channels;
}

HistoryModel::HistoryModel(const ArchiveOpener& open)
    : open_([open](ArchiveOutcome& outcome) -> std::unique_ptr<ArchiveReader> {
          return open(archive::Access::ReadOnly, outcome);
      }) {}

HistoryModel::HistoryModel(ReaderOpener open) : open_(std::move(open)) {}

ArchiveReader* HistoryModel::archive(ArchiveOutcome& outcome) {
    // Reset first so an already open reader reports the default outcome; a failed open leaves
    // archive_ null and is tried again on the next call.
    outcome = {};
    if (!archive_) archive_ = open_(outcome);
    return archive_.get();
}

void HistoryModel::forgetArchive() {
    // passes_, range_ and groupCount_ stay, so the range need not be loaded again; pairsOf_ back
    // at {-1, -1} makes pairs() give nothing until read builds them anew.
    held_.forget();
    values_.clear();
    skipped_.clear();
    pairs_.clear();
    pairsOf_ = {-1, -1};
    archive_.reset();
}

void HistoryModel::dropAfter(const ArchiveOutcome& outcome) {
    if (!outcome.ok()) forgetArchive();
}

void HistoryModel::noteSkipped(const ArchiveReader& reader) {
    for (const DamagedPass& damaged : reader.skippedPasses()) {
        const bool named = std::any_of(
            skipped_.begin(), skipped_.end(),
            [&damaged](const DamagedPass& skipped) { return skipped.id == damaged.id; });
        // Matched by id, so a pass met again by a later read is named once, in the order first
        // met.
        if (!named) skipped_.push_back(damaged);
    }
}

ArchiveOutcome HistoryModel::load(const TimeRange& range) {
    // Every earlier result is reset first, so even an early return leaves no values or passes of
    // the range before.
    range_ = range;
    held_.forget();
    passes_.clear();
    values_.clear();
    skipped_.clear();
    pairs_.clear();
    pairsOf_ = {-1, -1};
    groupCount_ = 0;
    archiveEmpty_ = true;
    ArchiveOutcome outcome;
    ArchiveReader* reader = archive(outcome);
    // No archive yet is an empty one.
    if (reader == nullptr) {
        // Missing turns into a default ok outcome with no passes and archiveEmpty_ still true;
        // other failures come back as they are.
        return outcome.status == archive::ArchiveStatus::Missing ? ArchiveOutcome{} : outcome;
    }
    outcome = reader->listPasses(range_, passes_);
    // A range without passes: whether the archive has any at all tells the user where
    // passes come from or that the range is empty.
    std::vector<PassSummary> any;
    // Only a bounded range needs the second listing: with both ends open, passes_ already is the
    // whole archive.
    if (outcome.ok() && passes_.empty() && (range_.from || range_.to)) {
        outcome = reader->listPasses({}, any);
    }
    if (!outcome.ok()) {
        passes_.clear();
        dropAfter(outcome);
        return outcome;
    }
    // With passes in the range this is false; with none it is true only when the open listing in
    // any found none too, or the range itself was open.
    archiveEmpty_ = passes_.empty() && any.empty();
    for (const PassSummary& pass : passes_) groupCount_ += pass.groupCount;
    return outcome;
}

const PassSummary* HistoryModel::findPass(std::int64_t id) const {
    const auto found = std::find_if(passes_.begin(), passes_.end(),
                                    [id](const PassSummary& pass) { return pass.id == id; });
    return found == passes_.end() ? nullptr : &*found;
}

ArchiveOutcome HistoryModel::read(const HistoryRequest& request) {
    // Channels already in values_ are not read again, so widening a request reads only the new
    // ones.
    for (const int channel : request.columns()) {
        if (values_.count(channel) != 0) continue;
        ArchiveOutcome outcome;
        ArchiveReader* reader = archive(outcome);
        if (reader == nullptr) {
            // No archive leaves the unread channels empty, and the pairing below is not made.
            if (outcome.status == archive::ArchiveStatus::Missing) return {};
            dropAfter(outcome);
            return outcome;
        }
        std::vector<HistoryPoint> points;
        // A value a group at most: growing the vector as it fills would copy it over and over.
        points.reserve(static_cast<std::size_t>(groupCount_));
        outcome = reader->history(channel, range_, points);
        if (!outcome.ok()) {
            // dropAfter clears values_, so channels read earlier by this same call go too.
            dropAfter(outcome);
            return outcome;
        }
        values_[channel] = std::move(points);
        noteSkipped(*reader);
    }
    if (request.against && !request.channels.empty()) {
        const std::pair<int, int> key{request.channels.front(), *request.against};
        // Rebuilt when the pair changes, and also when the last pairing came out empty.
        if (pairsOf_ != key || pairs_.empty()) {
            pairs_ = archive::PairByGroup(points(key.first), points(key.second));
            pairsOf_ = key;
        }
    }
    return {};
}

const std::vector<HistoryPoint>& HistoryModel::points(int channel) const {
    const auto found = values_.find(channel);
    return found == values_.end() ? kNoPoints : found->second;
}

const std::vector<HistoryPair>& HistoryModel::pairs(const HistoryRequest& request) const {
    static const std::vector<HistoryPair> kNoPairs;
    if (!request.against || request.channels.empty() ||
        pairsOf_ != std::pair<int, int>{request.channels.front(), *request.against}) {
        return kNoPairs;
    }
    return pairs_;
}

PlotSpan HistoryModel::span(PlotTime now) const {
    std::vector<TimeValue> ends;
    if (!passes_.empty()) ends = {{passes_.front().time, 0}, {passes_.back().time, 0}};
    return SpanOf(range_.from, range_.to, ends, now);
}

PlotSeries HistoryModel::series(int channel) const {
    // Name and unit come from the catalogue entry of channel, which must be a valid index of it.
    PlotSeries one{std::string(channelAt(channel).name), std::string(channelAt(channel).unit), {}};
    const std::vector<HistoryPoint>& read = points(channel);
    one.points.reserve(read.size());
    for (const HistoryPoint& point : read) one.points.push_back({point.time, point.value});
    return one;
}

PlotPairs HistoryModel::plotPairs(const HistoryRequest& request,
                                  const std::vector<HistoryPair>& pairs) {
    // request must have a channel and against set; y is channels[0], x the channel against.
    const archive::ArchiveChannel& y = channelAt(request.channels.front());
    const archive::ArchiveChannel& x = channelAt(*request.against);
    PlotPairs plotted{
        std::string(x.name), std::string(x.unit), std::string(y.name), std::string(y.unit), {}};
    plotted.pairs.reserve(pairs.size());
    for (const HistoryPair& pair : pairs) plotted.pairs.push_back({pair.time, pair.x, pair.y});
    return plotted;
}

HistoryCounts HistoryModel::counts(const HistoryRequest& request, UnixSeconds from,
                                   UnixSeconds to) const {
    HistoryCounts counts;
    // archive::PointsIn gives the passes of [from, to] as a half-open index range, counted by its
    // width.
    const auto [firstPass, endPass] = archive::PointsIn(passes_, from, to);
    counts.passes = endPass - firstPass;
    // The groups of a damaged pass are named with it, not counted as left out.
    const auto damaged = [this](std::int64_t id) {
        return std::any_of(skipped_.begin(), skipped_.end(),
                           [id](const DamagedPass& pass) { return pass.id == id; });
    };
    for (std::size_t p = firstPass; p < endPass; ++p) {
        // For example, passes of 100 and 50 groups with the second one damaged give 100 groups.
        if (!damaged(passes_[p].id)) counts.groups += passes_[p].groupCount;
    }
    const auto leftOut = [&counts](int channel, std::size_t held) {
        // Only a positive shortfall is named: 120 groups with 100 values give (channel, 20), 120
        // values give nothing.
        const std::int64_t missing = counts.groups - static_cast<std::int64_t>(held);
        if (missing > 0) counts.leftOut.emplace_back(channel, missing);
    };
    if (!request.against) {
        for (const int channel : request.channels) {
            const auto [begin, end] = archive::PointsIn(points(channel), from, to);
            counts.values += end - begin;
            leftOut(channel, end - begin);
        }
        return counts;
    }
    const auto [begin, end] = archive::PointsIn(pairs(request), from, to);
    counts.values = end - begin;
    const bool sun = request.channels.front() == kSunSlot || *request.against == kSunSlot;
    leftOut(sun ? kSunSlot : *request.against, counts.values);
    return counts;
}

HistoryCounts HistoryModel::counts(const HistoryRequest& request, UnixSeconds from, UnixSeconds to,
                                   const std::vector<std::size_t>& values) const {
    HistoryCounts counts = this->counts(request, from, to);
    // Pairs are counted as read; values replaces the counts only against time.
    if (request.against) return counts;
    counts.values = 0;
    counts.leftOut.clear();
    for (std::size_t c = 0; c < request.channels.size(); ++c) {
        // A channel without an entry in values counts as holding none, so all its groups are left
        // out.
        const std::size_t held = c < values.size() ? values[c] : 0;
        counts.values += held;
        const std::int64_t missing = counts.groups - static_cast<std::int64_t>(held);
        if (missing > 0) counts.leftOut.emplace_back(request.channels[c], missing);
    }
    return counts;
}

ArchiveOutcome HistoryModel::thin(const std::vector<int>& channels, UnixSeconds from,
                                  UnixSeconds to, int columns,
                                  std::vector<std::vector<PlotColumn>>& thinned) {
    // One empty list per channel is set first, so every early return below still gives
    // channels.size() lists.
    thinned.assign(channels.size(), {});
    // No channels, no columns or a reversed span give empty lists and an ok outcome without
    // opening the archive.
    if (channels.empty() || columns <= 0 || to < from) return {};
    ArchiveOutcome outcome;
    ArchiveReader* reader = archive(outcome);
    if (reader == nullptr) {
        return outcome.status == archive::ArchiveStatus::Missing ? ArchiveOutcome{} : outcome;
    }
    outcome = held_.thin(
        channels, from, to, columns, range_,
        [&](const TimeRange& span, const archive::HistoryRowSink& sink) {
            // The reader pointer stays valid throughout held_.thin, since dropAfter runs only
            // after it returns.
            const ArchiveOutcome read = reader->historyRows(channels, span, sink);
            if (read.ok()) noteSkipped(*reader);
            return read;
        },
        thinned);
    dropAfter(outcome);
    return outcome;
}

ArchiveOutcome HistoryModel::rows(const std::vector<int>& channels, UnixSeconds from,
                                  UnixSeconds to, std::vector<archive::HistoryRow>& rows) {
    rows.clear();
    if (channels.empty() || to < from) return {};
    ArchiveOutcome outcome;
    ArchiveReader* reader = archive(outcome);
    if (reader == nullptr) {
        return outcome.status == archive::ArchiveStatus::Missing ? ArchiveOutcome{} : outcome;
    }
    // The span is clipped to the loaded range: from 0 to 500 over a range from 100 with an open
    // end reads 100 to 500.
    outcome = reader->historyRows(channels, {later(from, range_.from), earlier(to, range_.to)},
                                  [&rows](const archive::HistoryRow& row) {
                                      rows.push_back(row);
                                      return true;
                                  });
    if (!outcome.ok()) {
        // Rows gathered before the failure are dropped, so a failure gives no partial rows.
        rows.clear();
        dropAfter(outcome);
    }
    return outcome;
}

ArchiveOutcome HistoryModel::judge(const limits::LimitSet& limits, const std::vector<int>& channels,
                                   std::vector<ChannelJudgement>& judgements) {
    judgements.clear();
    if (channels.empty()) return {};
    ArchiveOutcome outcome;
    ArchiveReader* reader = archive(outcome);
    if (reader == nullptr) {
        return outcome.status == archive::ArchiveStatus::Missing ? ArchiveOutcome{} : outcome;
    }
    std::vector<ChannelJudge> judges;
    judges.reserve(channels.size());
    // judges[c] follows channels[c], matching the order of each row's values.
    for (const int channel : channels) judges.emplace_back(limits, channel);
    outcome = reader->historyRows(channels, range_, [&judges](const archive::HistoryRow& row) {
        for (std::size_t c = 0; c < row.values.size() && c < judges.size(); ++c) {
            // Groups without a value are not added; ChannelJudge judges that gap as empty groups
            // when the next value of the same pass comes.
            if (row.values[c]) judges[c].add({row.time, row.passId, row.group, *row.values[c]});
        }
        return true;
    });
    if (!outcome.ok()) {
        dropAfter(outcome);
        return outcome;
    }
    noteSkipped(*reader);
    for (ChannelJudge& judge : judges) judgements.push_back(judge.take());
    return outcome;
}

ArchiveOutcome HistoryModel::writeCsv(const HistoryRequest& request, const TimeRange& span,
                                      const CsvPieceSink& write, const limits::LimitSet* limits) {
    ArchiveOutcome outcome;
    ArchiveReader* reader = archive(outcome);
    const HistoryCsvRows rows =
        request.against ? HistoryCsvRows::EveryValue : HistoryCsvRows::AnyValue;
    const TimeRange within{later(span.from, range_.from), earlier(span.to, range_.to)};
    if (reader == nullptr) {
        // No archive is an empty history: the header alone.
        if (outcome.status != archive::ArchiveStatus::Missing) return outcome;
        write(HistoryCsvHeader(request.columns(), limits));
        return {};
    }
    outcome = WriteHistoryCsv(*reader, request.columns(), rows, within, write, limits);
    // A failure while writing drops the reader; pieces already given to write stay written.
    dropAfter(outcome);
    return outcome;
}

}  // namespace kestrova::history
