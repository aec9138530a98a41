/*
 * Checks the decoder that turns one group's spin counter bytes and sun sensor byte into
 * eight-character texts, two report lines and the running maxima in MaxData[0] and MaxData[1].
 * Each case writes the bytes as decimal text into a fresh TelemetryStore through decode(), runs
 * DecodeSpinAndSun, and then reads back SpinData, SunData, the report or MaxData.
 */
#include "decoder/SpinAndSun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova {
namespace {

struct Decoded {
    std::string spin;
    std::string sun;
    std::string report;
};

// Puts the high spin byte in column 1, the low spin byte in column 0 and the sun byte in column 4
// of the group's row GroupRow(g, 4), all as decimal text, in the cells DecodeSpinAndSun reads.
Decoded decode(TelemetryStore& store, int g, int spinHigh, int spinLow, int sunByte) {
    store.TlmData(1, GroupRow(g, 4)) = std::to_string(spinHigh);
    store.TlmData(0, GroupRow(g, 4)) = std::to_string(spinLow);
    store.TlmData(4, GroupRow(g, 4)) = std::to_string(sunByte);
    Decoded d;
    DecodeSpinAndSun(store, g, d.report);
    d.spin = store.SpinData[static_cast<std::size_t>(g)].str();
    d.sun = store.SunData[static_cast<std::size_t>(g)].str();
    return d;
}

// The expected texts match reversing the bits of each byte on its own, joining them as high * 256
// + low and halving. For example, 232 becomes 23 and 14 becomes 112, so 23 * 256 + 112 = 6000,
// which prints as 3000.0.
TEST(DecodeSpinAndSun, ReadsTheSpinCounterWithItsBitsReversed) {
    const struct {
        int high, low;
        const char* text;
    } cases[] = {
        {0xA3, 0x2E, " 25274.0"}, {0xA9, 0x30, " 19078.0"}, {232, 14, "  3000.0"},
        {0, 128, "     0.5"},     {255, 255, " 32767.5"},   {0, 0, "     0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TelemetryStore store;
        EXPECT_EQ(decode(store, 0, c.high, c.low, 1).spin, c.text);
    }
}

// Angles match the Gray-decoded low seven bits plus 16.5: 0x03 decodes to 2, giving 18.5, and 0x40
// decodes to 127, giving 143.5. Bit 7 is dropped when low bits are set, so 129 reads as 17.5. The
// bytes 0 and 128 instead come back as left-aligned pattern texts.
TEST(DecodeSpinAndSun, ReadsTheSunAngleFromItsGrayCode) {
    const struct {
        int sunByte;
        const char* text;
    } cases[] = {
        {0x02, "    19.5"},      {0x65, "    86.5"},      {0b0000001, "    17.5"},
        {129, "    17.5"},       {0b0000011, "    18.5"}, {0b0000110, "    20.5"},
        {0b0001100, "    24.5"}, {0b1100000, "    80.5"}, {0b1010110, "   116.5"},
        {0b1000000, "   143.5"}, {0, "0       "},         {128, "10000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sunByte);
        TelemetryStore store;
        EXPECT_EQ(decode(store, 0, 0, 0, c.sunByte).sun, c.text);
    }
}

TEST(DecodeSpinAndSun, AppendsTheTwoReportLines) {
    TelemetryStore store;
    EXPECT_EQ(decode(store, 0, 232, 14, 0).report,
              "  Spin Period                 3000.0 [msec]\r\n"
              "  Sun Angle                 0        [deg]\r\n");
    EXPECT_EQ(decode(store, 1, 0, 0, 128).report,
              "  Spin Period                    0.0 [msec]\r\n"
              "  Sun Angle                 10000000 [deg]\r\n");
}

// The expected maxima are consistent with comparing the eight-character texts, where a leading
// digit outranks a leading blank, so a pattern text wins over any right-aligned angle.
TEST(DecodeSpinAndSun, KeepsThePatternTextAsTheSunMaximum) {
    const struct {
        const char* name;
        std::vector<int> sunBytes;
        const char* maximum;
    } cases[] = {
        {"angles only", {0x02, 0x65, 0x01}, "    86.5"},
        {"zero code beats any angle", {0x65, 0, 0x40}, "0       "},
        {"10000000 beats 0", {0, 128, 0}, "10000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TelemetryStore store;
        for (std::size_t g = 0; g < c.sunBytes.size(); ++g) {
            (void)decode(store, static_cast<int>(g), 0, 0, c.sunBytes[g]);
        }
        EXPECT_EQ(store.MaxData[1], c.maximum);
    }
}

// Group 0 replaces both maxima even when the old ones are larger, so values from an earlier file
// cannot survive into a new one.
TEST(DecodeSpinAndSun, GroupZeroResetsBothMaxima) {
    TelemetryStore store;
    store.MaxData[0] = "99999999";
    store.MaxData[1] = "99999999";
    (void)decode(store, 0, 232, 14, 0x02);
    EXPECT_EQ(store.MaxData[0], "  3000.0");
    EXPECT_EQ(store.MaxData[1], "    19.5");
}

}  // namespace
}  // namespace kestrova
