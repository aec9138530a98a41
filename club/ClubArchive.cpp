/*
 * Shows a club through the archive interface: listing, pass text, channel history, reading
 * conflicts, backup and check. The pass list is read without groups through the listing cache and
 * kept in passes_ until a failure resets it. Groups are brought from the club only for passes the
 * values cache lacks, a batch at a time, decoded into channel values stored under a key of the
 * receptions' hashes and places, and then dropped. Passes whose groups do not decode or have gone
 * are collected in skipped_, one entry per pass. Every method that indexes passes_ reads the club
 * first, through readClub or passes.
 */
#include "club/ClubArchive.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "archive/ReceptionJoin.h"
#include "decoder/ChannelCatalogue.h"
#include "decoder/DataFileReader.h"
#include "decoder/TlmDcdB.h"
#include "kestrova/Version.h"

namespace kestrova::club {

namespace {

using archive::ArchiveOutcome;
using archive::ArchiveStatus;
using archive::kBytesPerGroup;

// Compares the common length only; bytes past the shorter view are not counted. Example: "abc"
// against "abd" gives 1.
int differingBytes(std::string_view a, std::string_view b) {
    int differing = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
    return differing;
}

// The file name a pass goes by: its earliest reception's.
const std::string& fileNameOf(const ClubPass& pass) {
    // Needs at least one reception; on equal times the first in the list wins.
    const auto earliest = std::min_element(
        pass.receptions.begin(), pass.receptions.end(),
        [](const ClubReception& a, const ClubReception& b) { return a.time < b.time; });
    return earliest->fileName;
}

// Each station is named once, in the order of its first reception.
archive::PassSummary summaryOf(const ClubPass& pass) {
    archive::PassSummary summary;
    summary.id = pass.id;
    summary.time = pass.time;
    summary.fileName = fileNameOf(pass);
    summary.groupCount = pass.groupCount;
    for (const ClubReception& reception : pass.receptions) {
        if (std::find(summary.stations.begin(), summary.stations.end(), reception.station) ==
            summary.stations.end()) {
            summary.stations.push_back(reception.station);
        }
    }
    return summary;
}

// An empty list passes, which historyRows relies on by reading channel 0 in its place.
bool takesChannels(const std::vector<int>& channels) {
    return std::all_of(channels.begin(), channels.end(), [](int channel) {
        return channel >= 0 && channel < archive::kArchiveChannelCount;
    });
}

// A new folder in the temporary folder, or nothing with the reason in error.
std::optional<std::string> makeTemporaryFolder(std::string& error) {
    // temp_directory_path reports through failed and mkdtemp through errno; mkdtemp fills in the
    // XXXXXX of folder in place, hence folder.data().
    std::error_code failed;
    std::string folder =
        (std::filesystem::temp_directory_path(failed) / "kestrova-club-XXXXXX").string();
    if (failed || ::mkdtemp(folder.data()) == nullptr) {
        error = failed ? failed.message() : std::strerror(errno);
        return std::nullopt;
    }
    return folder;
}

// Called with the store holding a decoded group, the group's index there, and its number
// in the pass (from 1).
using DecodedGroup = std::function<void(const TelemetryStore& store, int g, int number)>;

// Decodes groups and hands each group to onGroup, or none when they do not all decode;
// returns whether they did.
bool decodeGroups(std::string_view groups, const DecodedGroup& onGroup) {
    // A store is some tens of kilobytes of grids: one serves every pass.
    static thread_local TelemetryStore store;
    // A pass joined from receptions that overlap may hold more groups than a data file: it
    // is decoded a data file's worth at a time, as each group decodes on its own. Every
    // chunk is checked before any group goes out, so that a damaged pass gives none.
    constexpr std::size_t kChunkBytes = static_cast<std::size_t>(kMaxGroups) * kBytesPerGroup;
    // Empty groups count as not decoding, so onGroup is never called for them.
    bool whole = !groups.empty();
    // Two rounds: the first decodes and checks every chunk delivering nothing, the second hands
    // groups out, so a damaged chunk anywhere keeps every group back.
    for (const bool delivering : {false, true}) {
        int number = 0;
        for (std::size_t at = 0; whole && at < groups.size(); at += kChunkBytes) {
            const std::string_view chunk = groups.substr(at, kChunkBytes);
            const int expected = static_cast<int>(chunk.size() / kBytesPerGroup);
            // One chunk needs no second decode to be delivered.
            if (delivering && groups.size() <= kChunkBytes) {
                for (int g = 0; g < expected; ++g) onGroup(store, g, ++number);
                continue;
            }
            const DecodeResult result = DecodeTelemetryBytes(DataFileTextOf(chunk), store);
            // A chunk is whole when it decodes, yields exactly expected groups and each of them is
            // complete.
            whole = result.outcome.ok() && store.groupCount() == expected;
            for (int g = 0; whole && g < expected; ++g) whole = IsCompleteGroup(store, g);
            // number runs on across chunks, so groups are numbered 1 to the pass's count; onGroup
            // must read the store before returning, since the next chunk's decode replaces it.
            for (int g = 0; whole && delivering && g < expected; ++g) onGroup(store, g, ++number);
        }
        if (!whole) break;
    }
    return whole;
}

// The records of groups decoded, numbered from 1; none when they do not decode.
std::vector<archive::GroupRecord> recordsOf(std::string_view groups) {
    std::vector<archive::GroupRecord> records;
    const bool whole =
        decodeGroups(groups, [&records](const TelemetryStore& store, int g, int number) {
            records.push_back(archive::RecordOfGroup(store, g));
            // The record's own number is replaced by its number across the whole pass.
            records.back().number = number;
        });
    if (!whole) records.clear();
    return records;
}

// The values of channels in groups decoded, channel after channel, as the cache keeps them;
// no groups when they do not decode.
archive::CachedValues valuesOf(std::string_view groups, const std::vector<int>& channels) {
    std::vector<const ReportChannel*> read;
    for (const int channel : channels) {
        read.push_back(&ReportChannels()[static_cast<std::size_t>(channel)]);
    }
    const auto count = static_cast<int>(groups.size() / kBytesPerGroup);
    archive::CachedValues decoded;
    decoded.values.resize(read.size() * static_cast<std::size_t>(count));
    const bool whole = decodeGroups(groups, [&](const TelemetryStore& store, int g, int number) {
        for (std::size_t c = 0; c < read.size(); ++c) {
            // Values lie channel after channel: channel c's value for group number n sits at c *
            // count + n - 1. Example: two channels and three groups put the second channel's
            // second group at 1 * 3 + 1 = 4.
            decoded.values[c * static_cast<std::size_t>(count) + static_cast<std::size_t>(number) -
                           1] = ChannelValue(store, *read[c], g);
        }
    });
    // A pass that does not decode comes back with no groups and no values.
    decoded.groupCount = whole ? count : 0;
    if (!whole) decoded.values.clear();
    return decoded;
}

// How many passes' groups one statement reads from the club when the cache lacks them.
constexpr std::size_t kDecodeBatch = 1000;

}  // namespace

// Decodes four made-up groups for every channel and strings their values after the version, a
// missing value as "-". The result goes to ValuesCache::Open with the cache path, so it differs
// whenever the version or the way these groups decode differs.
std::string DecoderMark() {
    // Groups of varied bytes, each frame's first byte of the parity the decoder expects.
    std::string groups;
    for (int g = 0; g < 4; ++g) {
        for (int i = 0; i < kBytesPerGroup; ++i) {
            char byte = static_cast<char>((g * 89 + i * 37 + i * i) & 0xff);
            if (i == 0) byte = static_cast<char>(byte & ~1);
            if (i == kBytesPerGroup / 2) byte = static_cast<char>(byte | 1);
            groups += byte;
        }
    }
    std::vector<int> channels;
    for (int channel = 0; channel < archive::kArchiveChannelCount; ++channel) {
        channels.push_back(channel);
    }
    std::string mark = KESTROVA_VERSION;
    for (const std::optional<double>& value : valuesOf(groups, channels).values) {
        mark += value ? ";" + std::to_string(*value) : ";-";
    }
    return mark;
}

// Each reception adds its content hash and its first group's place as four bytes, most significant
// first. Example: a reception starting at group 3 adds bytes 00 00 00 03 after its hash. The key
// changes when a reception comes, goes or moves, and depends on the receptions' order.
std::string ContentKeyOf(const ClubPass& pass) {
    std::string key;
    for (const ClubReception& reception : pass.receptions) {
        key += reception.contentHash;
        const auto place = static_cast<std::uint32_t>(reception.firstGroup);
        for (int shift = 24; shift >= 0; shift -= 8) {
            key += static_cast<char>((place >> shift) & 0xff);
        }
    }
    return key;
}

// Each byte becomes two upper-case hex digits followed by a space, or by \r\n after every kColumns
// bytes; the reserve counts three characters a byte plus one for each line's \r. Example: byte
// 0x0A becomes "0A".
std::string DataFileTextOf(std::string_view groups) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(groups.size() * 3 + groups.size() / kColumns);
    for (std::size_t at = 0; at < groups.size(); ++at) {
        const auto byte = static_cast<unsigned char>(groups[at]);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
        text += (at + 1) % kColumns == 0 ? "\r\n" : " ";
    }
    return text;
}

