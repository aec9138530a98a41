#pragma once

// A club read as an archive: the reading commands, the history model and the History window
// read a club through the same reading interface as the station's own SQLite file. Values
// are not kept at the club: each pass's groups (the reading most stations agree on) are
// decoded here by the program's one decoder, as its data file would be.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/Archive.h"
#include "archive/ValuesCache.h"
#include "club/Club.h"
#include "club/ListingCache.h"
#include "decoder/TlmStore.h"

namespace kestrova::club {

// The data file text of whole groups (kBytesPerGroup bytes each, the even frame first): six
// rows a group of ten two-digit bytes separated by single spaces, each ending in CR LF. The
// decoder reads it back to the same groups.
[[nodiscard]] std::string DataFileTextOf(std::string_view groups);

// A run of a pass's groups: the first (0-based) and how many.
struct GroupSpan {
    int first = 0;
    int count = 0;
};

// The data files a pass of groupCount groups goes into where an archive file keeps it: a
// data file holds kMaxGroups groups, so a pass joined from overlapping receptions may need
// several, each of kMaxGroups groups but the last. In order; none for no groups.
[[nodiscard]] std::vector<GroupSpan> DataFileSpansOf(int groupCount);

// The key by which the values cache knows what a pass decodes to: its receptions' content
// hashes and places, in the order they are joined, which settle its groups.
[[nodiscard]] std::string ContentKeyOf(const ClubPass& pass);

// What the stations of a club read differently in one of its passes: for each conflicting
// place, the reading shown and every other reception's, as ReadingConflict says.
[[nodiscard]] std::vector<archive::ReadingConflict> ConflictsOf(const ClubPass& pass);

// What stands for this program's decoder in the values cache: its version and the values it
// decodes from a few made-up groups, so that a cache of another decoder is never read.
[[nodiscard]] std::string DecoderMark();

// Owns the connection to a club, the club's passes as last listed and the cache of values
// decoded from their groups. Each listing reads the club afresh, without the groups (from the
// cache of listings beside the values cache when the club has not changed since); values
// and texts come from the passes of the last listing (read when there was none), so that
// what a window lists and what it plots agree. Values come from the cache, which knows a
// pass by its receptions' contents and places (ContentKeyOf); the groups of passes it lacks
// are read from the club, decoded and kept there, a batch at a time.
class ClubArchive : public archive::ArchiveReader {
public:
    // cachePath: the values cache's file (ValuesCachePath()), opened at the first history,
    // whose folder keeps the club's listing too; empty for a values cache in memory and no
    // listing kept.
    ClubArchive(std::unique_ptr<Club> club, std::string cachePath);
    ~ClubArchive() override;

    std::string name() const override;

    [[nodiscard]] archive::ArchiveOutcome listPasses(
        const archive::TimeRange& range, std::vector<archive::PassSummary>& passes,
        archive::Listing listing = archive::Listing::Current) override;
    [[nodiscard]] archive::ArchiveOutcome passText(std::int64_t id, archive::PassSummary& pass,
                                                   std::string& rawText, bool& found) override;
    [[nodiscard]] archive::ArchiveOutcome history(
        int channel, const archive::TimeRange& range,
        std::vector<archive::HistoryPoint>& points) override;
    [[nodiscard]] archive::ArchiveOutcome historyRows(const std::vector<int>& channels,
                                                      const archive::TimeRange& range,
                                                      const archive::HistoryRowSink& sink) override;
    [[nodiscard]] archive::ArchiveOutcome conflicts(
        const archive::TimeRange& range, std::vector<archive::ReadingConflict>& found) override;
    // Every pass of the club, as it shows them, into a new SQLite archive written to
    // destination whole or not at all. The copy numbers its passes afresh.
    [[nodiscard]] archive::ArchiveOutcome backup(const std::string& destination) override;
    // Every pass's groups decoded: a pass whose groups do not decode is named as damaged.
    // The server keeps its own files whole; problems stays empty.
    [[nodiscard]] archive::ArchiveOutcome check(
        std::vector<std::string>& problems, std::vector<archive::DamagedPass>& damaged) override;
    [[nodiscard]] const std::vector<archive::DamagedPass>& skippedPasses() const override {
        return skipped_;
    }

private:
    // The club's passes: those of the last listing, or read now.
    [[nodiscard]] archive::ArchiveOutcome passes(std::vector<ClubPass>*& passes);
    [[nodiscard]] archive::ArchiveOutcome readClub(ClubGroups groups);
    // The outcome of a failed reading of the club.
    [[nodiscard]] archive::ArchiveOutcome failed(const ClubOutcome& outcome);
    archive::ValuesCache& cache();
    // Decodes into the cache the channels of the passes from first on (to end at most, a
    // batch) that it lacks, their groups read from the club.
    [[nodiscard]] archive::ArchiveOutcome decodeAhead(std::size_t first, std::size_t end,
                                                      const std::vector<int>& channels);
    // Names pass as left out of a reading, for reason, once.
    void skip(const ClubPass& pass, const std::string& reason);
    // The passes of range, by time then id: the span of passes_ they lie in.
    [[nodiscard]] std::pair<std::size_t, std::size_t> within(const archive::TimeRange& range) const;
    // Decodes pass into one record a group, or, naming the pass as damaged, none when its
    // groups do not decode; returns whether they did.
    [[nodiscard]] bool decode(const ClubPass& pass, std::vector<archive::GroupRecord>& groups);

    std::unique_ptr<Club> club_;
    std::string cachePath_;
    ListingCache listings_;
    std::unique_ptr<archive::ValuesCache> cache_;
    std::optional<std::vector<ClubPass>> passes_;
    std::vector<archive::DamagedPass> skipped_;
};

}  // namespace kestrova::club
