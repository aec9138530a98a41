#include "StatusWords.h"

#include <array>
#include <string_view>

#include "ValueFormat.h"

namespace kestrova {

namespace {

// The five status bytes of a group, as (column, row in group).
constexpr int kStatusCells[5][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 3}};

enum class Item {
    Left,        // a 29-character left item, no line break
    Right,       // a right item and a line break
    EitherBoth,  // two bits, each set one appending its right item; neither set: the third
    LineEnd,     // a bare line break after the last left item
};

struct StatusEntry {
    Item item;
    int byte;  // 0..4, index into kStatusCells
    int bit;
    std::string_view whenClear;
    std::string_view whenSet;
    int secondBit = 0;
    std::string_view whenSecondSet = {};
};

// In the order the items are appended: byte by byte, bit by bit, which lays out the lines.
constexpr StatusEntry kStatusEntries[] = {
    // The main relay is the one inverted item: a set bit means the relay is off.
    {Item::Left, 0, 1, "  Main Relay        ON    :  ", "  Main Relay        OFF   :  "},
    {Item::Right, 0, 2, "DCM               OFF", "DCM               ON"},
    {Item::Left, 0, 3, "  SRAM              OFF   :  ", "  SRAM              ON    :  "},
    {Item::EitherBoth, 0, 4, "Packet            OFF", "Packet            1200bps", 5,
     "Packet            9600bps"},
    {Item::Left, 0, 6, "  JTA               OFF   :  ", "  JTA               ON    :  "},
    {Item::Right, 0, 7, "JTD               OFF", "JTD               ON"},
    {Item::Left, 1, 0, "  GAS               OFF   :  ", "  GAS               ON    :  "},
    {Item::Right, 1, 1, "SAS               OFF", "SAS               ON"},
    {Item::Left, 2, 0, "  UVC               OFF   :  ", "  UVC               ON    :  "},
    {Item::Right, 2, 1, "UVC Level         1", "UVC Level         2"},
    {Item::Left, 2, 2, "  PCU Mode          AUTO  :  ", "  PCU Mode          MANU  :  "},
    {Item::EitherBoth, 2, 3, "PCU Level         1", "PCU Level         2", 4,
     "PCU Level         3"},
    {Item::Left, 2, 5, "  Battery Mode      FULL  :  ", "  Battery Mode      TRIC  :  "},
    {Item::Right, 2, 6, "Battery Logic     FULL", "Battery Logic     TRIC"},
    {Item::Left, 3, 0, "  Data Collect Mode ---   :  ", "  Data Collect Mode ON    :  "},
    {Item::Right, 3, 1, "Data Replay Mode  ---", "Data Replay Mode  ON"},
    {Item::Left, 3, 2, "  Packet Mode       ---   :  ", "  Packet Mode       HK    :  "},
    {Item::Right, 3, 3, "Packet Mode       ---", "Packet Mode       DATA"},
    {Item::Left, 3, 4, "  Digitalker Mode   OFF   :  ", "  Digitalker Mode   ON    :  "},
    {Item::Right, 3, 5, "Digital Tx        ---", "Digital Tx        FM"},
    {Item::Left, 4, 2, "  CW Telemetry      OFF   :  ", "  CW Telemetry      ON    :  "},
    {Item::LineEnd, 4, 0, {}, {}},
};

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

void DecodeStatusWords(const TelemetryStore& store, int g, std::string& report) {
    std::array<double, 5> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = NumericValue(store.TlmData(kStatusCells[i][0], GroupRow(g, kStatusCells[i][1])));
    }

    for (const StatusEntry& entry : kStatusEntries) {
        const double value = bytes[static_cast<std::size_t>(entry.byte)];
        const bool set = ByteBit(value, entry.bit);
        switch (entry.item) {
            case Item::Left:
                report += set ? entry.whenSet : entry.whenClear;
                break;
            case Item::Right:
                report += set ? entry.whenSet : entry.whenClear;
                report += kLineEnd;
                break;
            case Item::EitherBoth: {
                const bool secondSet = ByteBit(value, entry.secondBit);
                if (set) (report += entry.whenSet) += kLineEnd;
                if (secondSet) (report += entry.whenSecondSet) += kLineEnd;
                if (!set && !secondSet) (report += entry.whenClear) += kLineEnd;
                break;
            }
            case Item::LineEnd:
                report += kLineEnd;
                break;
        }
    }
}

}  // namespace kestrova
