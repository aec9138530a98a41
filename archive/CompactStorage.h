#pragma once

// The compact forms in which the archive keeps values and raw texts (schema 5 on). Only
// the archive's own files include it.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "archive/ArchiveChannels.h"
#include "archive/SqliteCalls.h"

namespace kestrova::archive {

// A value is kept as a whole number of thousandths of its unit wherever that gives the
// value back exactly: the values come from the report's decimal texts, so nearly always.
// Any other value is kept as the double.
inline constexpr double kThousandths = 1000.0;

// One channel's values in the groups of one pass, as a row of channel_values keeps them,
// so that the history of a channel reads only that channel. First a byte for the groups:
// 0 for groups 1 to n in order, else n and the n group numbers, a byte each. Then per
// group a varint: 0 for no value, 1 followed by the double's 8 bytes (least significant
// first), else 2 + the zigzag of the value's thousandths less the last thousandths before
// it in the row (0 at the start): values change little from group to group, so most take
// a byte or two. groups and values are in step.
[[nodiscard]] std::string PackChannelValues(const std::vector<int>& groups,
                                            const std::vector<std::optional<double>>& values);

// Reads the groups of such a row one by one.
class GroupValues {
public:
    explicit GroupValues(std::string_view bytes);
    // The next group's number and value; false at the end, and when the bytes hold no
    // values (damaged() then says so).
    [[nodiscard]] bool next(int& group, std::optional<double>& value);
    [[nodiscard]] bool damaged() const { return damaged_; }

private:
    [[nodiscard]] bool readVarint(std::uint64_t& number);

    std::string_view bytes_;
    std::size_t position_ = 0;
    std::string_view groups_;  // the listed group numbers; empty for 1 to n
    int count_ = 0;            // groups read so far
    std::int64_t thousandths_ = 0;
    bool damaged_ = false;
};

// A raw text is kept compressed (zlib): the rows of hexadecimal bytes shrink to a third
// or less. The packer keeps zlib's state of some 256 kB from one text to the next, as
// making it afresh for every text would take longer than the compressing.
class TextPacker {
public:
    TextPacker();
    ~TextPacker();
    TextPacker(const TextPacker&) = delete;
    TextPacker& operator=(const TextPacker&) = delete;

    // text compressed, in zlib's format.
    [[nodiscard]] std::string pack(std::string_view text);

private:
    z_stream stream_{};
};

// The text of packed, whose unpacked size is size; false when packed is damaged.
[[nodiscard]] bool UnpackText(std::string_view packed, std::size_t size, std::string& text);

// The raw text whose size and packed bytes are columns column and column + 1 of the
// current row; SQLITE_OK, or SQLITE_CORRUPT when it cannot be unpacked.
[[nodiscard]] int StoredText(const Statement& statement, int column, std::string& text);

// A group's status items as the report shows them, in the order of kStatusColumns.
using StatusTexts = std::array<std::string, kStatusItemCount>;

// The status items of a group change seldom from one group to the next, so the archive
// keeps each set of them that occurs once, in the table status_set, and a group keeps the
// id of its set. This finds the ids while passes are added, storing new sets, and looks
// each set up in the table only once.
class StatusSets {
public:
    explicit StatusSets(sqlite3* db);
    // SQLITE_OK when the statements were prepared.
    [[nodiscard]] int prepareCode() const;
    // Sets id to the id of status, stored now when it is new; returns an SQLite code.
    [[nodiscard]] int idOf(const StatusTexts& status, std::int64_t& id);

private:
    Statement find_;
    Statement insert_;
    std::map<StatusTexts, std::int64_t> known_;
};

}  // namespace kestrova::archive
