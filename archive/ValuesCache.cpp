#include "archive/ValuesCache.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "archive/CompactStorage.h"
#include "archive/SqliteCalls.h"

namespace kestrova::archive {

namespace {

// The mark of the cache in its database header (PRAGMA application_id): "KS4V".
constexpr int kCacheId = 0x4B533456;

// The layout of the cache's tables (PRAGMA user_version): a cache of another layout is
// made anew.
constexpr int kCacheLayout = 2;

// A content's key and whether its groups decode; then each channel's values of its groups
// (PackChannelValues), the channel first so that the rows of one channel lie together, in
// the order the contents came, which is the order they are read in again: a batch of
// contents adds to the ends of the channels' rows, not all over the file.
constexpr const char* kTables =
    "CREATE TABLE decoder (mark BLOB NOT NULL);"
    "CREATE TABLE content (id INTEGER PRIMARY KEY, key BLOB NOT NULL UNIQUE, "
    "decodes INTEGER NOT NULL);"
    "CREATE TABLE channel_values (channel INTEGER NOT NULL, content_id INTEGER NOT NULL, "
    "vals BLOB NOT NULL, PRIMARY KEY (channel, content_id)) WITHOUT ROWID;";

// How long a program waits for another one writing the cache before it goes on in memory.
constexpr int kBusyTimeoutMs = 2000;

sqlite3* openDatabase(const std::string& name) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // A history looks up every pass's values: read through a map of the file, not a call
    // for every page.
    execute(db, "PRAGMA mmap_size = 1073741824");
    // The pages a batch of contents adds stay in memory until it is written.
    execute(db, "PRAGMA cache_size = -32768");
    return db;
}

int pragmaNumber(sqlite3* db, const char* pragma, int& number) {
    Statement statement(db, pragma);
    if (statement.prepareCode() != SQLITE_OK) return statement.prepareCode();
    const int code = statement.step();
    if (code != SQLITE_ROW) return code;
    number = static_cast<int>(statement.int64(0));
    return SQLITE_OK;
}

// The mark of the decoder that wrote db's values; nothing when there is none.
std::optional<std::string> markOf(sqlite3* db) {
    Statement mark(db, "SELECT mark FROM decoder");
    if (mark.prepareCode() != SQLITE_OK || mark.step() != SQLITE_ROW) return std::nullopt;
    return std::string(mark.blob(0));
}

// Makes db a cache of decoderMark: its tables, made anew when another decoder or another
// layout wrote them. False when it is no cache of this program's (another program's file,
// a damaged one) or cannot be written.
bool prepare(sqlite3* db, const std::string& decoderMark) {
    int id = 0;
    int tables = 0;
    int layout = 0;
    if (pragmaNumber(db, "PRAGMA application_id", id) != SQLITE_OK ||
        pragmaNumber(db, "SELECT count(*) FROM sqlite_schema", tables) != SQLITE_OK ||
        pragmaNumber(db, "PRAGMA user_version", layout) != SQLITE_OK) {
        return false;
    }
    if (id != kCacheId && tables != 0) return false;
    // The usual opening: a cache of this decoder, nothing to write.
    if (id == kCacheId && layout == kCacheLayout && markOf(db) == decoderMark) return true;
    // Readers never wait for a writer, and a writer only for another one.
    if (execute(db, "PRAGMA journal_mode = WAL") != SQLITE_OK) return false;
    Transaction transaction(db);
    if (transaction.begin() != SQLITE_OK) return false;
    // Another program may have made it meanwhile.
    if (pragmaNumber(db, "PRAGMA user_version", layout) != SQLITE_OK) return false;
    if (layout == kCacheLayout && markOf(db) == decoderMark) {
        return transaction.commit() == SQLITE_OK;
    }
    const std::string anew =
        "DROP TABLE IF EXISTS decoder; DROP TABLE IF EXISTS content; "
        "DROP TABLE IF EXISTS channel_values; PRAGMA application_id = " +
        std::to_string(kCacheId) + "; PRAGMA user_version = " + std::to_string(kCacheLayout) + ";" +
        kTables;
    if (execute(db, anew.c_str()) != SQLITE_OK) return false;
    const int marked = runStatement(db, "INSERT INTO decoder (mark) VALUES (?1)",
                                    [&](Statement& insert) { insert.bindBlob(1, decoderMark); });
    return marked == SQLITE_OK && transaction.commit() == SQLITE_OK;
}

void bindKey(Statement& statement, int index, std::string_view key) {
    sqlite3_bind_blob(statement.get(), index, key.data(), static_cast<int>(key.size()),
                      SQLITE_STATIC);
}

sqlite3* memoryDatabase() {
    sqlite3* db = openDatabase(":memory:");
    if (db != nullptr) execute(db, kTables);
    return db;
}

}  // namespace

