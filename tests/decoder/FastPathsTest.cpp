// The decode's fast paths against the plain rules they stand for: both run over every
// byte value of every channel, every short input or every value of a status byte, and
// over seeded random values, and must agree everywhere.

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "PlainRawText.h"
#include "decoder/AnalogChannels.h"
#include "decoder/ChannelCatalogue.h"
#include "decoder/DataFileReader.h"
#include "decoder/StatusWords.h"
#include "decoder/ValueFormat.h"

namespace kestrova {
namespace {

void expectSameTenths(double v) {
    const auto fast = RoundedTenths(v);
    const auto exact = ExactRoundedTenths(v);
    if (fast != exact) ADD_FAILURE() << "value " << v << std::hexfloat << " (" << v << ")";
}

TEST(FastPaths, RoundedTenthsAgreeForEveryByteOfEveryChannel) {
    for (const ReportChannel& channel : ReportChannels()) {
        if (channel.source != ChannelSource::TlmValue) continue;
        SCOPED_TRACE(std::string(channel.name));
        for (int byte = 0; byte < 256; ++byte) expectSameTenths(channel.convert(byte));
    }
    // Every spin period (half a 16-bit count) and every sun angle.
    for (int count = 0; count < 65536; ++count) expectSameTenths(count / 2.0);
    for (int code = 0; code < 128; ++code) expectSameTenths(16.5 + code);
}

TEST(FastPaths, RoundedTenthsAgreeForRandomValues) {
    std::mt19937_64 random(41);
    std::uniform_real_distribution<double> exponent(-3.0, 19.0);
    std::uniform_int_distribution<std::int64_t> tenths(-100000000, 100000000);
    for (int i = 0; i < 200000; ++i) {
        const double magnitude = std::pow(10.0, exponent(random));
        expectSameTenths(random() % 2 == 0 ? magnitude : -magnitude);
        // Right at a half tenth and a hair either side of it.
        const double half = (static_cast<double>(tenths(random)) + 0.5) / 10.0;
        expectSameTenths(half);
        expectSameTenths(std::nextafter(half, 0.0));
        expectSameTenths(std::nextafter(half, 1e300));
    }
}

TEST(FastPaths, NumericValueAgreesWithReadLeadingNumber) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text = std::to_string(byte);
        EXPECT_EQ(NumericValue(text), ReadLeadingNumber(text)) << text;
    }
    // Every text of up to three characters over the characters that matter.
    const std::string chars = "0 9.-+eA";
    std::string text;
    const auto check = [&] { EXPECT_EQ(NumericValue(text), ReadLeadingNumber(text)) << text; };
    check();
    for (const char a : chars) {
        text = {a};
        check();
        for (const char b : chars) {
            text = {a, b};
            check();
            for (const char c : chars) {
                text = {a, b, c};
                check();
            }
        }
    }
}

TEST(FastPaths, ByteBitAgreesWithByteBitOfAnyValue) {
    const auto check = [](double value) {
        for (int bit = 0; bit < 8; ++bit) {
            EXPECT_EQ(ByteBit(value, bit), ByteBitOfAnyValue(value, bit))
                << "value " << value << " bit " << bit;
        }
    };
    for (int byte = 0; byte < 256; ++byte) check(byte);
    std::mt19937_64 random(41);
    std::uniform_real_distribution<double> exponent(-2.0, 17.0);
    for (int i = 0; i < 100000; ++i) {
        const double magnitude = std::pow(10.0, exponent(random));
        check(random() % 2 == 0 ? magnitude : -magnitude);
        check(std::floor(magnitude));
    }
}

// A value's text the plain way: the sign, the whole part and the tenth of the exactly
// rounded tenths, or the fixed-point text beyond 64 bits, right-aligned in eight characters.
ValueText plainValueText(double v) {
    std::string formatted = "0.0";
    if (std::isfinite(v)) {
        if (const auto tenths = ExactRoundedTenths(v)) {
            formatted = (v < 0 && *tenths != 0 ? "-" : "") + std::to_string(*tenths / 10) + "." +
                        std::to_string(*tenths % 10);
        } else {
            char buffer[400];
            const auto result =
                std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1);
            formatted.assign(buffer, result.ptr);
        }
    }
    ValueText text;
    text.setRight(formatted);
    return text;
}

void expectSameValueText(double v) {
    ValueText fast;
    SetFormattedValue(fast, v);
    const ValueText plain = plainValueText(v);
    if (fast != plain) {
        ADD_FAILURE() << "value " << v << std::hexfloat << " (" << v << "): \"" << fast
                      << "\" plain \"" << plain << "\"";
    }
}

TEST(FastPaths, ValueTextAgreesWithThePlainFormatForEveryByteOfEveryChannel) {
    for (const ReportChannel& channel : ReportChannels()) {
        if (channel.source != ChannelSource::TlmValue) continue;
        SCOPED_TRACE(std::string(channel.name));
        for (int byte = 0; byte < 256; ++byte) expectSameValueText(channel.convert(byte));
    }
    for (int count = 0; count < 65536; ++count) expectSameValueText(count / 2.0);
    for (int code = 0; code < 128; ++code) expectSameValueText(16.5 + code);
}

