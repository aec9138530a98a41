#include "decoder/ValueFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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

}  // namespace

std::optional<std::int64_t> ExactRoundedTenths(double v) {
    // Scientific notation with 14 decimals is v taken to 15 significant digits.
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v),
                                         std::chars_format::scientific, kSignificantDigits - 1);
    if (ec != std::errc()) return std::nullopt;
    std::int64_t digits = 0;
    const char* p = buf;
    for (; p != end && *p != 'e'; ++p) {
        if (isDigit(*p)) digits = digits * 10 + (*p - '0');
    }
    int exponent = 0;
    if (p != end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);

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

std::optional<std::int64_t> RoundedTenths(double v) {
    // Only a value within a hair of a half tenth can be moved by the 15-digit step, and for
    // tenths below 1e7 neither that step nor the multiplication moves anything by 1e-6.
    const double tenths = std::fabs(v) * 10.0;
    if (tenths < 1e7) {
        const auto whole = static_cast<std::int64_t>(tenths);  // truncation: tenths >= 0
        const double fraction = tenths - static_cast<double>(whole);
        if (std::fabs(fraction - 0.5) > 1e-6) return whole + (fraction > 0.5 ? 1 : 0);
    }
    return ExactRoundedTenths(v);
}

namespace {

// The text of tenths / 10, with a minus sign when negative is set, written backwards so
// that it ends at end; returns where it starts.
char* writeTenths(std::int64_t tenths, bool negative, char* end) {
    static constexpr char kDigitPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* first = end;
    auto tenthsLeft = static_cast<std::uint64_t>(tenths);
    std::uint64_t whole = tenthsLeft / 10;
    *--first = static_cast<char>('0' + (tenthsLeft - whole * 10));
    *--first = '.';
    // The whole part two digits at a time, then the odd digit left over.
    while (whole >= 100) {
        const std::uint64_t next = whole / 100;
        const std::size_t pair = 2 * (whole - next * 100);
        *--first = kDigitPairs[pair + 1];
        *--first = kDigitPairs[pair];
        whole = next;
    }
    if (whole >= 10) {
        *--first = kDigitPairs[2 * whole + 1];
        *--first = kDigitPairs[2 * whole];
    } else {
        *--first = static_cast<char>('0' + whole);
    }
    if (negative && tenths != 0) *--first = '-';
    return first;
}

std::string formatWide(double v) {
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(buf, end) : "0.0";
}

}  // namespace

void SetFormattedValue(ValueText& text, double v) {
    const std::optional<std::int64_t> tenths =
        std::isfinite(v) ? RoundedTenths(v) : std::optional<std::int64_t>(0);
    if (!tenths) {
        text.setRight(formatWide(v));
        return;
    }
    // Written backwards after eight spaces, a text that fits stands right-aligned in the
    // last eight characters already.
    char buf[24];
    char* const end = buf + sizeof buf;
    std::memset(end - kValueTextWidth, ' ', kValueTextWidth);
    const char* first = writeTenths(*tenths, v < 0, end);
    const auto length = static_cast<std::size_t>(end - first);
    text.setRight(length <= kValueTextWidth
                      ? std::string_view(end - kValueTextWidth, kValueTextWidth)
                      : std::string_view(first, length));
}

double ReadLeadingNumber(std::string_view text) {
    // Read the leading number, blanks between its characters skipped, independently of
    // the locale. Short plain decimals (every value text) are converted on the way; only a
    // number of any other shape is copied without its blanks and converted in one go.
    std::uint64_t mantissa = 0;
    int mantissaDigits = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i])) ++i;
    };
    const auto takeDigits = [&] {
        bool any = false;
        for (skipBlanks(); i < text.size() && isDigit(text[i]); skipBlanks()) {
            const char c = text[i++];
            if (mantissaDigits < 19) mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
            ++mantissaDigits;
            if (inFraction) ++fractionDigits;
            any = true;
        }
        return any;
    };

    skipBlanks();
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const std::size_t numberStart = i;
    bool anyDigits = takeDigits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        inFraction = true;
        anyDigits = takeDigits() || anyDigits;
    }
    if (!anyDigits) return 0.0;
    std::size_t numberEnd = i;

    // An exponent counts only when digits follow it ("1E3" is 1000, "1E" is 1).
    bool exponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        skipBlanks();
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        inFraction = false;
        const int digitsBefore = mantissaDigits;
        exponent = takeDigits();
        mantissaDigits = digitsBefore;
        if (exponent) numberEnd = i;
    }

    double value = 0.0;
    if (!exponent && mantissaDigits <= kSignificantDigits) {
        // Both operands are exact, so the one division rounds correctly.
        value = static_cast<double>(mantissa) / static_cast<double>(kPowersOfTen[fractionDigits]);
    } else {
        std::string number;
        for (std::size_t k = numberStart; k < numberEnd; ++k) {
            if (!isBlank(text[k])) number += text[k];
        }
        if (std::from_chars(number.data(), number.data() + number.size(), value).ec !=
            std::errc()) {
            return 0.0;  // out of range: no usable number
        }
    }
    return negative ? -value : value;
}

std::optional<std::int16_t> RoundHalfEven16(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    const double rounded = std::nearbyint(x);  // the default rounding mode sends halves to even
    if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

bool ByteBitOfAnyValue(double byteValue, int bit) {
    return std::fmod(std::floor(byteValue / std::ldexp(1.0, bit)), 2.0) != 0.0;
}

}  // namespace kestrova
