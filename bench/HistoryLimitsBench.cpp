// Limits in the history plot at ten years of passes: judging one channel's values pass by
// pass, and the drawing of four channels with their limits and marks against the same
// drawing without them.

#include <benchmark/benchmark.h>

#include <cmath>

#include "graphs/HistoryPlot.h"
#include "graphs/QImageSurface.h"
#include "history/HistoryLimits.h"
#include "limits/LimitsFile.h"

namespace {

constexpr kestrova::UnixSeconds kStart = 1772323200;  // 2026-03-01
// Four passes a day for ten years, twenty groups each, a group every 4.5 seconds.
constexpr int kPasses = 4 * 3653;
constexpr int kGroups = 20;

// Every group of a pass shares the pass's time t, and only the sine's argument moves on by group *
// 9 / 2 seconds.
std::vector<kestrova::archive::HistoryPoint> channel(double base, double swing, double period) {
    std::vector<kestrova::archive::HistoryPoint> points;
    // 14612 passes of 20 groups reserve 292240 points, so push_back never reallocates.
    points.reserve(static_cast<std::size_t>(kPasses) * kGroups);
    for (int pass = 0; pass < kPasses; ++pass) {
        for (int group = 0; group < kGroups; ++group) {
            // pass * 21600 puts passes six hours apart; the largest, 14611 * 21600 = 315597600,
            // fits in an int.
            const kestrova::UnixSeconds t = kStart + pass * 21600;
            points.push_back(
                {t, pass + 1, group + 1,
                 base + swing * std::sin(static_cast<double>(t + group * 9 / 2) / period)});
        }
    }
    return points;
}

// Yellow and red near the ends of each channel's swing, changed once half way.
kestrova::limits::LimitSet Limits() {
    // KouTemp1 is given twice, and the second table, with its since date, changes only its two low
    // limits from that date on.
    const char* const text =
        "[[KouTemp1]]\nred_low = 5.3\nyellow_low = 5.8\nyellow_high = 14.2\nred_high = 14.7\n"
        "[[KouTemp1]]\nsince = 2031-03-01\nred_low = 5.5\nyellow_low = 6\n"
        "[KouTemp2]\nyellow_low = 10.5\nred_high = 17.9\n"
        "[BatAVol]\nred_low = 13.52\nyellow_high = 14.4\n"
        "[SunAmp]\nred_low = 205\nred_high = 595\n";
    // Only the limits member of what ReadLimits returns is kept.
    return kestrova::limits::ReadLimits(text, "limits.toml").limits;
}

// slot is the channel index handed to JudgeChannel, and points are that channel's archive values.
struct Channel {
    int slot;
    const char* name;
    const char* unit;
    std::vector<kestrova::archive::HistoryPoint> points;
};

std::vector<Channel> FourChannels() {
    // The first entry uses the same curve and slot 13 as BM_JudgeOneChannel, so its judging cost
    // matches the single-channel figure.
    return {{13, "Structure Temp. 1", "C", channel(10, 5, 4e5)},
            {14, "Structure Temp. 2", "C", channel(14, 4, 5e5)},
            {kestrova::kBatteryVoltageSlot, "Battery Voltage", "V", channel(14, 0.5, 8e5)},
            {2, "Solar Current", "mA", channel(400, 200, 2e5)}};
}

// The limits and points are built before the loop, so only JudgeChannel is timed.
void BM_JudgeOneChannel(benchmark::State& state) {
    const kestrova::limits::LimitSet limits = Limits();
    const std::vector<kestrova::archive::HistoryPoint> points = channel(10, 5, 4e5);
    std::size_t out = 0;
    for (auto _ : state) {
        const kestrova::history::ChannelJudgement judged =
            kestrova::history::JudgeChannel(limits, 13, points);
        // out holds the last judgement's count of values, reported after the loop as a counter.
        out = judged.out.size();
        benchmark::DoNotOptimize(judged.out.data());
    }
    state.counters["points"] = static_cast<double>(points.size());
    state.counters["out"] = static_cast<double>(out);
}
BENCHMARK(BM_JudgeOneChannel)->Unit(benchmark::kMillisecond);

// Four channels drawn, with their limits (arg 1) or without (arg 0).
void BM_FourChannels(benchmark::State& state) {
    // Arg 0 draws bare series, and arg 1 adds the limits judged from the same points.
    const bool withLimits = state.range(0) == 1;
    const kestrova::limits::LimitSet limits = Limits();
    std::vector<kestrova::PlotSeries> series;
    for (const Channel& one : FourChannels()) {
        kestrova::PlotSeries& plotted = series.emplace_back();
        plotted.name = one.name;
        plotted.unit = one.unit;
        // Only time and value go into the plot; the pass and group numbers stay behind.
        for (const auto& point : one.points) plotted.points.push_back({point.time, point.value});
        if (withLimits) {
            // The judging happens here, outside the timed loop, so arg 1 times only the extra
            // drawing of limits and marks.
            plotted.limits = kestrova::history::PlotLimitsOf(
                limits, kestrova::history::JudgeChannel(limits, one.slot, one.points));
        }
    }
    // Both args draw the span SeriesSpan gives for the same four series, so their timings differ
    // only by the limits.
    const kestrova::PlotSpan span = kestrova::SeriesSpan({}, {}, series, 0);
    const kestrova::HistoryPlotRequest request{span.from, span.to, 1000, 700, 1.0};
    // The surface is the request's 1000 by 700, and it is made once and drawn into again on each
    // iteration.
    kestrova::QImageSurface surface(QSize(1000, 700), 9.0);
    std::size_t marks = 0;
    // Marks are counted once before the loop; only the arg-1 run fills each series' limits.
    for (const kestrova::PlotSeries& one : series) marks += one.limits.marks.size();
    for (auto _ : state) {
        const kestrova::HistoryFrame frame = kestrova::DrawHistoryPlot(surface, request, series);
        benchmark::DoNotOptimize(frame.columns.data());
    }
    state.counters["marks"] = static_cast<double>(marks);
}
// Both args are registered so that the two timings sit side by side.
BENCHMARK(BM_FourChannels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
