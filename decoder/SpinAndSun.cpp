/*
 * Decodes one group's spin period and sun angle from row 4 of the group, writes each as an
 * eight-character value text into the store, appends its report line and feeds it to the channel's
 * running maximum.
 */
#include "decoder/SpinAndSun.h"

#include "decoder/AnalogChannels.h"
#include "decoder/ValueFormat.h"

namespace kestrova {

namespace {

double cellValue(const TelemetryStore& store, int column, int g, int rowInGroup) {
    return NumericValue(store.TlmData(column, GroupRow(g, rowInGroup)));
}

// The byte's eight bits in reverse order.
unsigned reversedBits(double byteValue) {
    unsigned reversed = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (ByteBit(byteValue, bit)) reversed |= 0x80u >> bit;
    }
    return reversed;
}

// The inverse of n XOR (n >> 1) for a 7-bit code.
unsigned grayToBinary(unsigned code) {
    code ^= code >> 1;
    code ^= code >> 2;
    code ^= code >> 4;
    return code;
}

}  // namespace

void DecodeSpinAndSun(TelemetryStore& store, int g, std::string& report) {
    const auto& channels = ReportChannels();

    const double spinHigh = cellValue(store, 1, g, 4);
    const double spinLow = cellValue(store, 0, g, 4);
    // Column 1 is the high byte and column 0 the low one: reversed values 1 and 0 give (1 * 256 +
    // 0) / 2 = 128 ms.
    const double periodMs = (reversedBits(spinHigh) * 256.0 + reversedBits(spinLow)) / 2.0;
    ValueText& spin = store.SpinData[static_cast<std::size_t>(g)];
    SetFormattedValue(spin, periodMs);
    AppendChannelLine(channels[kSpinSlot], spin.view(), report);
    UpdateMaximum(store, kSpinSlot, g, spin.view());

    const double sunByte = cellValue(store, 4, g, 4);
    unsigned code = 0;
    std::string pattern;  // the byte in base 2, bit 7 first, without leading zeros
    for (int bit = 7; bit >= 0; --bit) {
        const bool set = ByteBit(sunByte, bit);
        // Bit 7 never enters the code, so a byte of 0x80 gives code 0 and shows as its pattern
        // "10000000".
        if (set && bit < 7) code |= 1u << bit;
        if (set || !pattern.empty() || bit == 0) pattern += set ? '1' : '0';
    }
    ValueText& sun = store.SunData[static_cast<std::size_t>(g)];
    if (code != 0) {
        // Gray code 3 decodes to 2, giving 18.5 degrees.
        SetFormattedValue(sun, 16.5 + grayToBinary(code));
    } else {
        sun.setLeft(pattern);
    }
    AppendChannelLine(channels[kSunSlot], sun.view(), report);
    UpdateMaximum(store, kSunSlot, g, sun.view());
}

}  // namespace kestrova
