// Feeds arbitrary bytes as a data file through the whole decode, the report, every bar
// graph text and the line graph, and checks what must hold for any input.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "BarGraph.h"
#include "DrawingSurface.h"
#include "Oresen.h"
#include "TlmDcdB.h"
#include "TlmGphA.h"

namespace {

using namespace kestrova;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

// A surface that draws nothing and insists that every coordinate is a number.
class FiniteSurface : public DrawingSurface {
public:
    void setScale(double left, double top, double right, double bottom) override {
        requireFinite({left, top, right, bottom});
        check(left != right && top != bottom, "the line graph scale is empty");
    }
    void clear() override {}
    void setTextPosition(double x, double y) override { requireFinite({x, y}); }
    void printText(std::string_view) override {}
    void drawLine(double x1, double y1, double x2, double y2) override {
        requireFinite({x1, y1, x2, y2});
    }
    void drawCircle(double x, double y, double radius) override { requireFinite({x, y, radius}); }
    void setPenWidth(int) override {}
    void setForeground(Rgb) override {}
    void setFontSize(double points) override { requireFinite({points}); }
    void setFontBold(bool) override {}

private:
    static void requireFinite(std::initializer_list<double> values) {
        for (double v : values) check(std::isfinite(v), "a line graph coordinate is not finite");
    }
};

int countOccurrences(std::string_view text, std::string_view piece) {
    int count = 0;
    for (std::size_t pos = 0; (pos = text.find(piece, pos)) != std::string_view::npos;
         pos += piece.size()) {
        ++count;
    }
    return count;
}

// Every line ends in CR LF, and CR and LF stand nowhere else.
bool endsEveryLineInCrLf(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    }
    return text.empty() || (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
}

// The raw text read the plain way: a line ends at CR, CR LF or LF, and every line is
// written back with CR LF.
std::string plainRawText(std::string_view bytes) {
    std::string raw;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            raw += line + "\r\n";
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open) raw += line + "\r\n";
    return raw;
}

void checkReport(const DecodeResult& result, const TelemetryStore& store) {
    const int groups = store.groupCount();
    check(endsEveryLineInCrLf(result.report), "a report line does not end in CR LF");
    check(countOccurrences(result.report, "---------\r\n Data ") == groups,
          "the report does not hold one block per loaded group");
    for (int g = 0; g < groups; ++g) {
        const std::string header =
            "---------\r\n Data " + std::to_string(g + 1) + "\r\n---------\r\n";
        check(result.report.find(header) != std::string::npos, "a group header is missing");
    }
    check(groups == 0 || result.report.substr(result.report.size() - 4) == "\r\n\r\n",
          "the last group is not complete");
    check(groups == 0 || store.LastGroup == groups - 1, "LastGroup is not the last group");
    for (int slot = 0; slot < kMaxSlots && groups > 0; ++slot) {
        check(store.MaxData[static_cast<std::size_t>(slot)].size() == kValueTextWidth,
              "a maximum is not a value text");
    }
}

void checkBarGraphs(const TelemetryStore& store) {
    const int groups = store.groupCount();
    for (const BarChannel& channel : BarChannels) {
        const std::string text = BuildChannelBarText(store, channel);
        check(endsEveryLineInCrLf(text), "a bar graph line does not end in CR LF");
        check(countOccurrences(text, "\r\n") == groups + 2,
              "a bar graph does not have one line per group");
    }
    const std::string all = BuildAllBarText(store);
    check(endsEveryLineInCrLf(all), "an all-channel bar graph line does not end in CR LF");
    check(countOccurrences(all, "\r\n") == static_cast<int>(BarChannels.size()) * (groups + 2) - 1,
          "the all-channel bar graph does not have one line per group and channel");
}

void checkLineGraphs(const TelemetryStore& store) {
    FiniteSurface surface;
    for (const OresenChannel& channel : OresenChannels) {
        DrawOresenAxes(surface, store);
        DrawOresenTrace(surface, store, channel);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One store for the whole run, as in the program: leftovers of one file must not
    // leak into the next.
    static TelemetryStore store;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    int lastSeen = -1;
    const DecodeResult result = DecodeTelemetryBytes(bytes, store, [&](int g) {
        check(g == lastSeen + 1, "groups are not reported in order");
        check(store.LastGroup == g, "LastGroup does not follow the groups");
        lastSeen = g;
    });
    check(store.LastGroup >= 0 && store.LastGroup < kMaxGroups, "LastGroup left 0..19");
    if (result.outcome.ok()) {
        check(result.rawText == plainRawText(bytes), "the raw text is not the file's lines");
        checkReport(result, store);
    } else {
        check(result.outcome.status == DecodeStatus::DataError, "bytes in memory were unreadable");
        check(result.report.empty() && result.rawText.empty(), "a data error left text behind");
        check(store.groupCount() == 0, "a data error left groups in the store");
    }
    checkBarGraphs(store);
    if (store.LastGroup >= 1) checkLineGraphs(store);
    return 0;
}
