#include "archive/CompactStorage.h"

#include <cmath>
#include <cstring>
#include <new>

#include "archive/ArchiveSchema.h"

namespace kestrova::archive {

namespace {

// The first varint of a group's value.
constexpr std::uint64_t kNoValue = 0;
constexpr std::uint64_t kDoubleFollows = 1;
constexpr std::uint64_t kFirstDelta = 2;

// value in whole thousandths, when they give it back exactly.
std::optional<std::int64_t> exactThousandths(double value) {
    const double scaled = std::round(value * kThousandths);
    // Within 2^53 every whole number is exact; a negative zero would come back positive.
    if (std::fabs(scaled) < 9007199254740992.0 && scaled / kThousandths == value &&
        !(value == 0 && std::signbit(value))) {
        return static_cast<std::int64_t>(scaled);
    }
    return std::nullopt;
}

void appendVarint(std::string& bytes, std::uint64_t number) {
    do {
        bytes += static_cast<char>((number & 0x7f) | (number > 0x7f ? 0x80 : 0));
        number >>= 7;
    } while (number != 0);
}

// Small negative numbers take as few bytes as small positive ones.
std::uint64_t zigzag(std::int64_t number) {
    return (static_cast<std::uint64_t>(number) << 1) ^ static_cast<std::uint64_t>(number >> 63);
}

std::int64_t unzigzag(std::uint64_t number) {
    return static_cast<std::int64_t>(number >> 1) ^ -static_cast<std::int64_t>(number & 1);
}

}  // namespace

std::string PackChannelValues(const std::vector<int>& groups,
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
            appendVarint(bytes, kNoValue);
        } else if (const std::optional<std::int64_t> thousandths = exactThousandths(*value)) {
            appendVarint(bytes, kFirstDelta + zigzag(*thousandths - last));
            last = *thousandths;
        } else {
            appendVarint(bytes, kDoubleFollows);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &*value, sizeof bits);
            for (int i = 0; i < 8; ++i, bits >>= 8) bytes += static_cast<char>(bits & 0xff);
        }
    }
    return bytes;
}

GroupValues::GroupValues(std::string_view bytes) : bytes_(bytes) {
    damaged_ = bytes_.empty();
    if (damaged_) return;
    const auto listed = static_cast<unsigned char>(bytes_[0]);
    damaged_ = std::size_t{1} + listed > bytes_.size();
    if (damaged_) return;
    groups_ = bytes_.substr(1, listed);
    position_ = 1 + listed;
}

bool GroupValues::readVarint(std::uint64_t& number) {
    number = 0;
    for (int shift = 0; position_ < bytes_.size() && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes_[position_++]);
        number |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

bool GroupValues::next(int& group, std::optional<double>& value) {
    if (damaged_ || position_ == bytes_.size()) return false;
    const bool listed = !groups_.empty();
    if (listed && count_ == static_cast<int>(groups_.size())) {
        damaged_ = true;
        return false;
    }
    group =
        listed ? static_cast<unsigned char>(groups_[static_cast<std::size_t>(count_)]) : count_ + 1;
    ++count_;
    std::uint64_t code = 0;
    if (!readVarint(code)) {
        damaged_ = true;
        return false;
    }
    if (code == kNoValue) {
        value.reset();
    } else if (code >= kFirstDelta) {
        // In unsigned arithmetic, which damaged bytes cannot make overflow.
        thousandths_ =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(thousandths_) +
                                      static_cast<std::uint64_t>(unzigzag(code - kFirstDelta)));
        value = static_cast<double>(thousandths_) / kThousandths;
    } else if (position_ + 8 <= bytes_.size()) {
        std::uint64_t bits = 0;
        for (std::size_t i = 8; i-- > 0;) {
            bits = bits << 8 | static_cast<unsigned char>(bytes_[position_ + i]);
        }
        position_ += 8;
        double number = 0;
        std::memcpy(&number, &bits, sizeof number);
        value = number;
    } else {
        damaged_ = true;
        return false;
    }
    return true;
}

TextPacker::TextPacker() {
    // zlib's usual level and window, with a smaller table of matches: zlib clears the
    // table for every text, which for the usual 64 kB took longer than many a pass's
    // compressing, while a pass of some 4 kB of rows fills no more than this one.
    constexpr int kWindowBits = 15;
    constexpr int kMatchTableLevel = 5;
    if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kWindowBits, kMatchTableLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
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
    // Deflate packs at most 1032 bytes into one: a larger size is damage, and room for it
    // is never asked for.
    constexpr std::size_t kMostUnpackedPerByte = 1032;
    if (size / kMostUnpackedPerByte > packed.size()) return false;
    text.assign(size, '\0');
    uLongf unpacked = static_cast<uLongf>(size);
    const int code = uncompress(reinterpret_cast<Bytef*>(text.data()), &unpacked,
                                reinterpret_cast<const Bytef*>(packed.data()),
                                static_cast<uLong>(packed.size()));
    return code == Z_OK && unpacked == size;
}

int StoredText(const Statement& statement, int column, std::string& text) {
    const std::int64_t size = statement.int64(column);
    return size >= 0 && UnpackText(statement.blob(column + 1), static_cast<std::size_t>(size), text)
               ? SQLITE_OK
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
    for (std::size_t i = 0; i < status.size(); ++i) {
        find_.bindText(static_cast<int>(i) + 1, status[i]);
    }
    int code = find_.step();
    if (code == SQLITE_ROW) id = find_.int64(0);
    find_.reset();
    if (code != SQLITE_ROW && code != SQLITE_DONE) return code;
    if (code == SQLITE_DONE) {
        // Only a set the archive does not hold yet is bound a second time, for the insert.
        insert_.reset();
        for (std::size_t i = 0; i < status.size(); ++i) {
            insert_.bindText(static_cast<int>(i) + 1, status[i]);
        }
        code = insert_.step();
        insert_.reset();
        if (code != SQLITE_DONE) return code;
        id = sqlite3_last_insert_rowid(sqlite3_db_handle(insert_.get()));
    }
    known_.emplace(status, id);
    return SQLITE_OK;
}

}  // namespace kestrova::archive
