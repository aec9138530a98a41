/*
 * Checks the status decoder that turns a group's five status bytes into eleven two-column report
 * lines and into a keyed StatusItem list. statusLines builds a store holding only group 0's status
 * cells and returns the report. itemsText flattens DecodeStatusItems into key=value text. The
 * cases cover all bits clear, every decoded bit set, bits that must be ignored, the inverted main
 * relay bit and the two-bit items whose bits can both be set.
 */
#include "decoder/StatusWords.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrova {
namespace {

// Group 0 with the five status bytes (decimal) in their cells.
std::string statusLines(int byte1, int byte2, int byte3, int byte4, int byte5) {
    TelemetryStore store;
    store.TlmData(0, 0) = std::to_string(byte1);
    store.TlmData(1, 0) = std::to_string(byte2);
    store.TlmData(2, 0) = std::to_string(byte3);
    store.TlmData(3, 0) = std::to_string(byte4);
    // The fifth byte sits at column 2 of row 3, not beside the other four in row 0.
    store.TlmData(2, 3) = std::to_string(byte5);
    std::string report;
    DecodeStatusWords(store, 0, report);
    return report;
}

// Here 0x10 in the first byte gives Packet 1200bps, while 0x63 in the third byte lacks both PCU
// level bits (0x08 and 0x10) and so shows level 1.
TEST(DecodeStatusWords, DecodesTheSampleGroup) {
    EXPECT_EQ(statusLines(0x9C, 0x03, 0x63, 0x08, 0x00),
              "  Main Relay        ON    :  DCM               ON\r\n"
              "  SRAM              ON    :  Packet            1200bps\r\n"
              "  JTA               OFF   :  JTD               ON\r\n"
              "  GAS               ON    :  SAS               ON\r\n"
              "  UVC               ON    :  UVC Level         2\r\n"
              "  PCU Mode          AUTO  :  PCU Level         1\r\n"
              "  Battery Mode      TRIC  :  Battery Logic     TRIC\r\n"
              "  Data Collect Mode ---   :  Data Replay Mode  ---\r\n"
              "  Packet Mode       ---   :  Packet Mode       DATA\r\n"
              "  Digitalker Mode   OFF   :  Digital Tx        ---\r\n"
              "  CW Telemetry      OFF   :  \r\n");
}

// With every byte zero, each item shows its clear-bit text. Main Relay still reads ON because that
// bit is inverted, and both level items start at 1.
TEST(DecodeStatusWords, ShowsEveryClearBitText) {
    EXPECT_EQ(statusLines(0, 0, 0, 0, 0),
              "  Main Relay        ON    :  DCM               OFF\r\n"
              "  SRAM              OFF   :  Packet            OFF\r\n"
              "  JTA               OFF   :  JTD               OFF\r\n"
              "  GAS               OFF   :  SAS               OFF\r\n"
              "  UVC               OFF   :  UVC Level         1\r\n"
              "  PCU Mode          AUTO  :  PCU Level         1\r\n"
              "  Battery Mode      FULL  :  Battery Logic     FULL\r\n"
              "  Data Collect Mode ---   :  Data Replay Mode  ---\r\n"
              "  Packet Mode       ---   :  Packet Mode       ---\r\n"
              "  Digitalker Mode   OFF   :  Digital Tx        ---\r\n"
              "  CW Telemetry      OFF   :  \r\n");
}

// These bytes set every decoded bit except 0x20 in the first byte and 0x08 in the third, one bit
// of each two-bit pair, so each item shows a single set-bit text.
TEST(DecodeStatusWords, ShowsEverySetBitText) {
    EXPECT_EQ(statusLines(0xDE, 0x03, 0x77, 0x3F, 0x04),
              "  Main Relay        OFF   :  DCM               ON\r\n"
              "  SRAM              ON    :  Packet            1200bps\r\n"
              "  JTA               ON    :  JTD               ON\r\n"
              "  GAS               ON    :  SAS               ON\r\n"
              "  UVC               ON    :  UVC Level         2\r\n"
              "  PCU Mode          MANU  :  PCU Level         3\r\n"
              "  Battery Mode      TRIC  :  Battery Logic     TRIC\r\n"
              "  Data Collect Mode ON    :  Data Replay Mode  ON\r\n"
              "  Packet Mode       HK    :  Packet Mode       DATA\r\n"
              "  Digitalker Mode   ON    :  Digital Tx        FM\r\n"
              "  CW Telemetry      ON    :  \r\n");
}

TEST(DecodeStatusWords, PutsTheSecondOfTwoExclusiveItemsOnALineOfItsOwn) {
    // 0x30 sets both packet bits and 0x18 sets both PCU level bits. The first value stays in the
    // right column, and the second follows on a new, unindented line of label and value before the
    // next row starts.
    const std::string lines = statusLines(0x30, 0, 0x18, 0, 0);
    EXPECT_NE(lines.find("  SRAM              OFF   :  Packet            1200bps\r\n"
                         "Packet            9600bps\r\n"
                         "  JTA "),
              std::string::npos);
    EXPECT_NE(lines.find("  PCU Mode          AUTO  :  PCU Level         2\r\n"
                         "PCU Level         3\r\n"
                         "  Battery Mode "),
              std::string::npos);
}

TEST(DecodeStatusWords, IgnoresTheBitsItDoesNotDecode) {
    // Each byte carries only bits the decoder skips, so the report must equal the all-zero one.
    // Decoding any of these bits later would break this case.
    EXPECT_EQ(statusLines(0x01, 0xFC, 0x80, 0xC0, 0xFB), statusLines(0, 0, 0, 0, 0));
}

// 150 holds the main relay bit that 0x9C lacks, so Main Relay reads OFF. Only the first three
// lines are compared.
TEST(DecodeStatusWords, InvertsOnlyTheMainRelay) {
    const std::string firstLines =
        "  Main Relay        OFF   :  DCM               ON\r\n"
        "  SRAM              OFF   :  Packet            1200bps\r\n"
        "  JTA               OFF   :  JTD               ON\r\n";
    EXPECT_EQ(statusLines(150, 0, 0, 0, 0).substr(0, firstLines.size()), firstLines);
}

// "key=value" for every item, with "+second" when both bits of an item are set.
std::string itemsText(int byte1, int byte3) {
    // Fills only the first and third status bytes, the ones holding the two-bit items, and joins
    // every item in list order, so the expected strings also fix the order and spelling of the
    // keys.
    TelemetryStore store;
    store.TlmData(0, 0) = std::to_string(byte1);
    store.TlmData(2, 0) = std::to_string(byte3);
    std::string text;
    for (const StatusItem& item : DecodeStatusItems(store, 0)) {
        text += std::string(item.key) + "=" + std::string(item.value);
        if (!item.alsoValue.empty()) text += "+" + std::string(item.alsoValue);
        text += " ";
    }
    return text;
}

// alsoValue is filled only when both bits of a pair are set; a lone second bit is reported in
// value, as 0x20 gives packet=9600bps and 0x10 gives pcu_level=3. The two Packet Mode report items
// get separate keys, packet_mode_hk and packet_mode_data.
TEST(DecodeStatusItems, NamesEveryItemAndKeepsBothBitsOfTheTwoBitItems) {
    const struct {
        const char* name;
        int byte1;
        int byte3;
        std::string expected;
    } cases[] = {
        {"all clear", 0, 0,
         "main_relay=ON dcm=OFF sram=OFF packet=OFF jta=OFF jtd=OFF gas=OFF sas=OFF uvc=OFF "
         "uvc_level=1 pcu_mode=AUTO pcu_level=1 battery_mode=FULL battery_logic=FULL "
         "data_collect_mode=--- data_replay_mode=--- packet_mode_hk=--- packet_mode_data=--- "
         "digitalker_mode=OFF digital_tx=--- cw_telemetry=OFF "},
        {"second bits only", 0x20, 0x10,
         "main_relay=ON dcm=OFF sram=OFF packet=9600bps jta=OFF jtd=OFF gas=OFF sas=OFF uvc=OFF "
         "uvc_level=1 pcu_mode=AUTO pcu_level=3 battery_mode=FULL battery_logic=FULL "
         "data_collect_mode=--- data_replay_mode=--- packet_mode_hk=--- packet_mode_data=--- "
         "digitalker_mode=OFF digital_tx=--- cw_telemetry=OFF "},
        {"both bits", 0x30, 0x18,
         "main_relay=ON dcm=OFF sram=OFF packet=1200bps+9600bps jta=OFF jtd=OFF gas=OFF sas=OFF "
         "uvc=OFF uvc_level=1 pcu_mode=AUTO pcu_level=2+3 battery_mode=FULL battery_logic=FULL "
         "data_collect_mode=--- data_replay_mode=--- packet_mode_hk=--- packet_mode_data=--- "
         "digitalker_mode=OFF digital_tx=--- cw_telemetry=OFF "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(itemsText(c.byte1, c.byte3), c.expected);
    }
}

}  // namespace
}  // namespace kestrova
