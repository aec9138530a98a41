// The history plot's drawing at ten years of passes: four channels on one time axis, and
// one channel against another, painted into the picture the window shows.

#include <benchmark/benchmark.h>

#include <cmath>

#include "graphs/HistoryPlot.h"
#include "graphs/QImageSurface.h"

namespace {

constexpr kestrova::PlotTime kStart = 1772323200;  // 2026-03-01
// Four passes a day for ten years, twenty groups each, a group every 4.5 seconds.
constexpr int kPasses = 4 * 3653;
constexpr int kGroups = 20;

// Unlike the archive points, t itself moves on within a pass: group * 9 / 2 uses integer division,
// so groups 1, 2 and 3 fall 4, 9 and 13 seconds after the pass starts.
std::vector<kestrova::TimeValue> channel(double base, double swing, double period) {
    std::vector<kestrova::TimeValue> points;
    points.reserve(static_cast<std::size_t>(kPasses) * kGroups);
    for (int pass = 0; pass < kPasses; ++pass) {
        for (int group = 0; group < kGroups; ++group) {
            // The six-hour pass step reaches 14611 * 21600 = 315597600 seconds past the start at
            // most, well inside PlotTime.
            const kestrova::PlotTime t = kStart + pass * 21600 + group * 9 / 2;
            points.push_back({t, base + swing * std::sin(static_cast<double>(t) / period)});
        }
    }
    return points;
}

void BM_FourChannels(benchmark::State& state) {
    // The four series all cover the same times, so SeriesSpan gives the full ten years.
    const std::vector<kestrova::PlotSeries> series = {
        {"Structure Temp. 1", "C", channel(10, 5, 4e5)},
        {"Structure Temp. 2", "C", channel(14, 4, 5e5)},
        {"Battery Voltage", "V", channel(14, 0.5, 8e5)},
        {"Solar Current", "mA", channel(400, 200, 2e5)}};
    const kestrova::PlotSpan span = kestrova::SeriesSpan({}, {}, series, 0);
    const kestrova::HistoryPlotRequest request{span.from, span.to, 1000, 700, 1.0};
    kestrova::QImageSurface surface(QSize(1000, 700), 9.0);
    // The series and surface are made before the loop, so only DrawHistoryPlot is timed.
    for (auto _ : state) {
        const kestrova::HistoryFrame frame = kestrova::DrawHistoryPlot(surface, request, series);
        benchmark::DoNotOptimize(frame.columns.data());
    }
    // 4 * 14612 * 20 = 1168960 points are drawn in each iteration.
    state.counters["points"] = 4.0 * kPasses * kGroups;
}
BENCHMARK(BM_FourChannels)->Unit(benchmark::kMillisecond);

void BM_OneAgainstAnother(benchmark::State& state) {
    // x and y come from the same pass and group loop, so index i of each falls at the same time.
    const std::vector<kestrova::TimeValue> x = channel(400, 200, 2e5);
    const std::vector<kestrova::TimeValue> y = channel(10, 5, 4e5);
    kestrova::PlotPairs pairs{"Solar Current", "mA", "Structure Temp. 1", "C", {}};
    // Each pair takes its time from x and adds y's value at the same index.
    for (std::size_t i = 0; i < x.size(); ++i)
        pairs.pairs.push_back({x[i].time, x[i].value, y[i].value});
    // The request runs from the first pair's time to the last, the whole span the pairs cover.
    const kestrova::HistoryPlotRequest request{pairs.pairs.front().time, pairs.pairs.back().time,
                                               1000, 700, 1.0};
    kestrova::QImageSurface surface(QSize(1000, 700), 9.0);
    for (auto _ : state) {
        const kestrova::PairsFrame frame = kestrova::DrawPairsPlot(surface, request, pairs);
        benchmark::DoNotOptimize(frame.xLow);
    }
    // The counter reports 292240 pairs, one per group of every pass.
    state.counters["pairs"] = static_cast<double>(pairs.pairs.size());
}
BENCHMARK(BM_OneAgainstAnother)->Unit(benchmark::kMillisecond);

}  // namespace
