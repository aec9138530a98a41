#include "archive/ValuesCache.h"

#include <sqlite3.h>

#include <filesystem>
#include <optional>

#include "archive/CompactStorage.h"
#include "archive/SqliteCalls.h"

namespace kestrova::archive {

namespace {

// The mark of the cache in its database header (PRAGMA application_id): "KS4V".
constexpr int kCacheId = 0x4B533456;

// A content's key and whether its groups decode; then each channel's values of its groups
// (PackChannelValues), the channel first so that the rows of one channel lie together.
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS decoder (mark BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS content (key BLOB PRIMARY KEY, decodes INTEGER NOT NULL) "
    "WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS channel_values (channel INTEGER NOT NULL, key BLOB NOT NULL, "
    "vals BLOB NOT NULL, PRIMARY KEY (channel, key)) WITHOUT ROWID;";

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

// Makes db a cache of decoderMark: its tables, emptied when another decoder wrote them.
// False when it is no cache of this program's (another program's file, a damaged one) or
// cannot be written.
bool prepare(sqlite3* db, const std::string& decoderMark) {
    int id = 0;
    int tables = 0;
    if (pragmaNumber(db, "PRAGMA application_id", id) != SQLITE_OK ||
        pragmaNumber(db, "SELECT count(*) FROM sqlite_schema", tables) != SQLITE_OK) {
        return false;
    }
    if (id != kCacheId && tables != 0) return false;
    // The usual opening: a cache of this decoder, nothing to write.
    if (id == kCacheId && markOf(db) == decoderMark) return true;
    // Readers never wait for a writer, and a writer only for another one.
    if (execute(db, "PRAGMA journal_mode = WAL") != SQLITE_OK) return false;
    Transaction transaction(db);
    if (transaction.begin() != SQLITE_OK) return false;
    if (execute(db, ("PRAGMA application_id = " + std::to_string(kCacheId)).c_str()) != SQLITE_OK ||
        execute(db, kTables) != SQLITE_OK) {
        return false;
    }
    // Another program may have marked it meanwhile.
    if (markOf(db) == decoderMark) return transaction.commit() == SQLITE_OK;
    if (execute(db, "DELETE FROM decoder; DELETE FROM content; DELETE FROM channel_values") !=
        SQLITE_OK) {
        return false;
    }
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
    findValues_ = std::make_unique<Statement>(
        db_, "SELECT vals FROM channel_values WHERE channel = ?1 AND key = ?2");
    findContent_ = std::make_unique<Statement>(db_, "SELECT decodes FROM content WHERE key = ?1");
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
    findValues_ = std::make_unique<Statement>(
        db_, "SELECT vals FROM channel_values WHERE channel = ?1 AND key = ?2");
    findContent_ = std::make_unique<Statement>(db_, "SELECT decodes FROM content WHERE key = ?1");
}

Cached ValuesCache::find(std::string_view key, const std::vector<int>& channels,
                         CachedValues& found) {
    found.groupCount = 0;
    found.values.clear();
    if (!reading_) reading_ = execute(db_, "BEGIN") == SQLITE_OK;
    // Every channel's row lists every group: without a channel asked, the first one's
    // tells the groups.
    const std::vector<int> read = channels.empty() ? std::vector<int>{0} : channels;
    for (std::size_t c = 0; c < read.size(); ++c) {
        Statement& statement = *findValues_;
        statement.bind(1, static_cast<std::int64_t>(read[c]));
        bindKey(statement, 2, key);
        const int code = statement.step();
        if (code != SQLITE_ROW) {
            statement.reset();
            if (c > 0) return Cached::Nothing;
            bindKey(*findContent_, 1, key);
            const bool undecodable =
                findContent_->step() == SQLITE_ROW && findContent_->int64(0) == 0;
            findContent_->reset();
            return undecodable ? Cached::DoesNotDecode : Cached::Nothing;
        }
        GroupValues values(statement.blob(0));
        int group = 0;
        int count = 0;
        std::optional<double> value;
        bool inOrder = true;
        while (inOrder && values.next(group, value)) {
            inOrder = group == ++count;
            if (!channels.empty()) found.values.push_back(value);
        }
        statement.reset();
        if (!inOrder || values.damaged() || count == 0 || (c > 0 && count != found.groupCount)) {
            return Cached::Nothing;
        }
        found.groupCount = count;
    }
    return Cached::Values;
}

void ValuesCache::endReading() {
    if (reading_) execute(db_, "COMMIT");
    reading_ = false;
}

void ValuesCache::add(std::string key, const std::vector<GroupRecord>& groups) {
    Entry entry{std::move(key), !groups.empty(), {}};
    if (entry.decodes) {
        std::vector<int> numbers;
        for (std::size_t g = 0; g < groups.size(); ++g) numbers.push_back(static_cast<int>(g) + 1);
        std::vector<std::optional<double>> values(groups.size());
        for (std::size_t c = 0; c < kArchiveChannelCount; ++c) {
            for (std::size_t g = 0; g < groups.size(); ++g) values[g] = groups[g].values[c];
            entry.packed.push_back(PackChannelValues(numbers, values));
        }
    }
    pending_.push_back(std::move(entry));
}

bool ValuesCache::write() {
    Transaction transaction(db_);
    if (transaction.begin() != SQLITE_OK) return false;
    Statement content(db_, "INSERT OR REPLACE INTO content (key, decodes) VALUES (?1, ?2)");
    Statement values(db_,
                     "INSERT OR REPLACE INTO channel_values (channel, key, vals) "
                     "VALUES (?1, ?2, ?3)");
    if (content.prepareCode() != SQLITE_OK || values.prepareCode() != SQLITE_OK) return false;
    for (const Entry& entry : pending_) {
        content.bindBlob(1, entry.key);
        content.bind(2, static_cast<std::int64_t>(entry.decodes ? 1 : 0));
        if (content.step() != SQLITE_DONE) return false;
        content.reset();
        for (std::size_t c = 0; c < entry.packed.size(); ++c) {
            values.bind(1, static_cast<std::int64_t>(c));
            values.bindBlob(2, entry.key);
            values.bindBlob(3, entry.packed[c]);
            if (values.step() != SQLITE_DONE) return false;
            values.reset();
        }
    }
    return transaction.commit() == SQLITE_OK;
}

void ValuesCache::keepAdded() {
    endReading();
    if (!write()) {
        fallBackToMemory();
        // A database in memory takes what it is given.
        static_cast<void>(write());
    }
    pending_.clear();
}

}  // namespace kestrova::archive
