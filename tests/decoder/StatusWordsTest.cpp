#include "StatusWords.h"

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
    store.TlmData(2, 3) = std::to_string(byte5);
    std::string report;
    DecodeStatusWords(store, 0, report);
    return report;
}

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
    EXPECT_EQ(statusLines(0x01, 0xFC, 0x80, 0xC0, 0xFB), statusLines(0, 0, 0, 0, 0));
}

TEST(DecodeStatusWords, InvertsOnlyTheMainRelay) {
    const std::string firstLines =
        "  Main Relay        OFF   :  DCM               ON\r\n"
        "  SRAM              OFF   :  Packet            1200bps\r\n"
        "  JTA               OFF   :  JTD               ON\r\n";
    EXPECT_EQ(statusLines(150, 0, 0, 0, 0).substr(0, firstLines.size()), firstLines);
}

}  // namespace
}  // namespace kestrova
