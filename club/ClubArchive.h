#pragma once

// A club read as an archive: the reading commands, the history model and the History window
// read a club through the same reading interface as the station's own SQLite file. Values
// are not kept at the club: each pass's groups (the reading most stations agree on) are
// decoded here by the program's one decoder, as its data file would be.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/Archive.h"
#include "club/Club.h"
#include "decoder/TlmStore.h"

namespace kestrova::club {

// The data file text of whole groups (kBytesPerGroup bytes each, the even frame first): six
// rows a group of ten two-digit bytes separated by single spaces, each ending in CR LF. The
// decoder reads it back to the same groups.
[[nodiscard]] std::string DataFileTextOf(std::string_view groups);

// What the stations of a club read differently in one of its passes: for each conflicting
// place, the reading shown and every other reception's, as ReadingConflict says.
[[nodiscard]] std::vector<archive::ReadingConflict> ConflictsOf(const ClubPass& pass);

// Owns the connection to a club and the club's passes as last read. Each listing reads
// the club afresh; values and texts come from the passes of the last listing (read when
// there was none), so that what a window lists and what it plots agree.
class ClubArchive : public archive::ArchiveReader {
public:
    explicit ClubArchive(std::unique_ptr<Club> club);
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
    [[nodiscard]] archive::ArchiveOutcome passes(const std::vector<ClubPass>*& passes);
    [[nodiscard]] archive::ArchiveOutcome readClub();
    // The passes of range, by time then id: the span of passes_ they lie in.
    [[nodiscard]] std::pair<std::size_t, std::size_t> within(const archive::TimeRange& range) const;
    // Called with the store holding a decoded group, the group's index there, and its
    // number in the pass (from 1).
    using DecodedGroup = std::function<void(const TelemetryStore& store, int g, int number)>;
    // Decodes pass and hands each group to onGroup, or, naming the pass as damaged, none
    // when its groups do not decode; returns whether they did.
    bool decode(const ClubPass& pass, const DecodedGroup& onGroup);
    // The same into one record a group.
    bool decode(const ClubPass& pass, std::vector<archive::GroupRecord>& groups);

    std::unique_ptr<Club> club_;
    std::optional<std::vector<ClubPass>> passes_;
    std::vector<archive::DamagedPass> skipped_;
};

}  // namespace kestrova::club