// Splits groupCount into spans of kMaxGroups, the last holding the rest. Example: kMaxGroups + 3
// gives {0, kMaxGroups} and {kMaxGroups, 3}; 0 gives none.
std::vector<GroupSpan> DataFileSpansOf(int groupCount) {
    std::vector<GroupSpan> spans;
    for (int first = 0; first < groupCount; first += kMaxGroups) {
        spans.push_back({first, std::min(kMaxGroups, groupCount - first)});
    }
    return spans;
}

// Needs the groups of the pass and of its receptions read. For each place in conflictGroups, every
// reception covering it is compared with the group shown; readings equal to it come first, then
// the others, each set in reception order, with its count of differing bytes.
std::vector<archive::ReadingConflict> ConflictsOf(const ClubPass& pass) {
    std::vector<archive::ReadingConflict> conflicts;
    for (const int place : pass.conflictGroups) {
        const std::string_view shown =
            std::string_view(pass.groups)
                .substr(static_cast<std::size_t>(place) * kBytesPerGroup, kBytesPerGroup);
        // place + 1 numbers the group from 1.
        archive::ReadingConflict conflict{pass.id, pass.time, place + 1, {}};
        std::vector<archive::ReadingConflict::Reading> others;
        for (const ClubReception& reception : pass.receptions) {
            // Example: a reception beginning at place 4 holds place 6 as its group 2 (at = 2); one
            // beginning at 7, or too short to reach place 6, is left out.
            const int at = place - reception.firstGroup;
            if (at < 0 ||
                static_cast<std::size_t>(at + 1) * kBytesPerGroup > reception.groups.size()) {
                continue;
            }
            const std::string_view read =
                std::string_view(reception.groups)
                    .substr(static_cast<std::size_t>(at) * kBytesPerGroup, kBytesPerGroup);
            const int differing = differingBytes(read, shown);
            archive::ReadingConflict::Reading reading{reception.station, reception.time,
                                                      reception.fileName, differing};
            (differing == 0 ? conflict.readings : others).push_back(std::move(reading));
        }
        conflict.readings.insert(conflict.readings.end(), others.begin(), others.end());
        conflicts.push_back(std::move(conflict));
    }
    return conflicts;
}