namespace {

// Appends the values of one channel's entry to values (when keep), with their count in
// count; false when the entry cannot be read back or numbers its groups out of order.
bool unpack(std::string_view packed, bool keep, std::vector<std::optional<double>>& values,
            int& count) {
    GroupValues unpacked(packed);
    int group = 0;
    count = 0;
    std::optional<double> value;
    bool inOrder = true;
    while (inOrder && unpacked.next(group, value)) {
        inOrder = group == ++count;
        if (keep) values.push_back(value);
    }
    return inOrder && !unpacked.damaged() && count > 0;
}

}  // namespace

// The entries of some channels as preload read them, kept flat: their bytes in one string,
// found through an open-addressed table of their keys' hashes. A history looks up tens of
// thousands in the order they were added, which this keeps close together in memory.
class PreloadedValues {
public:
    struct Entry {
        std::size_t hash = 0;
        std::size_t keyAt = 0;
        std::size_t keySize = 0;
        bool decodes = false;
        bool whole = true;  // holds the values of every channel, where it decodes
    };

    explicit PreloadedValues(std::vector<int> channels) : channels_(std::move(channels)) {}

    const std::vector<int>& channels() const { return channels_; }

    // Contents go in by ascending id, then each channel's values by ascending content id.
    void addContent(std::int64_t id, std::string_view key, bool decodes) {
        entries_.push_back(
            {std::hash<std::string_view>()(key), bytes_.size(), key.size(), decodes, true});
        ids_.push_back(id);
        bytes_ += key;
        packed_.resize(packed_.size() + channels_.size());
    }
    void startChannel(std::size_t c) {
        channel_ = c;
        next_ = 0;
    }
    void addValues(std::int64_t id, std::string_view packed) {
        while (next_ < ids_.size() && ids_[next_] < id) ++next_;
        if (next_ == ids_.size() || ids_[next_] != id) return;
        packed_[next_ * channels_.size() + channel_] = {bytes_.size(), packed.size()};
        bytes_ += packed;
    }
    // Leaves out the entries lacking a channel's values, which find looks up in the
    // database as before, and lays out the table.
    void finish() {
        ids_ = {};
        slots_.assign(std::max<std::size_t>(16, entries_.size() * 2), 0);
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            Entry& entry = entries_[e];
            for (std::size_t c = 0; entry.decodes && c < channels_.size(); ++c) {
                entry.whole = entry.whole && packed_[e * channels_.size() + c].second > 0;
            }
            if (!entry.whole) continue;
            std::size_t slot = entry.hash % slots_.size();
            while (slots_[slot] != 0) slot = (slot + 1) % slots_.size();
            slots_[slot] = static_cast<std::uint32_t>(e + 1);
        }
    }
    bool empty() const { return entries_.empty(); }

    // The entry of key; nullptr when none was read.
    const Entry* find(std::string_view key) const {
        if (slots_.empty()) return nullptr;
        const std::size_t hash = std::hash<std::string_view>()(key);
        for (std::size_t slot = hash % slots_.size(); slots_[slot] != 0;
             slot = (slot + 1) % slots_.size()) {
            const Entry& entry = entries_[slots_[slot] - 1];
            if (entry.hash == hash &&
                std::string_view(bytes_).substr(entry.keyAt, entry.keySize) == key) {
                return &entry;
            }
        }
        return nullptr;
    }
    std::string_view packed(const Entry& entry, std::size_t c) const {
        const auto e = static_cast<std::size_t>(&entry - entries_.data());
        const auto [at, size] = packed_[e * channels_.size() + c];
        return std::string_view(bytes_).substr(at, size);
    }

