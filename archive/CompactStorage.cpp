#include "archive/CompactStorage.h"

#include <cmath>
#include <new>

#include "archive/ArchiveSchema.h"

namespace kestrova::archive {

void BindStoredValue(Statement& statement, int index, const std::optional<double>& value) {
    if (!value) {
        statement.bindNull(index);
        return;
    }
    const double scaled = std::round(*value * kThousandths);
    // Within 2^53 every whole number is exact; a negative zero would come back positive.
    const bool exact = std::fabs(scaled) < 9007199254740992.0 && scaled / kThousandths == *value &&
                       !(*value == 0 && std::signbit(*value));
    if (exact) {
        statement.bind(index, static_cast<std::int64_t>(scaled));
    } else {
        statement.bind(index, *value);
    }
}

std::optional<double> StoredValue(const Statement& statement, int column) {
    switch (sqlite3_column_type(statement.get(), column)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return static_cast<double>(statement.int64(column)) / kThousandths;
        default:
            return statement.real(column);
    }
}

TextPacker::TextPacker() {
    if (deflateInit(&stream_, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::bad_alloc();
}

TextPacker::~TextPacker() {
    deflateEnd(&stream_);
}

std::string TextPacker::pack(std::string_view text) {
    deflateReset(&stream_);
    std::string packed(deflateBound(&stream_, static_cast<uLong>(text.size())), '\0');
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream_.avail_in = static_cast<uInt>(text.size());
    stream_.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream_.avail_out = static_cast<uInt>(packed.size());
    // Into deflateBound bytes the whole text goes in one call.
    deflate(&stream_, Z_FINISH);
    packed.resize(stream_.total_out);
    return packed;
}

bool UnpackText(std::string_view packed, std::size_t size, std::string& text) {
    text.assign(size, '\0');
    uLongf unpacked = static_cast<uLongf>(size);
    const int code = uncompress(reinterpret_cast<Bytef*>(text.data()), &unpacked,
                                reinterpret_cast<const Bytef*>(packed.data()),
                                static_cast<uLong>(packed.size()));
    return code == Z_OK && unpacked == size;
}

int StoredText(const Statement& statement, int column, std::string& text) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement.get(), column + 1));
    const std::string_view packed(
        bytes, bytes == nullptr
                   ? 0
                   : static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), column + 1)));
    const std::int64_t size = statement.int64(column);
    return size >= 0 && UnpackText(packed, static_cast<std::size_t>(size), text) ? SQLITE_OK
                                                                                 : SQLITE_CORRUPT;
}

namespace {

// "SELECT id FROM status_set WHERE main_relay = ?1 AND ...", and the insert of a set.
std::string findStatusSql() {
    std::string sql = "SELECT id FROM status_set WHERE ";
    for (std::size_t i = 0; i < kStatusColumns.size(); ++i) {
        if (i > 0) sql += " AND ";
        sql += std::string(kStatusColumns[i]) + " = ?" + std::to_string(i + 1);
    }
    return sql;
}

std::string insertStatusSql() {
    std::string columns;
    std::string values;
    for (std::size_t i = 0; i < kStatusColumns.size(); ++i) {
        columns += std::string(i > 0 ? ", " : "") + kStatusColumns[i];
        values += std::string(i > 0 ? ", " : "") + "?" + std::to_string(i + 1);
    }
    return "INSERT INTO status_set (" + columns + ") VALUES (" + values + ")";
}

}  // namespace

StatusSets::StatusSets(sqlite3* db) : find_(db, findStatusSql()), insert_(db, insertStatusSql()) {}

int StatusSets::prepareCode() const {
    return find_.prepareCode() != SQLITE_OK ? find_.prepareCode() : insert_.prepareCode();
}

int StatusSets::idOf(const StatusTexts& status, std::int64_t& id) {
    if (const auto known = known_.find(status); known != known_.end()) {
        id = known->second;
        return SQLITE_OK;
    }
    find_.reset();
    insert_.reset();
    for (std::size_t i = 0; i < status.size(); ++i) {
        find_.bindText(static_cast<int>(i) + 1, status[i]);
        insert_.bindText(static_cast<int>(i) + 1, status[i]);
    }
    int code = find_.step();
    if (code == SQLITE_ROW) {
        id = find_.int64(0);
    } else if (code != SQLITE_DONE) {
        return code;
    } else if ((code = insert_.step()) != SQLITE_DONE) {
        return code;
    } else {
        id = sqlite3_last_insert_rowid(sqlite3_db_handle(insert_.get()));
    }
    find_.reset();
    insert_.reset();
    known_.emplace(status, id);
    return SQLITE_OK;
}

}  // namespace kestrova::archive
