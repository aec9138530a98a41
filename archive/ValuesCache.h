#pragma once

// Decoded values kept by the content they were decoded from, for an archive that keeps
// groups, not values (a club, whose passes would otherwise be decoded again at every
// reading). An entry is found only by the content it was decoded from, so that it never
// goes stale; a cache written by a program that decodes differently (another version, a
// changed decoder) is emptied when opened. Standard library and SQLite only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/ArchiveChannels.h"

struct sqlite3;

namespace kestrova::archive {

class Statement;
class PreloadedValues;

// What the cache holds of one content.
enum class Cached {
    Nothing,        // not decoded yet
    Values,         // the values of its groups
    DoesNotDecode,  // its groups were decoded and do not decode
};

// A content's values as the cache gives them back.
struct CachedValues {
    int groupCount = 0;  // its groups are numbered 1 to groupCount
    // values[c * groupCount + g]: channel c of those asked in group g + 1.
    std::vector<std::optional<double>> values;
};

// The cache: one SQLite file that any number of programs share, or a database in memory
// for this run when the file cannot be used (no place for it, not writable, damaged, not
// a cache, locked too long). Owns its database connection.
class ValuesCache {
public:
    // Opens the cache at path (ValuesCachePath() in ArchivePath.h), making it and its folder when
    // missing. decoderMark stands for the decoder of this program (its version, values it decodes):
    // a cache of another mark is emptied first. Never fails: it falls back to memory.
    [[nodiscard]] static std::unique_ptr<ValuesCache> Open(const std::string& path,
                                                           const std::string& decoderMark);
    ~ValuesCache();
    ValuesCache(const ValuesCache&) = delete;
    ValuesCache& operator=(const ValuesCache&) = delete;

    // Whether this cache lives in memory only, for this run.
    [[nodiscard]] bool inMemory() const { return inMemory_; }

    // What the cache holds of content key; with Values, the values of channels (archive
    // channel numbers) in found. An entry that cannot be read back, or lacks a channel,
    // counts as Nothing. The
    // first find opens a read transaction that the next keepAdded or endReading ends: many
    // finds then share one lock of the file instead of taking it each.
    [[nodiscard]] Cached find(std::string_view key, const std::vector<int>& channels,
                              CachedValues& found);
    // Ends the reading of finds, so that other programs' writes can be moved into the file,
    // and drops what preload read.
    void endReading();

    // Readies the finds of channels that follow for lookups (how many contents they will
    // look up): when that is at least half of what the cache holds, its entries of channels
    // are read in two scans, which costs a fraction of looking each content up. Finds of
    // contents the scans did not meet, or of other channels, look them up as before. What a
    // content decodes to never changes, so what was read stays true until endReading.
    void preload(std::size_t lookups, const std::vector<int>& channels);

    // Adds what a content decoded to: the values of channels in its groups, numbered 1 on
    // (decoded as find gives them), or no groups when it does not decode. Each channel is
    // kept on its own, so that a history decodes only the channels it shows. Kept by
    // keepAdded.
    void add(std::string key, const std::vector<int>& channels, const CachedValues& decoded);
    // Writes what was added since the last call in one transaction. When the file cannot
    // take it, the cache goes on in memory for the rest of the run, with what was added.
    void keepAdded();

private:
    ValuesCache(sqlite3* db, bool inMemory);
    // Goes on with a cache in memory.
    void fallBackToMemory();
    void prepareFinds();
    // The pending entries into the database; false when it cannot take them.
    [[nodiscard]] bool write();
    void commitReading();

    struct Entry {
        std::string key;
        bool decodes = false;
        // Each channel's values, PackChannelValues.
        std::vector<std::pair<int, std::string>> packed;
    };

    sqlite3* db_;
    bool inMemory_;
    bool reading_ = false;
    std::unique_ptr<Statement> findValues_;
    std::unique_ptr<Statement> findContent_;
    std::vector<Entry> pending_;
    std::unique_ptr<PreloadedValues> preloaded_;
};

}  // namespace kestrova::archive
