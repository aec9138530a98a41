// The History window's pan and zoom steps over an archive of ten years of passes: the CPU
// time of one step of the window as it stands (980 x 680, four channels against time), its
// plot drawn, its pass list and counts brought up to date. bench/history_window.sh makes the
// archive and runs it:
//
//   history_pan_bench ARCHIVE [Google Benchmark's options]
//
// A pan step moves the span shown by a tenth of it (an arrow key) or by a
// two-hundredth (a few pixels of a drag), within a span of 80 % or 10 % of the whole; a
// zoom step is a notch of the wheel, six in and six out again. Last, the peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "ui/state/AppState.h"
#include "ui/state/HistoryChoices.h"
#include "ui/windows/TlmHist.h"

namespace {

kestrova::ui::TlmHist* window = nullptr;

kestrova::ui::HistoryPlotView& Plot() {
    return *window->plot();
}

// The whole span once more, then share (per mille) of it about its middle.
void ShowShare(long share) {
    Plot().zoomOut();
    const kestrova::PlotTime from = Plot().shownFrom();
    const kestrova::PlotTime length = Plot().shownTo() - from;
    const kestrova::PlotTime shown = length * share / 1000;
    Plot().zoomTo(from + (length - shown) / 2, from + (length + shown) / 2);
}

// Arguments: the span shown (per mille of the whole) and the step (that span divided by).
void BM_PanStep(benchmark::State& state) {
    ShowShare(state.range(0));
    const kestrova::PlotTime step = (Plot().shownTo() - Plot().shownFrom()) / state.range(1);
    kestrova::PlotTime direction = 1;
    for (auto _ : state) {
        const kestrova::PlotTime before = Plot().shownFrom();
        Plot().pan(direction * step);
        // At an end of the whole span, back the other way.
        if (Plot().shownFrom() == before) {
            direction = -direction;
            Plot().pan(direction * step);
        }
        benchmark::DoNotOptimize(Plot().picture().constBits());
    }
}
BENCHMARK(BM_PanStep)
    ->Unit(benchmark::kMillisecond)
    ->Args({800, 10})
    ->Args({800, 200})
    ->Args({100, 10})
    ->Args({100, 200});

// Argument: the span shown at first (per mille of the whole).
void BM_ZoomStep(benchmark::State& state) {
    ShowShare(state.range(0));
    int step = 0;
    for (auto _ : state) {
        const kestrova::PlotTime from = Plot().shownFrom();
        const kestrova::PlotTime length = Plot().shownTo() - from;
        // 0.8 of the span a notch in, 1.25 out, about the middle.
        const kestrova::PlotTime shown = step++ % 12 < 6 ? length * 4 / 5 : length * 5 / 4;
        Plot().zoomTo(from + (length - shown) / 2, from + (length + shown) / 2);
        benchmark::DoNotOptimize(Plot().picture().constBits());
    }
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond)->Arg(800);

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: history_pan_bench ARCHIVE [benchmark options]\n");
        return 2;
    }
    const QString archive = QString::fromLocal8Bit(argv[1]);
    for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
    --argc;
    // The window's choices and whatever the program keeps beside the archive go into a folder
    // of the benchmark's own, never into the user's.
    const QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    kestrova::ui::RememberHistoryChoices(
        {{4, 3, 2, 5}, -1, kestrova::ui::TlmHist::All, {}, {}, false});
    kestrova::ui::AppState state;
    state.setArchivePath(archive);
    kestrova::ui::TlmHist history(state);
    history.show();
    window = &history;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory after the steps: %ld MiB\n", usage.ru_maxrss / 1024);
    return 0;
}