private:
    std::vector<int> channels_;
    std::string bytes_;
    std::vector<Entry> entries_;
    std::vector<std::int64_t> ids_;
    // Where each entry's values of each channel lie in bytes_: entry e, channel c at
    // e * channels + c; none of size 0.
    std::vector<std::pair<std::size_t, std::size_t>> packed_;
    // Each an entry's index + 1; 0 for none.
    std::vector<std::uint32_t> slots_;
    std::size_t channel_ = 0;
    std::size_t next_ = 0;
};

std::unique_ptr<ValuesCache> ValuesCache::Open(const std::string& path,
                                               const std::string& decoderMark) {
    sqlite3* db = nullptr;
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        db = openDatabase(path);
        if (db != nullptr && !prepare(db, decoderMark)) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    if (db != nullptr) return std::unique_ptr<ValuesCache>(new ValuesCache(db, false));
    return std::unique_ptr<ValuesCache>(new ValuesCache(memoryDatabase(), true));
}

ValuesCache::ValuesCache(sqlite3* db, bool inMemory) : db_(db), inMemory_(inMemory) {
    prepareFinds();
}

void ValuesCache::prepareFinds() {
    findValues_ = std::make_unique<Statement>(
        db_, "SELECT vals FROM channel_values WHERE channel = ?1 AND content_id = ?2");
    findContent_ =
        std::make_unique<Statement>(db_, "SELECT id, decodes FROM content WHERE key = ?1");
}

ValuesCache::~ValuesCache() {
    endReading();
    findValues_.reset();
    findContent_.reset();
    sqlite3_close(db_);
}

void ValuesCache::fallBackToMemory() {
    endReading();
    findValues_.reset();
    findContent_.reset();
    sqlite3_close(db_);
    db_ = memoryDatabase();
    inMemory_ = true;
    prepareFinds();
}

Cached ValuesCache::find(std::string_view key, const std::vector<int>& channels,
                         CachedValues& found) {
    found.groupCount = 0;
    found.values.clear();
    // Every channel's row lists every group: without a channel asked, the first one's
    // tells the groups.
    const std::vector<int> read = channels.empty() ? std::vector<int>{0} : channels;
    const PreloadedValues::Entry* entry =
        preloaded_ && read == preloaded_->channels() ? preloaded_->find(key) : nullptr;
    if (entry != nullptr) {
        if (!entry->decodes) return Cached::DoesNotDecode;
        for (std::size_t c = 0; c < read.size(); ++c) {
            int count = 0;
            if (!unpack(preloaded_->packed(*entry, c), !channels.empty(), found.values, count) ||
                (c > 0 && count != found.groupCount)) {
                found.values.clear();
                found.groupCount = 0;
                return Cached::Nothing;
            }
            found.groupCount = count;
        }
        return Cached::Values;
    }
    if (!reading_) reading_ = execute(db_, "BEGIN") == SQLITE_OK;
    bindKey(*findContent_, 1, key);
    const bool held = findContent_->step() == SQLITE_ROW;
    const std::int64_t id = held ? findContent_->int64(0) : 0;
    const bool decodes = held && findContent_->int64(1) != 0;
    findContent_->reset();
    if (!held) return Cached::Nothing;
    if (!decodes) return Cached::DoesNotDecode;
    for (std::size_t c = 0; c < read.size(); ++c) {
        Statement& statement = *findValues_;
        statement.bind(1, static_cast<std::int64_t>(read[c]));
        statement.bind(2, id);
        if (statement.step() != SQLITE_ROW) {
            statement.reset();
            return Cached::Nothing;
        }
        int count = 0;
        const bool whole = unpack(statement.blob(0), !channels.empty(), found.values, count);
        statement.reset();
        if (!whole || (c > 0 && count != found.groupCount)) return Cached::Nothing;
        found.groupCount = count;
    }
    return Cached::Values;
}

