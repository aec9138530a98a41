#pragma once

// Number <-> text rules shared by every stage that stores, shows or reads a value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/TlmStore.h"

namespace kestrova {

// How every line of the report ends.
inline constexpr std::string_view kReportLineEnd = "\r\n";

// Sets text right-aligned to v formatted with the pattern "#####0.0": at least one integer
// digit, exactly one decimal, a leading minus for negative values, no grouping. The value
// is first taken to 15 significant digits, and that decimal number is rounded to one place
// with halves away from zero (152 * -0.388375 + 81.883 gives "22.9"). A result that rounds
// to zero is "0.0", never "-0.0". Non-finite input gives "0.0". A text longer than the
// eight characters keeps its first eight ("-125000.").
void SetFormattedValue(ValueText& text, double v);

// Tenths of |v| after the format's two rounding steps: v in decimal to 15 significant
// digits, then to one place with halves away from zero. Empty beyond 64 bits.
// ExactRoundedTenths goes through the decimal text; RoundedTenths, which the format uses,
// gives the same result without it for the values telemetry produces (a decode formats
// some five hundred values) and falls back to the exact one near a half tenth.
[[nodiscard]] std::optional<std::int64_t> ExactRoundedTenths(double v);
[[nodiscard]] std::optional<std::int64_t> RoundedTenths(double v);

// The number at the start of a text: blanks are skipped, then an optional sign, digits,
// an optional decimal point with digits and an optional exponent. 0 when the text does
// not start with a number ("9C" reads 9, "" and "AB" read 0).
[[nodiscard]] double ReadLeadingNumber(std::string_view text);

// ReadLeadingNumber, with the texts most often read, a byte's "0" to "255", read on the
// spot: a decode reads some six hundred of them. Both give the same for every text.
[[nodiscard]] inline double NumericValue(std::string_view text) {
    if (!text.empty() && text.size() <= 3) {
        unsigned whole = 0;
        std::size_t i = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            whole = whole * 10 + static_cast<unsigned>(text[i] - '0');
        }
        if (i == text.size()) return whole;
    }
    return ReadLeadingNumber(text);
}

// x rounded to the nearest integer, halves to the even one (2.5 -> 2, -2.5 -> -2, 3.5 -> 4).
// Empty when the result does not fit a signed 16-bit integer or x is not finite.
[[nodiscard]] std::optional<std::int16_t> RoundHalfEven16(double x);

// Bit k (0 = least significant) of a byte read as a number: floor(value / 2^k) mod 2,
// for any value, however large. ByteBit gives the same through integer arithmetic for the
// values a 64-bit integer holds, which are all a decode meets.
[[nodiscard]] bool ByteBitOfAnyValue(double byteValue, int bit);
[[nodiscard]] inline bool ByteBit(double byteValue, int bit) {
    if (byteValue > -9e15 && byteValue < 9e15) {
        // floor(v / 2^k) is the whole part of v shifted right, rounding towards minus infinity.
        auto whole = static_cast<std::int64_t>(byteValue);
        if (static_cast<double>(whole) > byteValue) --whole;
        return ((whole >> bit) & 1) != 0;
    }
    return ByteBitOfAnyValue(byteValue, bit);
}

}  // namespace kestrova