// The listing cache lives in the values cache's folder, or is given an empty folder when there is
// no cache path.
ClubArchive::ClubArchive(std::unique_ptr<Club> club, std::string cachePath)
    : club_(std::move(club)),
      cachePath_(std::move(cachePath)),
      listings_(cachePath_.empty() ? std::string()
                                   : std::filesystem::path(cachePath_).parent_path().string()) {}

ClubArchive::~ClubArchive() = default;

std::string ClubArchive::name() const {
    return club_->address().shown;
}

// passes_ is dropped so the next use reads the club again. Only Unreachable becomes Failed; every
// other club status, Stopped included, becomes NotAnArchive.
ArchiveOutcome ClubArchive::failed(const ClubOutcome& outcome) {
    passes_.reset();
    return {outcome.status == ClubStatus::Unreachable ? ArchiveStatus::Failed
                                                      : ArchiveStatus::NotAnArchive,
            outcome.message};
}

// Left lists through listPasses and the listing cache without groups; Read brings every group.
// passes_ is replaced only on success.
ArchiveOutcome ClubArchive::readClub(ClubGroups groups) {
    std::vector<ClubPass> read;
    Listed listed = Listed::FromClub;
    const ClubOutcome outcome = groups == ClubGroups::Left
                                    ? club_->listPasses(read, listings_, listed)
                                    : club_->readPasses(read, groups);
    if (!outcome.ok()) return failed(outcome);
    passes_ = std::move(read);
    return {};
}

// Reads the club only when no list is held; the pointer handed back stays good until passes_ is
// reset or read again.
ArchiveOutcome ClubArchive::passes(std::vector<ClubPass>*& passes) {
    if (!passes_) {
        if (const ArchiveOutcome outcome = readClub(ClubGroups::Left); !outcome.ok()) {
            return outcome;
        }
    }
    passes = &*passes_;
    return {};
}

