// The decode's fast paths against the plain rules they stand for: both run over every
// byte value of every channel and over random values, and must agree everywhere.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "decoder/AnalogChannels.h"
#include "decoder/ChannelCatalogue.h"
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

}  // namespace
}  // namespace kestrova