TEST(FastPaths, ValueTextAgreesWithThePlainFormatForRandomValues) {
    std::mt19937_64 random(41);
    std::uniform_real_distribution<double> exponent(-3.0, 22.0);
    std::uniform_int_distribution<std::int64_t> tenths(-100000000, 100000000);
    for (int i = 0; i < 200000; ++i) {
        const double magnitude = std::pow(10.0, exponent(random));
        expectSameValueText(random() % 2 == 0 ? magnitude : -magnitude);
        const double half = (static_cast<double>(tenths(random)) + 0.5) / 10.0;
        expectSameValueText(half);
        expectSameValueText(std::nextafter(half, 0.0));
    }
    for (const double special : {0.0, -0.0, std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300}) {
        expectSameValueText(special);
    }
}

// UpdateMaximum compares two value texts as one 64-bit number; the rule is the order of
// the texts character by character.
TEST(FastPaths, UpdateMaximumKeepsTheGreatestTextCharacterByCharacter) {
    std::vector<std::string> texts;
    ValueText text;
    for (const ReportChannel& channel : ReportChannels()) {
        for (int byte = 0; byte < 256; ++byte) {
            SetFormattedValue(text, channel.convert(byte));
            texts.push_back(text.str());
        }
    }
    for (const char* pattern : {"0", "1", "10000000"}) {
        text.setLeft(pattern);
        texts.push_back(text.str());
    }
    std::mt19937 random(41);
    std::uniform_int_distribution<std::size_t> pick(0, texts.size() - 1);
    for (int run = 0; run < 2000; ++run) {
        TelemetryStore store;
        std::string expected;
        for (int g = 0; g < kMaxGroups; ++g) {
            const std::string& value = texts[pick(random)];
            if (g == 0 || value > expected) expected = value;
            UpdateMaximum(store, kFirstAnalogSlot, g, value);
            ASSERT_EQ(store.MaxData[kFirstAnalogSlot], expected) << "run " << run << " group " << g;
        }
    }
}

// The status block the plain way, from the items: a left item's label and value padded
// and closed by ":  ", a right item's label padded, its value and a line end, a second
// value of a right item on a line of its own, and a line end after the lone last item.
std::string plainStatusBlock(const TelemetryStore& store, int g) {
    const auto padded = [](std::string_view text, std::size_t width) {
        std::string result(text);
        if (result.size() < width) result.append(width - result.size(), ' ');
        return result;
    };
    std::string block;
    const auto items = DecodeStatusItems(store, g);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const StatusItem& item = items[i];
        if (i % 2 == 0) {
            block += "  " + padded(item.label, 18) + padded(item.value, 6) + ":  ";
        } else {
            block += padded(item.label, 18) + std::string(item.value) + "\r\n";
            if (!item.alsoValue.empty()) {
                block += padded(item.label, 18) + std::string(item.alsoValue) + "\r\n";
            }
        }
    }
    return block + "\r\n";
}

// The five status cells of group g, as (column, row in group).
constexpr int kStatusCells[5][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 3}};

void expectSameStatusBlock(TelemetryStore& store, int g, const std::array<int, 5>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        store.TlmData(kStatusCells[i][0], GroupRow(g, kStatusCells[i][1])) =
            std::to_string(bytes[i]);
    }
    std::string fast;
    DecodeStatusWords(store, g, fast);
    const std::string plain = plainStatusBlock(store, g);
    if (fast != plain) {
        ADD_FAILURE() << "group " << g << " bytes " << bytes[0] << " " << bytes[1] << " "
                      << bytes[2] << " " << bytes[3] << " " << bytes[4] << "\n"
                      << fast << "\nplain:\n"
                      << plain;
    }
}

// Every value of each status byte while the other four take random values, then random
// values of all five in every group.
TEST(FastPaths, StatusBlockAgreesWithTheStatusItems) {
    std::mt19937 random(41);
    std::uniform_int_distribution<int> anyByte(0, 255);
    const auto randomBytes = [&] {
        return std::array<int, 5>{anyByte(random), anyByte(random), anyByte(random),
                                  anyByte(random), anyByte(random)};
    };
    TelemetryStore store;
    for (std::size_t which = 0; which < 5; ++which) {
        for (int byte = 0; byte < 256; ++byte) {
            std::array<int, 5> bytes = randomBytes();
            bytes[which] = byte;
            expectSameStatusBlock(store, 0, bytes);
        }
    }
    for (int g = 0; g < kMaxGroups; ++g) {
        for (int run = 0; run < 500; ++run) expectSameStatusBlock(store, g, randomBytes());
    }
}

void expectSameRawText(const std::string& bytes) {
    TelemetryStore store;
    const std::string fast = ReadDataFile(bytes, store);
    if (fast != testing::PlainRawText(bytes)) ADD_FAILURE() << "file bytes \"" << bytes << "\"";
}

// Every text of up to nine characters over CR, LF and a letter, then random texts of
// sample lines with every kind of line end.
TEST(FastPaths, RawTextAgreesWithAPlainLineSplit) {
    const std::string chars = "\r\na";
    std::string text;
    const auto every = [&](const auto& self, std::size_t length) -> void {
        expectSameRawText(text);
        if (length == 9) return;
        for (const char c : chars) {
            text.push_back(c);
            self(self, length + 1);
            text.pop_back();
        }
    };
    every(every, 0);

    const char* const pieces[] = {
        "9C 03 63 08 01 5B 00 01 00 00", "\r\n", "\r", "\n", "\r\r", "\n\r", "", "00 00 30 F7"};
    std::mt19937 random(41);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 60);
    for (int run = 0; run < 3000; ++run) {
        text.clear();
        for (int k = length(random); k > 0; --k) text += pieces[pick(random)];
        expectSameRawText(text);
    }
}

}  // namespace
}  // namespace kestrova
