/*
 * Checks the number helpers. SetFormattedValue writes one-decimal text into a ValueText,
 * RoundedTenths and ExactRoundedTenths give tenths as integers, NumericValue reads a leading
 * number from cell text, and RoundHalfEven16 rounds into the 16-bit range.
 */
#include "decoder/ValueFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrova {
namespace {

TEST(SetFormattedValue, RoundsToFifteenDigitsThenHalfAwayFromZeroRightAlignedInEight) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {152 * -0.388375 + 81.883, "    22.9"},  // computes just below 22.85
        {0.0, "     0.0"},
        {-0.0, "     0.0"},
        {0.05956 * -0.0, "     0.0"},
        {-0.04, "     0.0"},
        {-0.05, "    -0.1"},
        {0.25, "     0.3"},
        {27.1, "    27.1"},
        {125000.0, "125000.0"},
        {-125000.0, "-125000."},
        {9.804 * 126, "  1235.3"},
        {19.6 * 96 - 2000, "  -118.4"},
        {19.6 * 102 - 2000, "    -0.8"},
        {32767.5, " 32767.5"},
        {0.5, "     0.5"},
        {-2000.0, " -2000.0"},
        {1e-300, "     0.0"},
        {10.0, "    10.0"},
        {99.95, "   100.0"},
        {-1000.04, " -1000.0"},
        {1234567.85, "1234567."},
        {-98765432.1, "-9876543"},
        {1e300, "10000000"},
        {std::nan(""), "     0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ValueText text;
        // The stale left-aligned text shows that the whole field is overwritten and right-aligned.
        text.setLeft("stale");
        SetFormattedValue(text, c.value);
        EXPECT_EQ(text.view(), c.expected);
    }
}

// The tenths of values whose text is longer than the eight characters a value keeps.
TEST(RoundedTenths, RoundsWideValuesToFifteenDigitsThenHalfAwayFromZero) {
    const struct {
        double value;
        std::int64_t expected;
    } cases[] = {
        {1234567.85, 12345679},
        {-98765432.1, 987654321},
    };
    // Both functions are held to the same expected tenths for values too wide for eight
    // characters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundedTenths(c.value), c.expected);
        EXPECT_EQ(ExactRoundedTenths(c.value), c.expected);
    }
}

// Blanks inside the number are skipped, so "1 2" gives 12. Reading stops at the first character
// that cannot continue the number, so "9C" gives 9. An exponent without digits is ignored, so "1E"
// gives 1, and text with no digits gives 0.
TEST(NumericValue, ReadsTheLeadingNumber) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"156", 156},
        {"    27.1", 27.1},
        {"  -118.4", -118.4},
        {"9C", 9},
        {"AB", 0},
        {"", 0},
        {"        ", 0},
        {"0       ", 0},
        {"10000000", 1e7},
        {"1E3", 1000},
        {"1E", 1},
        {".5", 0.5},
        {"-", 0},
        {"+7", 7},
        {"1 2", 12},
        {"5.", 5},
        // Exponents and long mantissas, blanks between their characters.
        {"2.5e-3", 0.0025},
        {"2.5E +3", 2500},
        {" -1.5e", -1.5},
        {"1e+", 1},
        {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0", 12345678901234567890.0},
        {"-12345678901234567890.5 e 1", -123456789012345678905.0},
        // Longer than any buffer a number might be copied into.
        {"0.00000000000000000000000000000000000000000000000000000000000000000000000005", 5e-74},
        {"1000000000000000000000000000000000000000000000000000000000000000000000000000", 1e75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(NumericValue(c.text), c.expected);
    }
}

// 32767.5 rounds to the even 32768, which is out of range, so it gives no value. -32768.5 rounds
// to the even -32768, which fits.
TEST(RoundHalfEven16, SendsHalvesToEvenAndRefusesOverflow) {
    EXPECT_EQ(RoundHalfEven16(2.5), 2);
    EXPECT_EQ(RoundHalfEven16(3.5), 4);
    EXPECT_EQ(RoundHalfEven16(-2.5), -2);
    EXPECT_EQ(RoundHalfEven16(32767.4), 32767);
    EXPECT_EQ(RoundHalfEven16(-32768.5), -32768);
    EXPECT_FALSE(RoundHalfEven16(32767.5).has_value());
    EXPECT_FALSE(RoundHalfEven16(2000000.0).has_value());
    EXPECT_FALSE(RoundHalfEven16(std::nan("")).has_value());
}

}  // namespace
}  // namespace kestrova