void ValuesCache::preload(std::size_t lookups, const std::vector<int>& channels) {
    preloaded_.reset();
    if (!reading_) reading_ = execute(db_, "BEGIN") == SQLITE_OK;
    // Content ids only grow: the highest is at least how many contents are held.
    Statement highest(db_, "SELECT max(id) FROM content");
    if (highest.prepareCode() != SQLITE_OK || highest.step() != SQLITE_ROW ||
        static_cast<std::int64_t>(lookups) * 2 < highest.int64(0)) {
        return;
    }
    // Both scans go by content id, so that each channel's rows are matched to their
    // contents in one pass over both.
    Statement contents(db_, "SELECT id, key, decodes FROM content ORDER BY id");
    Statement values(db_,
                     "SELECT content_id, vals FROM channel_values WHERE channel = ?1 "
                     "ORDER BY content_id");
    if (contents.prepareCode() != SQLITE_OK || values.prepareCode() != SQLITE_OK) return;
    auto read =
        std::make_unique<PreloadedValues>(channels.empty() ? std::vector<int>{0} : channels);
    while (contents.step() == SQLITE_ROW) {
        read->addContent(contents.int64(0), contents.blob(1), contents.int64(2) != 0);
    }
    for (std::size_t c = 0; c < read->channels().size(); ++c) {
        values.bind(1, static_cast<std::int64_t>(read->channels()[c]));
        read->startChannel(c);
        while (values.step() == SQLITE_ROW) read->addValues(values.int64(0), values.blob(1));
        values.reset();
    }
    read->finish();
    if (!read->empty()) preloaded_ = std::move(read);
}

void ValuesCache::commitReading() {
    if (reading_) execute(db_, "COMMIT");
    reading_ = false;
}

void ValuesCache::endReading() {
    commitReading();
    preloaded_.reset();
}

void ValuesCache::add(std::string key, const std::vector<int>& channels,
                      const CachedValues& decoded) {
    Entry entry{std::move(key), decoded.groupCount > 0, {}};
    if (entry.decodes) {
        const auto groups = static_cast<std::size_t>(decoded.groupCount);
        std::vector<int> numbers;
        for (std::size_t g = 0; g < groups; ++g) numbers.push_back(static_cast<int>(g) + 1);
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const auto first = decoded.values.begin() + static_cast<std::ptrdiff_t>(c * groups);
            entry.packed.emplace_back(
                channels[c],
                PackChannelValues(numbers, {first, first + static_cast<std::ptrdiff_t>(groups)}));
        }
    }
    pending_.push_back(std::move(entry));
}

bool ValuesCache::write() {
    Transaction transaction(db_);
    if (transaction.begin() != SQLITE_OK) return false;
    Statement content(db_,
                      "INSERT INTO content (key, decodes) VALUES (?1, ?2) ON CONFLICT (key) "
                      "DO UPDATE SET decodes = excluded.decodes RETURNING id");
    Statement values(db_,
                     "INSERT OR REPLACE INTO channel_values (channel, content_id, vals) "
                     "VALUES (?1, ?2, ?3)");
    if (content.prepareCode() != SQLITE_OK || values.prepareCode() != SQLITE_OK) return false;
    for (const Entry& entry : pending_) {
        content.bindBlob(1, entry.key);
        content.bind(2, static_cast<std::int64_t>(entry.decodes ? 1 : 0));
        if (content.step() != SQLITE_ROW) return false;
        const std::int64_t id = content.int64(0);
        if (content.step() != SQLITE_DONE) return false;
        content.reset();
        for (const auto& [channel, packed] : entry.packed) {
            values.bind(1, static_cast<std::int64_t>(channel));
            values.bind(2, id);
            values.bindBlob(3, packed);
            if (values.step() != SQLITE_DONE) return false;
            values.reset();
        }
    }
    return transaction.commit() == SQLITE_OK;
}

void ValuesCache::keepAdded() {
    commitReading();
    if (!write()) {
        fallBackToMemory();
        // A database in memory takes what it is given.
        static_cast<void>(write());
    }
    pending_.clear();
}

}  // namespace kestrova::archive