archive::ValuesCache& ClubArchive::cache() {
    // Opened on first use, so DecoderMark's decoding runs only when values are needed.
    if (!cache_) cache_ = archive::ValuesCache::Open(cachePath_, DecoderMark());
    return *cache_;
}

// One entry per pass id: a pass failing in several ways is named once, with its first reason.
void ClubArchive::skip(const ClubPass& pass, const std::string& reason) {
    if (std::none_of(skipped_.begin(), skipped_.end(),
                     [&](const archive::DamagedPass& known) { return known.id == pass.id; })) {
        skipped_.push_back({pass.id, pass.time, fileNameOf(pass), reason});
    }
}

// Needs passes_ read and in time order, as the club lists them. Returns the half-open index range
// of passes with from <= time <= to, a missing bound being open. Example: times 10, 20, 20, 30
// with from = to = 20 give {1, 3}.
std::pair<std::size_t, std::size_t> ClubArchive::within(const archive::TimeRange& range) const {
    const std::vector<ClubPass>& all = *passes_;
    const auto first = range.from ? std::lower_bound(all.begin(), all.end(), *range.from,
                                                     [](const ClubPass& pass, UnixSeconds time) {
                                                         return pass.time < time;
                                                     })
                                  : all.begin();
    const auto end = range.to ? std::upper_bound(first, all.end(), *range.to,
                                                 [](UnixSeconds time, const ClubPass& pass) {
                                                     return time < pass.time;
                                                 })
                              : all.end();
    return {static_cast<std::size_t>(first - all.begin()),
            static_cast<std::size_t>(end - all.begin())};
}

bool ClubArchive::decode(const ClubPass& pass, std::vector<archive::GroupRecord>& groups) {
    groups = recordsOf(pass.groups);
    if (groups.empty()) skip(pass, "its groups do not decode");
    return !groups.empty();
}

// Gathers up to kDecodeBatch passes from first on that the cache has nothing for, brings all their
// groups in one readGroups call, caches their values and drops their groups. The pass at first is
// among them, since historyRows calls this on its cache miss.
ArchiveOutcome ClubArchive::decodeAhead(std::size_t first, std::size_t end,
                                        const std::vector<int>& channels) {
    std::vector<ClubPass*> lacking;
    archive::CachedValues ignored;
    for (std::size_t p = first; p < end && lacking.size() < kDecodeBatch; ++p) {
        ClubPass& pass = (*passes_)[p];
        if (cache().find(ContentKeyOf(pass), channels, ignored) == archive::Cached::Nothing) {
            lacking.push_back(&pass);
        }
    }
    if (const ClubOutcome outcome = club_->readGroups(lacking); !outcome.ok()) {
        return failed(outcome);
    }
    for (ClubPass* pass : lacking) {
        // Groups no longer at the club leave the pass out of the cache, and of the reading.
        if (pass->groups.empty()) continue;
        cache().add(ContentKeyOf(*pass), channels, valuesOf(pass->groups, channels));
        // Only the values stay: the groups of ten years would take tens of megabytes.
        pass->groups = std::string();
        for (ClubReception& reception : pass->receptions) reception.groups = std::string();
    }
    cache().keepAdded();
    return {};
}

// Reads the club afresh on each call instead of using passes_, so the listing shows the club as it
// is now.
ArchiveOutcome ClubArchive::listPasses(const archive::TimeRange& range,
                                       std::vector<archive::PassSummary>& passes,
                                       archive::Listing) {
    // A club keeps no revisions: every pass it shows is current.
    passes.clear();
    if (const ArchiveOutcome outcome = readClub(ClubGroups::Left); !outcome.ok()) return outcome;
    const auto [first, end] = within(range);
    for (std::size_t p = first; p < end; ++p) passes.push_back(summaryOf((*passes_)[p]));
    return {};
}

