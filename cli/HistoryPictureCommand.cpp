/*
 * Draws the picture for kestrova-cli history: the archive's passes over the range are loaded into
 * the history model, the request's values are read, and then either one series per requested
 * channel or, when the request has an against channel, pairs of values are drawn and saved to the
 * output path. WriteHistoryPicture is the HistoryPictureWriter that RunHistoryPicture hands to
 * RunHistoryCommand. The series picture grows taller with each distinct unit among its series; the
 * pairs picture has a fixed size.
 */
#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <ostream>

#include "cli/Commands.h"
#include "cli/PictureCommands.h"
#include "cli/PictureSupport.h"
#include "graphs/HistoryPlot.h"
#include "graphs/QImageSurface.h"
#include "history/HistoryModel.h"

namespace kestrova::cli {

namespace {

constexpr int kHistoryWidthPx = 1000;
// A picture of one panel is half as high as it is wide; each further panel adds a little
// less, so that four stay readable without growing too tall.
constexpr int kFirstPanelHeightPx = 500;
// With three distinct units the picture is 500 + 2 × 200 = 900 pixels high.
constexpr int kFurtherPanelHeightPx = 200;

// Reads the passes of the range and the request's values; prints why and returns the exit
// code when it cannot.
int readHistory(const HistoryPictureInput& input, std::ostream& err) {
    // Loading must come first; reading runs only if loading succeeded, and the first failure is
    // the one reported.
    archive::ArchiveOutcome outcome = input.model.load(input.range);
    if (outcome.ok()) outcome = input.model.read(input.request);
    return outcome.ok() ? kExitOk : ReportArchiveFailure(outcome, err);
}

// Counts distinct units, so units "V", "V", "°C" give 2; an empty series list still gives 1,
// keeping the height at least one panel.
int panelCount(const std::vector<PlotSeries>& series) {
    std::vector<std::string> units;
    for (const PlotSeries& one : series) {
        if (std::find(units.begin(), units.end(), one.unit) == units.end())
            units.push_back(one.unit);
    }
    return std::max<int>(1, static_cast<int>(units.size()));
}

int drawAndSave(const HistoryPlotRequest& request, const std::string& outPath, std::ostream& err,
                const std::function<void(DrawingSurface&)>& draw) {
    // The returned application object lives until this function returns, so it spans both the
    // drawing and the save.
    const std::unique_ptr<QGuiApplication> app = StartGuiIfNeeded();
    QImageSurface surface(QSize(request.widthPx, request.heightPx), 9.0);
    draw(surface);
    return SavePicture(surface.image(), outPath, err);
}

int writeSeries(const HistoryPictureInput& input, std::ostream& err) {
    if (const int code = readHistory(input, err); code != kExitOk) return code;
    std::vector<PlotSeries> series;
    for (const int channel : input.request.channels) series.push_back(input.model.series(channel));
    // The span is taken as of the current time.
    const PlotSpan span = input.model.span(std::time(nullptr));
    HistoryPlotRequest request;
    request.from = span.from;
    request.to = span.to;
    request.widthPx = kHistoryWidthPx;
    request.heightPx = kFirstPanelHeightPx + (panelCount(series) - 1) * kFurtherPanelHeightPx;
    return drawAndSave(request, input.outPath, err,
                       [&](DrawingSurface& surface) { DrawHistoryPlot(surface, request, series); });
}

int writePairs(const HistoryPictureInput& input, std::ostream& err) {
    if (const int code = readHistory(input, err); code != kExitOk) return code;
    const PlotPairs pairs =
        history::HistoryModel::plotPairs(input.request, input.model.pairs(input.request));
    const PlotSpan span = input.model.span(std::time(nullptr));
    HistoryPlotRequest request;
    request.from = span.from;
    request.to = span.to;
    request.widthPx = kHistoryWidthPx;
    // A pairs picture is always the height of two panels: 700 pixels.
    request.heightPx = kFirstPanelHeightPx + kFurtherPanelHeightPx;
    return drawAndSave(request, input.outPath, err,
                       [&](DrawingSurface& surface) { DrawPairsPlot(surface, request, pairs); });
}

}  // namespace

int WriteHistoryPicture(const HistoryPictureInput& input, std::ostream& err) {
    // An against channel chooses the pairs picture; otherwise each channel is drawn as its own
    // series.
    if (input.request.against) return writePairs(input, err);
    return writeSeries(input, err);
}

int RunHistoryPicture(const CommandLine& line, std::ostream& out, std::ostream& err) {
    return RunHistoryCommand(line, out, err, WriteHistoryPicture);
}

}  // namespace kestrova::cli
