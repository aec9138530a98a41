#include "ValueFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kestrova {

namespace {

constexpr std::int64_t kPowersOfTen[] = {1,
                                         10,
                                         100,
                                         1000,
                                         10000,
                                         100000,
                                         1000000,
                                         10000000,
                                         100000000,
                                         1000000000,
                                         10000000000,
                                         100000000000,
                                         1000000000000,
                                         10000000000000,
                                         100000000000000,
                                         1000000000000000};
constexpr int kSignificantDigits = 15;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Tenths of v after the two rounding steps, or empty when they do not fit 64 bits.
std::optional<std::int64_t> roundedTenths(double v) {
    // Scientific notation with 14 decimals is v taken to 15 significant digits.
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v),
                                   std::chars_format::scientific, kSignificantDigits - 1);
    if (ec != std::errc()) return std::nullopt;
    std::int64_t digits = 0;
    const char* p = buf;
    for (; p != end && *p != 'e'; ++p) {
        if (isDigit(*p)) digits = digits * 10 + (*p - '0');
    }
    const int exponent = (p != end) ? std::atoi(p + 1) : 0;

    // v = digits * 10^(exponent - 14), so its tenths are digits * 10^(exponent - 13).
    const int shift = exponent - (kSignificantDigits - 2);
    if (shift >= 0) {
        if (shift > 3) return std::nullopt;
        return digits * kPowersOfTen[shift];
    }
    if (-shift > kSignificantDigits) return 0;  // below 0.05: rounds to zero
    const std::int64_t divisor = kPowersOfTen[-shift];
    const std::int64_t quotient = digits / divisor;
    const std::int64_t remainder = digits % divisor;
    return remainder * 2 >= divisor ? quotient + 1 : quotient;  // halves away from zero
}

}  // namespace

std::string FormatValue(double v) {
    if (!std::isfinite(v)) return "0.0";
    const std::optional<std::int64_t> tenths = roundedTenths(v);
    if (!tenths) {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
        return ec == std::errc() ? std::string(buf, end) : "0.0";
    }
    if (*tenths == 0) return "0.0";
    std::string text = v < 0 ? "-" : "";
    text += std::to_string(*tenths / 10);
    text += '.';
    text += static_cast<char>('0' + *tenths % 10);
    return text;
}

double NumericValue(std::string_view text) {
    // Copy the leading number without its blanks, then convert it in one go,
    // independently of the locale.
    char number[64];
    std::size_t length = 0;
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i])) ++i;
    };
    const auto take = [&](char c) {
        if (length < sizeof number) number[length++] = c;
    };
    const auto takeDigits = [&] {
        bool any = false;
        for (skipBlanks(); i < text.size() && isDigit(text[i]); skipBlanks()) {
            take(text[i++]);
            any = true;
        }
        return any;
    };

    skipBlanks();
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i++] == '-';
    }
    bool mantissaDigits = takeDigits();
    if (i < text.size() && text[i] == '.') {
        take('.');
        ++i;
        mantissaDigits = takeDigits() || mantissaDigits;
    }
    if (!mantissaDigits) return 0.0;

    // An exponent counts only when digits follow it ("1E3" is 1000, "1E" is 1).
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        const std::size_t mantissaLength = length;
        ++i;
        take('e');
        skipBlanks();
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) take(text[i++]);
        if (!takeDigits()) length = mantissaLength;
    }

    double value = 0.0;
    const auto [end, ec] = std::from_chars(number, number + length, value);
    if (ec != std::errc()) return 0.0;  // out of range: no usable number
    return negative ? -value : value;
}

std::optional<std::int16_t> RoundHalfEven16(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    const double rounded = std::nearbyint(x);  // the default rounding mode sends halves to even
    if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

bool ByteBit(double byteValue, int bit) {
    return std::fmod(std::floor(byteValue / std::ldexp(1.0, bit)), 2.0) != 0.0;
}

}  // namespace kestrova