// found stays false both for an id not listed and for a pass whose groups are no longer at the
// club; groups read stay in the listed pass for later calls.
ArchiveOutcome ClubArchive::passText(std::int64_t id, archive::PassSummary& pass,
                                     std::string& rawText, bool& found) {
    found = false;
    std::vector<ClubPass>* all = nullptr;
    if (const ArchiveOutcome outcome = passes(all); !outcome.ok()) return outcome;
    const auto listed =
        std::find_if(all->begin(), all->end(), [id](const ClubPass& one) { return one.id == id; });
    if (listed == all->end()) return {};
    if (listed->groups.empty()) {
        if (const ClubOutcome outcome = club_->readGroups({&*listed}); !outcome.ok()) {
            return failed(outcome);
        }
    }
    // Groups no longer at the club: the pass has gone.
    if (listed->groups.empty()) return {};
    pass = summaryOf(*listed);
    rawText = DataFileTextOf(listed->groups);
    found = true;
    return {};
}

ArchiveOutcome ClubArchive::history(int channel, const archive::TimeRange& range,
                                    std::vector<archive::HistoryPoint>& points) {
    points.clear();
    // Groups without a value for the channel are left out; the sink always asks for more.
    return historyRows({channel}, range, [&points](const archive::HistoryRow& row) {
        if (row.values[0]) points.push_back({row.time, row.passId, row.group, *row.values[0]});
        return true;
    });
}

// skipped_ is cleared first, so afterwards it names only the passes of this reading.
ArchiveOutcome ClubArchive::historyRows(const std::vector<int>& channels,
                                        const archive::TimeRange& range,
                                        const archive::HistoryRowSink& sink) {
    if (!takesChannels(channels)) {
        return {ArchiveStatus::Failed, "the club \"" + name() + "\" keeps no such channel"};
    }
    std::vector<ClubPass>* all = nullptr;
    if (const ArchiveOutcome outcome = passes(all); !outcome.ok()) return outcome;
    skipped_.clear();
    const auto [first, end] = within(range);
    archive::HistoryRow row;
    row.values.resize(channels.size());
    // Without a channel asked, the first one's values tell each pass's groups.
    const std::vector<int> cached = channels.empty() ? std::vector<int>{0} : channels;
    archive::CachedValues found;
    // The guard calls endReading on every way out, the early returns below included.
    struct EndReading {
        archive::ValuesCache& cache;
        ~EndReading() { cache.endReading(); }
    } endReading{cache()};
    cache().preload(end - first, cached);
    for (std::size_t p = first; p < end; ++p) {
        const ClubPass& pass = (*all)[p];
        const std::string key = ContentKeyOf(pass);
        archive::Cached held = cache().find(key, cached, found);
        // On a miss, a batch beginning at this pass is decoded and cached, so the passes after it
        // are mostly found without another trip to the club; the lookup is then repeated.
        if (held == archive::Cached::Nothing) {
            if (const ArchiveOutcome outcome = decodeAhead(p, end, cached); !outcome.ok()) {
                return outcome;
            }
            held = cache().find(key, cached, found);
        }
        if (held == archive::Cached::DoesNotDecode) {
            skip(pass, "its groups do not decode");
            continue;
        }
        if (held == archive::Cached::Nothing) {
            skip(pass, "a station took back its reception while the club was read");
            continue;
        }
        row.time = pass.time;
        row.passId = pass.id;
        row.fileName = fileNameOf(pass);
        // found.values is laid out as valuesOf builds it: channel c at group g is at c * groups +
        // g. Example: with three groups, the second channel's first group is at index 3.
        const auto groups = static_cast<std::size_t>(found.groupCount);
        for (std::size_t g = 0; g < groups; ++g) {
            row.group = static_cast<int>(g) + 1;
            for (std::size_t c = 0; c < channels.size(); ++c) {
                row.values[c] = found.values[c * groups + g];
            }
            // A sink returning false ends the reading at once, with an Ok outcome.
            if (!sink(row)) return {};
        }
    }
    return {};
}

// Reads the club afresh and brings groups only for passes with more than one reception.
ArchiveOutcome ClubArchive::conflicts(const archive::TimeRange& range,
                                      std::vector<archive::ReadingConflict>& found) {
    found.clear();
    if (const ArchiveOutcome outcome = readClub(ClubGroups::Left); !outcome.ok()) return outcome;
    const auto [first, end] = within(range);
    // Only stations' readings can differ: the groups of passes of one reception stay there.
    std::vector<ClubPass*> shared;
    for (std::size_t p = first; p < end; ++p) {
        if ((*passes_)[p].receptions.size() > 1) shared.push_back(&(*passes_)[p]);
    }
    if (const ClubOutcome outcome = club_->readGroups(shared); !outcome.ok()) {
        return failed(outcome);
    }
    for (const ClubPass* pass : shared) {
        for (archive::ReadingConflict& conflict : ConflictsOf(*pass)) {
            found.push_back(std::move(conflict));
        }
    }
    return {};
}

