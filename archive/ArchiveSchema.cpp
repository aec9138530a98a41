#include "archive/ArchiveSchema.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "archive/CompactStorage.h"
#include "archive/SqliteCalls.h"
#include "decoder/DataFileReader.h"

namespace kestrova::archive {

namespace {

// Each step below computes with its own copy of the rules it uses, as they were when the
// step was written, so that a later change of today's hash or packing never changes what
// an old archive is brought to.

// Schema 3: a pass's content (every complete group's bytes, as the decoder reads them, or
// the raw text without one) and its 64-bit FNV-1a hash in 16 hexadecimal digits.
namespace schema3 {

struct Content {
    std::string bytes;
    std::vector<int> completeGroups;
};

Content read(const std::string& rawText) {
    Content content;
    for (const DecodedGroup& group : ReadDecodedGroups(rawText).groups) {
        content.bytes += group.bytes;
        content.completeGroups.push_back(group.number);
    }
    if (content.completeGroups.empty()) content.bytes = rawText;
    return content;
}

std::string hash(const std::string& content) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : content) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace schema3

// Schema 5: one channel's values of a pass (a byte for the groups, then a varint a group:
// 0 none, 1 and the double's 8 bytes, else 2 + the zigzag of the change in thousandths)
// and a raw text compressed by zlib at its default level.
namespace schema5 {

void appendVarint(std::string& bytes, std::uint64_t number) {
    do {
        bytes += static_cast<char>((number & 0x7f) | (number > 0x7f ? 0x80 : 0));
        number >>= 7;
    } while (number != 0);
}

std::string packValues(const std::vector<int>& groups,
                       const std::vector<std::optional<double>>& values) {
    std::string bytes;
    bool oneToN = true;
    for (std::size_t i = 0; i < groups.size(); ++i)
        oneToN = oneToN && groups[i] == static_cast<int>(i) + 1;
    if (oneToN) {
        bytes += '\0';
    } else {
        bytes += static_cast<char>(groups.size());
        for (const int group : groups) bytes += static_cast<char>(group);
    }
    std::int64_t last = 0;
    for (const std::optional<double>& value : values) {
        if (!value) {
            appendVarint(bytes, 0);
            continue;
        }
        const double scaled = std::round(*value * 1000.0);
        if (std::fabs(scaled) < 9007199254740992.0 && scaled / 1000.0 == *value &&
            !(*value == 0 && std::signbit(*value))) {
            const auto thousandths = static_cast<std::int64_t>(scaled);
            const std::int64_t change = thousandths - last;
            appendVarint(bytes, 2 + ((static_cast<std::uint64_t>(change) << 1) ^
                                     static_cast<std::uint64_t>(change >> 63)));
            last = thousandths;
        } else {
            appendVarint(bytes, 1);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &*value, sizeof bits);
            for (int i = 0; i < 8; ++i, bits >>= 8) bytes += static_cast<char>(bits & 0xff);
        }
    }
    return bytes;
}

// The packed text, or nothing when zlib has no memory for it.
std::optional<std::string> packText(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        return std::nullopt;
    }
    packed.resize(size);
    return packed;
}

}  // namespace schema5

// The warnings of the check of mistyped rows, kept with each pass so that lists can mark
// the passes that have them.
constexpr const char* kPassWarningTable =
    "CREATE TABLE pass_warning ("
    " pass_id INTEGER NOT NULL REFERENCES pass(id) ON DELETE CASCADE,"
    " line INTEGER NOT NULL,"
    " col INTEGER NOT NULL,"
    " message TEXT NOT NULL);"
    "CREATE INDEX pass_warning_by_pass ON pass_warning (pass_id);";

// Column names of the group table as SQL, frozen with the schema.
std::string groupTableSql() {
    std::string sql =
        "CREATE TABLE grp ("
        " pass_id INTEGER NOT NULL REFERENCES pass(id) ON DELETE CASCADE,"
        " number INTEGER NOT NULL CHECK (number BETWEEN 1 AND 20)";
    for (const char* column : kStatusColumns)
        (sql += ", ") += column + std::string(" TEXT NOT NULL");
    for (const char* column : kChannelColumns) (sql += ", ") += column + std::string(" REAL");
    return sql + ", PRIMARY KEY (pass_id, number)) WITHOUT ROWID;";
}

