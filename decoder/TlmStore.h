#pragma once

// The telemetry store: the state a decode leaves behind for the rest of the program.
// Grids are addressed (column, row) like the bytes of the data file: column 0..9 is the
// byte's place in its row, row 0..119 the line of the file. Group g owns rows 6g..6g+5;
// rows 0..2 of a group hold the frame whose first byte is even, rows 3..5 the odd one.

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace kestrova {

inline constexpr int kColumns = 10;
inline constexpr int kRows = 120;
inline constexpr int kRowsPerGroup = 6;
inline constexpr int kMaxGroups = kRows / kRowsPerGroup;
inline constexpr int kMaxSlots = 23;
inline constexpr int kValueTextWidth = 8;

// A fixed text of exactly eight characters. Setting it right-aligned pads on the left
// with spaces, left-aligned pads on the right; a longer text keeps its leftmost eight.
class ValueText {
public:
    ValueText() { clear(); }

    void setRight(std::string_view text) {
        clear();
        if (text.size() >= chars_.size()) {
            std::copy_n(text.begin(), chars_.size(), chars_.begin());
        } else {
            std::copy(text.begin(), text.end(),
                      chars_.end() - static_cast<std::ptrdiff_t>(text.size()));
        }
    }
    void setLeft(std::string_view text) {
        clear();
        std::copy_n(text.begin(), std::min(text.size(), chars_.size()), chars_.begin());
    }
    void clear() { chars_.fill(' '); }

    std::string_view view() const { return {chars_.data(), chars_.size()}; }
    std::string str() const { return std::string(view()); }

    friend bool operator==(const ValueText& a, const ValueText& b) { return a.chars_ == b.chars_; }
    friend bool operator!=(const ValueText& a, const ValueText& b) { return !(a == b); }
    friend std::ostream& operator<<(std::ostream& out, const ValueText& value) {
        return out << value.view();
    }

private:
    std::array<char, kValueTextWidth> chars_;
};

// The text of one telemetry byte: the two characters read from the file, or after
// conversion the byte's value as decimal text ("156"). Empty means the byte is absent.
// A byte never needs more than three characters; a longer text keeps its first three.
class CellText {
public:
    static constexpr std::size_t kCapacity = 3;  // assign() copies at most this many

    constexpr CellText() = default;
    constexpr CellText(std::string_view text) { assign(text); }  // NOLINT: used like a string
    constexpr CellText(const char* text) : CellText(std::string_view(text)) {}  // NOLINT

    constexpr CellText& operator=(std::string_view text) { return assign(text); }
    constexpr CellText& operator=(const char* text) { return assign(text); }
    constexpr CellText& assign(std::string_view text) {
        size_ = static_cast<unsigned char>(text.size() < kCapacity ? text.size() : kCapacity);
        if (size_ > 0) chars_[0] = text[0];
        if (size_ > 1) chars_[1] = text[1];
        if (size_ > 2) chars_[2] = text[2];
        return *this;
    }
    constexpr void clear() { size_ = 0; }

    constexpr bool empty() const { return size_ == 0; }
    constexpr std::size_t size() const { return size_; }
    constexpr char front() const { return chars_[0]; }
    constexpr char back() const { return chars_[size_ - 1]; }
    constexpr std::string_view view() const { return {chars_.data(), size_}; }
    constexpr operator std::string_view() const { return view(); }  // NOLINT: used like a string
    std::string str() const { return std::string(view()); }

    friend constexpr bool operator==(const CellText& a, std::string_view b) {
        return a.view() == b;
    }
    friend constexpr bool operator!=(const CellText& a, std::string_view b) {
        return a.view() != b;
    }
    friend std::ostream& operator<<(std::ostream& out, const CellText& cell) {
        return out << cell.view();
    }

private:
    std::array<char, kCapacity> chars_{};
    unsigned char size_ = 0;
};

// A 10 x 120 grid of cells, indexed (column, row).
template <typename Cell>
class Grid {
public:
    Cell& operator()(int column, int row) { return cells_[index(column, row)]; }
    const Cell& operator()(int column, int row) const { return cells_[index(column, row)]; }

private:
    static std::size_t index(int column, int row) {
        return static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column);
    }
    std::array<Cell, kColumns * kRows> cells_{};
};

// One store exists for the whole run of a program; the decoder writes it, the graphs
// read it, and leaving an analysis clears its two grids.
struct TelemetryStore {
    // One cell per telemetry byte, as read from the file and then as decimal text.
    Grid<CellText> TlmData;
    // The converted value of each analogue channel, at the cell of its source byte.
    Grid<ValueText> TlmValue;
    std::array<ValueText, kMaxGroups> SpinData;  // spin period per group, ms
    std::array<ValueText, kMaxGroups> SunData;   // sun angle per group, degrees, or bit pattern
    // Running maximum of each report channel: a copy of the highest-ranking value text.
    std::array<std::string, kMaxSlots> MaxData;
    std::int16_t LastGroup = 0;   // index of the last group the report loop finished
    std::int16_t GroupTotal = 0;  // lines read / 6, rounded half to even

    // Every TlmData cell to the empty text and every TlmValue cell to eight spaces;
    // the other members keep their values.
    void clearGrids();

    // True while group g is loaded: g is 0..19 and its presence cell (1, 6g) holds text.
    bool hasGroup(int g) const;

    // Number of loaded groups: the groups before the first absent one.
    int groupCount() const;
};

// Store row of row k (0..5) of group g.
constexpr int GroupRow(int g, int k) {
    return kRowsPerGroup * g + k;
}

}  // namespace kestrova
