#include "decoder/StatusWords.h"

#include <cstring>

#include "decoder/ValueFormat.h"

namespace kestrova {

namespace {

// The five status bytes of a group, as (column, row in group).
constexpr int kStatusCells[5][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 3}};

struct StatusBits {
    std::string_view key;
    std::string_view label;
    int byte;  // 0..4, index into kStatusCells
    int bit;
    std::string_view whenClear;
    std::string_view whenSet;
    // Items of two bits: the second bit and its text. Neither bit set gives whenClear.
    int secondBit = -1;
    std::string_view whenSecondSet = {};
};

// In report order, which is also byte by byte, bit by bit.
constexpr StatusBits kStatusBits[kStatusItemCount] = {
    // The main relay is the one inverted item: a set bit means the relay is off.
    {"main_relay", "Main Relay", 0, 1, "ON", "OFF"},
    {"dcm", "DCM", 0, 2, "OFF", "ON"},
    {"sram", "SRAM", 0, 3, "OFF", "ON"},
    {"packet", "Packet", 0, 4, "OFF", "1200bps", 5, "9600bps"},
    {"jta", "JTA", 0, 6, "OFF", "ON"},
    {"jtd", "JTD", 0, 7, "OFF", "ON"},
    {"gas", "GAS", 1, 0, "OFF", "ON"},
    {"sas", "SAS", 1, 1, "OFF", "ON"},
    {"uvc", "UVC", 2, 0, "OFF", "ON"},
    {"uvc_level", "UVC Level", 2, 1, "1", "2"},
    {"pcu_mode", "PCU Mode", 2, 2, "AUTO", "MANU"},
    {"pcu_level", "PCU Level", 2, 3, "1", "2", 4, "3"},
    {"battery_mode", "Battery Mode", 2, 5, "FULL", "TRIC"},
    {"battery_logic", "Battery Logic", 2, 6, "FULL", "TRIC"},
    {"data_collect_mode", "Data Collect Mode", 3, 0, "---", "ON"},
    {"data_replay_mode", "Data Replay Mode", 3, 1, "---", "ON"},
    // Two items share the label; their set texts tell them apart.
    {"packet_mode_hk", "Packet Mode", 3, 2, "---", "HK"},
    {"packet_mode_data", "Packet Mode", 3, 3, "---", "DATA"},
    {"digitalker_mode", "Digitalker Mode", 3, 4, "OFF", "ON"},
    {"digital_tx", "Digital Tx", 3, 5, "---", "FM"},
    {"cw_telemetry", "CW Telemetry", 4, 2, "OFF", "ON"},
};
static_assert(kStatusItemCount % 2 == 1, "the last line has a left item only");

constexpr std::size_t kLabelWidth = 18;
constexpr std::size_t kLeftValueWidth = 6;

constexpr std::size_t atLeast(std::size_t width, std::size_t size) {
    return size > width ? size : width;
}

// The length of an item's report text for one of its values, as reportTexts() builds it.
constexpr std::size_t itemTextLength(std::size_t item, std::string_view value) {
    const std::size_t label = atLeast(kLabelWidth, kStatusBits[item].label.size());
    return item % 2 == 0 ? 2 + label + atLeast(kLeftValueWidth, value.size()) + 3
                         : label + value.size() + kReportLineEnd.size();
}

// The longest status block any group can give: every item at its longest, a two-bit item
// with both bits set, and the closing line end.
constexpr std::size_t longestStatusBlock() {
    std::size_t total = kReportLineEnd.size();
    for (std::size_t i = 0; i < kStatusItemCount; ++i) {
        const StatusBits& bits = kStatusBits[i];
        std::size_t longest =
            atLeast(itemTextLength(i, bits.whenClear), itemTextLength(i, bits.whenSet));
        if (bits.secondBit >= 0) {
            longest = atLeast(
                longest, itemTextLength(i, bits.whenSet) + itemTextLength(i, bits.whenSecondSet));
        }
        total += longest;
    }
    return total;
}

// Which of an item's bits are set.
struct ItemBits {
    bool set = false;
    bool secondSet = false;
};

std::array<ItemBits, kStatusItemCount> readItemBits(const TelemetryStore& store, int g) {
    std::array<double, 5> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = NumericValue(store.TlmData(kStatusCells[i][0], GroupRow(g, kStatusCells[i][1])));
    }
    std::array<ItemBits, kStatusItemCount> items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const StatusBits& bits = kStatusBits[i];
        const double value = bytes[static_cast<std::size_t>(bits.byte)];
        items[i].set = ByteBit(value, bits.bit);
        items[i].secondSet = bits.secondBit >= 0 && ByteBit(value, bits.secondBit);
    }
    return items;
}

std::string padded(std::string_view text, std::size_t width) {
    std::string result(text);
    if (result.size() < width) result.append(width - result.size(), ' ');
    return result;
}

// An item as the report shows it, for each of its values: a left item is 29 characters
// ending in ":  ", a right item its label and value and a line end.
struct ItemTexts {
    std::string whenClear;
    std::string whenSet;
    std::string whenSecondSet;
};

const std::array<ItemTexts, kStatusItemCount>& reportTexts() {
    static const auto texts = [] {
        std::array<ItemTexts, kStatusItemCount> result;
        for (std::size_t i = 0; i < result.size(); ++i) {
            const StatusBits& bits = kStatusBits[i];
            const bool left = i % 2 == 0;
            const auto text = [&](std::string_view value) {
                if (left)
                    return "  " + padded(bits.label, kLabelWidth) + padded(value, kLeftValueWidth) +
                           ":  ";
                return padded(bits.label, kLabelWidth) + std::string(value) +
                       std::string(kReportLineEnd);
            };
            result[i] = {text(bits.whenClear), text(bits.whenSet), text(bits.whenSecondSet)};
        }
        return result;
    }();
    return texts;
}

}  // namespace

std::array<StatusItem, kStatusItemCount> DecodeStatusItems(const TelemetryStore& store, int g) {
    const auto states = readItemBits(store, g);
    std::array<StatusItem, kStatusItemCount> items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const StatusBits& bits = kStatusBits[i];
        StatusItem& item = items[i];
        item.key = bits.key;
        item.label = bits.label;
        if (states[i].set) {
            item.value = bits.whenSet;
            if (states[i].secondSet) item.alsoValue = bits.whenSecondSet;
        } else {
            item.value = states[i].secondSet ? bits.whenSecondSet : bits.whenClear;
        }
    }
    return items;
}

std::array<std::string_view, kStatusItemCount> StatusItemKeys() {
    std::array<std::string_view, kStatusItemCount> keys;
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = kStatusBits[i].key;
    return keys;
}

void DecodeStatusWords(const TelemetryStore& store, int g, std::string& report) {
    const auto states = readItemBits(store, g);
    const auto& texts = reportTexts();
    // The block is put together on the stack and appended once.
    char block[longestStatusBlock()];
    std::size_t used = 0;
    const auto put = [&](std::string_view text) {
        std::memcpy(block + used, text.data(), text.size());
        used += text.size();
    };
    for (std::size_t i = 0; i < states.size(); ++i) {
        // Each of the two-bit items puts one text per set bit; a second text then stands
        // on a line of its own.
        if (states[i].set) put(texts[i].whenSet);
        if (states[i].secondSet) put(texts[i].whenSecondSet);
        if (!states[i].set && !states[i].secondSet) put(texts[i].whenClear);
    }
    put(kReportLineEnd);
    report.append(block, used);
}

}  // namespace kestrova