// Passes archived before they were known by content get its hash, read again from their
// raw text, and lose the groups that had rows missing.
int identifyArchivedPasses(sqlite3* db) {
    return forEachPass(db, [db](std::int64_t id) {
        std::string rawText;
        {
            Statement read(db, "SELECT raw_text FROM pass_text WHERE pass_id = ?1");
            if (read.prepareCode() != SQLITE_OK) return read.prepareCode();
            read.bind(1, id);
            const int code = read.step();
            if (code != SQLITE_ROW) return code == SQLITE_DONE ? SQLITE_CORRUPT : code;
            rawText = read.text(0);
        }
        const schema3::Content content = schema3::read(rawText);
        // The numbers come from this reading, never from outside input.
        std::string complete;
        for (const int number : content.completeGroups) {
            complete += (complete.empty() ? "" : ",") + std::to_string(number);
        }
        int code = runStatement(
            db, "DELETE FROM grp WHERE pass_id = ?1 AND number NOT IN (" + complete + ")",
            [&](Statement& s) { s.bind(1, id); });
        const std::string hash = schema3::hash(content.bytes);
        if (code == SQLITE_OK) {
            code = runStatement(db,
                                "UPDATE pass SET content_hash = ?2, group_count ="
                                " (SELECT count(*) FROM grp WHERE pass_id = ?1) WHERE id = ?1",
                                [&](Statement& s) {
                                    s.bind(1, id);
                                    s.bindText(2, hash);
                                });
        }
        return code;
    });
}

// " main_relay, dcm, ...": the columns of the status items, each after prefix.
std::string statusColumnList() {
    std::string list;
    for (const char* column : kStatusColumns)
        list += (list.empty() ? "" : ", ") + std::string(column);
    return list;
}

std::string channelColumnList(const std::string& prefix) {
    std::string list;
    for (const char* column : kChannelColumns) list += ", " + prefix + column;
    return list;
}

// Schema 5: each set of status items once and the groups with its id, the values of each
// channel and pass in one row of channel_values (see CompactStorage.h), the raw texts
// compressed. compactArchivedPasses copies the passes over.
std::string compactSchemaSql() {
    std::string statusSet = "CREATE TABLE status_set (id INTEGER PRIMARY KEY";
    for (const char* column : kStatusColumns) {
        (statusSet += ", ") += column + std::string(" TEXT NOT NULL");
    }
    statusSet += ", UNIQUE (" + statusColumnList() + "));";
    return statusSet + "INSERT INTO status_set (" + statusColumnList() + ") SELECT DISTINCT " +
           statusColumnList() +
           " FROM grp;"
           "CREATE TABLE grp_compact ("
           " pass_id INTEGER NOT NULL REFERENCES pass(id) ON DELETE CASCADE,"
           " number INTEGER NOT NULL CHECK (number BETWEEN 1 AND 20),"
           " status_id INTEGER NOT NULL REFERENCES status_set(id),"
           " PRIMARY KEY (pass_id, number)) WITHOUT ROWID;"
           // By channel first, so that one channel's rows lie together. No foreign key:
           // SQLite would look for a removed pass's rows through the whole table; the
           // archive removes them itself.
           "CREATE TABLE channel_values ("
           " channel INTEGER NOT NULL,"
           " pass_id INTEGER NOT NULL,"
           " vals BLOB NOT NULL,"
           " PRIMARY KEY (channel, pass_id)) WITHOUT ROWID;"
           "CREATE TABLE pass_text_packed ("
           " pass_id INTEGER PRIMARY KEY REFERENCES pass(id) ON DELETE CASCADE,"
           " size INTEGER NOT NULL,"
           " packed BLOB NOT NULL);";
}