// Reads every group, writes the passes into a new SQLite archive in a temporary folder and has
// that archive write the backup to destination. The inner block ends the copy before the folder is
// removed, and the folder is removed whether or not the backup succeeded.
ArchiveOutcome ClubArchive::backup(const std::string& destination) {
    if (const ArchiveOutcome outcome = readClub(ClubGroups::Read); !outcome.ok()) return outcome;
    std::string reason;
    const std::optional<std::string> folder = makeTemporaryFolder(reason);
    if (!folder) {
        return {ArchiveStatus::Failed,
                "The backup \"" + destination +
                    "\" is not written: no temporary folder can be made: " + reason + "."};
    }
    const auto removeFolder = [&folder] {
        std::error_code ignored;
        std::filesystem::remove_all(*folder, ignored);
    };
    ArchiveOutcome outcome;
    {
        std::unique_ptr<archive::Archive> copy =
            archive::Archive::Open(*folder + "/archive.sqlite", outcome);
        // A pass joined of more groups than a data file holds goes in as several passes of
        // a data file's groups each, so that the copy keeps every group.
        std::size_t next = 0;
        std::vector<archive::GroupRecord> groups;
        std::vector<GroupSpan> spans;
        std::size_t span = 0;
        std::vector<archive::AddedPass> added;
        // A generator: each call fills input with the next data file's worth of groups and returns
        // true, or false once all passes are done; next, span, spans and groups keep its place
        // between calls.
        const auto nextPass = [&](archive::PassInput& input) {
            while (next < passes_->size()) {
                const ClubPass& pass = (*passes_)[next];
                if (span == 0) {
                    // A pass that does not decode is passed over here, and decode names it in
                    // skipped_.
                    if (!decode(pass, groups)) {
                        ++next;
                        continue;
                    }
                    spans = DataFileSpansOf(static_cast<int>(groups.size()));
                }
                const auto [first, count] = spans[span];
                const auto from = groups.begin() + first;
                input.groups.assign(from, from + count);
                // Each part is numbered from 1 as a data file of its own. Example: a pass of
                // kMaxGroups + 5 groups gives a first input of kMaxGroups groups, then one
                // numbered 1 to 5 whose raw text starts at byte kMaxGroups * kBytesPerGroup.
                for (int g = 0; g < count; ++g) {
                    input.groups[static_cast<std::size_t>(g)].number = g + 1;
                }
                input.time = pass.time;
                input.fileName = fileNameOf(pass);
                input.rawText =
                    DataFileTextOf(std::string_view(pass.groups)
                                       .substr(static_cast<std::size_t>(first) * kBytesPerGroup,
                                               static_cast<std::size_t>(count) * kBytesPerGroup));
                input.filePath.clear();
                if (++span == spans.size()) {
                    span = 0;
                    ++next;
                }
                return true;
            }
            return false;
        };
        // Without a copy, outcome stays as Open set it.
        if (copy != nullptr) outcome = copy->addPasses(nextPass, added);
        if (outcome.ok()) outcome = copy->backup(destination);
        if (copy != nullptr && outcome.ok()) outcome = copy->close();
    }
    removeFolder();
    return outcome;
}

// Reads every group and decodes each pass's joined groups, then each reception's groups alone,
// stopping at a pass's first failure; as skip keeps one entry per pass, damaged names each failing
// pass once. problems is left empty.
ArchiveOutcome ClubArchive::check(std::vector<std::string>& problems,
                                  std::vector<archive::DamagedPass>& damaged) {
    problems.clear();
    damaged.clear();
    if (const ArchiveOutcome outcome = readClub(ClubGroups::Read); !outcome.ok()) return outcome;
    skipped_.clear();
    std::vector<archive::GroupRecord> groups;
    for (const ClubPass& pass : *passes_) {
        // Each station's own reading must decode too, not only the one shown.
        bool whole = decode(pass, groups);
        for (const ClubReception& reception : pass.receptions) {
            if (!whole) break;
            // A pass holding only this reception, under the pass's id, so a failure is named for
            // the pass and fileNameOf has a reception to read.
            ClubPass alone{pass.id, pass.time, reception.groups, {}, {reception}};
            whole = decode(alone, groups);
        }
    }
    damaged = skipped_;
    return {};
}

}  // namespace kestrova::club