// Copies every group into the compact tables, its status items found in status_set, and
// every raw text packed; the old tables go.
int compactArchivedPasses(sqlite3* db) {
    {
        std::string join;
        for (const char* column : kStatusColumns) {
            join += std::string(join.empty() ? "" : " AND ") + "status_set." + column + " = grp." +
                    column;
        }
        Statement read(db, "SELECT grp.pass_id, grp.number, status_set.id" +
                               channelColumnList("grp.") + " FROM grp JOIN status_set ON " + join +
                               " ORDER BY grp.pass_id, grp.number");
        Statement writeGroup(
            db, "INSERT INTO grp_compact (pass_id, number, status_id) VALUES (?1, ?2, ?3)");
        Statement writeValues(
            db, "INSERT INTO channel_values (channel, pass_id, vals) VALUES (?1, ?2, ?3)");
        for (const Statement* statement : {&read, &writeGroup, &writeValues}) {
            if (statement->prepareCode() != SQLITE_OK) return statement->prepareCode();
        }
        // The groups of the pass being read, and each channel's values in them.
        std::vector<int> groups;
        std::array<std::vector<std::optional<double>>, kArchiveChannelCount> values;
        std::int64_t passId = 0;
        const auto writePass = [&] {
            for (std::size_t channel = 0; channel < values.size(); ++channel) {
                const std::string packed = schema5::packValues(groups, values[channel]);
                writeValues.reset();
                writeValues.bind(1, static_cast<std::int64_t>(channel));
                writeValues.bind(2, passId);
                writeValues.bindBlob(3, packed);
                if (const int code = writeValues.step(); code != SQLITE_DONE) return code;
                values[channel].clear();
            }
            groups.clear();
            return SQLITE_OK;
        };
        int code;
        while ((code = read.step()) == SQLITE_ROW) {
            if (read.int64(0) != passId) {
                if (passId != 0 && (code = writePass()) != SQLITE_OK) return code;
                passId = read.int64(0);
            }
            writeGroup.reset();
            for (int column = 0; column < 3; ++column) {
                writeGroup.bind(column + 1, read.int64(column));
            }
            if ((code = writeGroup.step()) != SQLITE_DONE) return code;
            groups.push_back(static_cast<int>(read.int64(1)));
            for (int channel = 0; channel < kArchiveChannelCount; ++channel) {
                const int column = channel + 3;
                values[static_cast<std::size_t>(channel)].push_back(
                    sqlite3_column_type(read.get(), column) == SQLITE_NULL
                        ? std::nullopt
                        : std::optional<double>(read.real(column)));
            }
        }
        if (code != SQLITE_DONE) return code;
        if (passId != 0 && (code = writePass()) != SQLITE_OK) return code;
    }
    {
        Statement read(db, "SELECT pass_id, raw_text FROM pass_text");
        Statement write(db,
                        "INSERT INTO pass_text_packed (pass_id, size, packed) VALUES (?1, ?2, ?3)");
        if (read.prepareCode() != SQLITE_OK) return read.prepareCode();
        if (write.prepareCode() != SQLITE_OK) return write.prepareCode();
        int code;
        while ((code = read.step()) == SQLITE_ROW) {
            const std::string rawText = read.text(1);
            const std::optional<std::string> packed = schema5::packText(rawText);
            if (!packed) return SQLITE_NOMEM;
            write.reset();
            write.bind(1, read.int64(0));
            write.bind(2, static_cast<std::int64_t>(rawText.size()));
            write.bindBlob(3, *packed);
            if ((code = write.step()) != SQLITE_DONE) return code;
        }
        if (code != SQLITE_DONE) return code;
    }
    return execute(db,
                   "DROP TABLE grp; ALTER TABLE grp_compact RENAME TO grp;"
                   "DROP TABLE pass_text; ALTER TABLE pass_text_packed RENAME TO pass_text;");
}

// Schema 6: passes of one decoded content are merged, the first kept and every later one
// made a revision of it. A pass whose raw text cannot be unpacked is left as it is, for
// the check to name.
int mergeSameContent(sqlite3* db) {
    std::vector<std::string> hashes;
    {
        Statement read(db,
                       "SELECT content_hash FROM pass WHERE superseded_by IS NULL"
                       " GROUP BY content_hash HAVING count(*) > 1");
        if (read.prepareCode() != SQLITE_OK) return read.prepareCode();
        int code;
        while ((code = read.step()) == SQLITE_ROW) hashes.push_back(read.text(0));
        if (code != SQLITE_DONE) return code;
    }
    Statement read(db,
                   "SELECT id, size, packed FROM pass JOIN pass_text ON pass_text.pass_id = pass.id"
                   " WHERE content_hash = ?1 AND superseded_by IS NULL ORDER BY id");
    Statement supersede(db, "UPDATE pass SET superseded_by = ?2 WHERE id = ?1");
    if (read.prepareCode() != SQLITE_OK) return read.prepareCode();
    if (supersede.prepareCode() != SQLITE_OK) return supersede.prepareCode();
    for (const std::string& hash : hashes) {
        // The first pass of each content met, and the later ones that repeat it.
        std::vector<std::pair<std::int64_t, std::string>> firsts;
        std::vector<std::pair<std::int64_t, std::int64_t>> repeats;
        read.reset();
        read.bindText(1, hash);
        int code;
        while ((code = read.step()) == SQLITE_ROW) {
            std::string rawText;
            if (StoredText(read, 1, rawText) != SQLITE_OK) continue;
            std::string content = schema3::read(rawText).bytes;
            const auto first = std::find_if(firsts.begin(), firsts.end(),
                                            [&](const auto& f) { return f.second == content; });
            if (first == firsts.end()) {
                firsts.emplace_back(read.int64(0), std::move(content));
            } else {
                repeats.emplace_back(read.int64(0), first->first);
            }
        }
        if (code != SQLITE_DONE) return code;
        read.reset();
        for (const auto& [id, keptId] : repeats) {
            supersede.reset();
            supersede.bind(1, id);
            supersede.bind(2, keptId);
            if ((code = supersede.step()) != SQLITE_DONE) return code;
        }
    }
    return SQLITE_OK;
}

}  // namespace

const std::array<Migration, kSchemaVersion>& Migrations() {
    static const std::array<Migration, kSchemaVersion> migrations = {
        // Raw texts stand in a table of their own, so that listing passes and reading
        // histories never page through them.
        Migration{"CREATE TABLE pass ("
                  " id INTEGER PRIMARY KEY,"
                  " time INTEGER NOT NULL,"
                  " file_name TEXT NOT NULL,"
                  " group_count INTEGER NOT NULL,"
                  " content_hash TEXT NOT NULL,"
                  " added_at INTEGER NOT NULL);"
                  "CREATE TABLE pass_text ("
                  " pass_id INTEGER PRIMARY KEY REFERENCES pass(id) ON DELETE CASCADE,"
                  " raw_text BLOB NOT NULL);"
                  "CREATE INDEX pass_by_time ON pass (time);"
                  "CREATE INDEX pass_by_hash ON pass (content_hash);" +
                  groupTableSql()},
        // Ids are never given twice (AUTOINCREMENT), so that a stale id removes nothing;
        // the table is built again as SQLite requires, its rows and ids kept. The
        // archive gets its mark.
        Migration{"CREATE TABLE pass_numbered ("
                  " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                  " time INTEGER NOT NULL,"
                  " file_name TEXT NOT NULL,"
                  " group_count INTEGER NOT NULL,"
                  " content_hash TEXT NOT NULL,"
                  " added_at INTEGER NOT NULL);"
                  "INSERT INTO pass_numbered (id, time, file_name, group_count, content_hash,"
                  " added_at) SELECT id, time, file_name, group_count, content_hash, added_at"
                  " FROM pass;"
                  "DROP TABLE pass;"
                  "ALTER TABLE pass_numbered RENAME TO pass;"
                  "CREATE INDEX pass_by_time ON pass (time);"
                  "CREATE INDEX pass_by_hash ON pass (content_hash);"
                  "PRAGMA application_id = " +
                  std::to_string(kApplicationId) + ";"},
        // Passes are known by their decoded content, read again from the raw text when
        // needed (storing it would grow the archive by a tenth); a file name finds the
        // passes a new one may replace.
        Migration{"CREATE INDEX pass_by_file_name ON pass (file_name);", identifyArchivedPasses},
        Migration{kPassWarningTable},
        // Some 1.6 kB a pass instead of 10.4 kB, and a history reads its channel only.
        Migration{compactSchemaSql(), compactArchivedPasses},
        // Nothing leaves the archive on a guess: a pass that a later decode of its file
        // supersedes stays as a revision (superseded_by names the pass in its place), and
        // "the same file" is the same full path. A task left for a later opening (a VACUUM
        // that a full disk or a kill stopped) stands in archive_task until it is done.
        Migration{"ALTER TABLE pass ADD COLUMN file_path TEXT NOT NULL DEFAULT '';"
                  "ALTER TABLE pass ADD COLUMN superseded_by INTEGER;"
                  "CREATE INDEX pass_by_file_path ON pass (file_path);"
                  "CREATE INDEX pass_by_superseded ON pass (superseded_by)"
                  " WHERE superseded_by IS NOT NULL;"
                  "CREATE TABLE archive_task (name TEXT PRIMARY KEY);",
                  mergeSameContent},
        // Who received each pass: station '' is the archive's own station, named in
        // archive_setting; every pass kept so far was decoded here.
        Migration{"CREATE TABLE reception ("
                  " pass_id INTEGER NOT NULL REFERENCES pass(id) ON DELETE CASCADE,"
                  " station TEXT NOT NULL,"
                  " time INTEGER NOT NULL,"
                  " file_name TEXT NOT NULL,"
                  " PRIMARY KEY (pass_id, station, time, file_name)) WITHOUT ROWID;"
                  "CREATE TABLE archive_setting ("
                  " name TEXT PRIMARY KEY,"
                  " value TEXT NOT NULL) WITHOUT ROWID;"
                  "INSERT INTO reception (pass_id, station, time, file_name)"
                  " SELECT id, '', time, file_name FROM pass;"},
    };
    return migrations;
}

}  // namespace kestrova::archive
