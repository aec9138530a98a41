#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <ostream>

#include "archive/Archive.h"
#include "archive/ArchiveChannels.h"
#include "archive/HistoryPairs.h"
#include "cli/Commands.h"
#include "cli/PictureCommands.h"
#include "cli/PictureSupport.h"
#include "graphs/HistoryPlot.h"
#include "graphs/QImageSurface.h"

namespace kestrova::cli {

namespace {

constexpr int kHistoryWidthPx = 1000;
// A picture of one panel is half as high as it is wide; each further panel adds a little
// less, so that four stay readable without growing too tall.
constexpr int kFirstPanelHeightPx = 500;
constexpr int kFurtherPanelHeightPx = 200;

const archive::ArchiveChannel& channelAt(int index) {
    return archive::ArchiveChannels()[static_cast<std::size_t>(index)];
}

// Reads one channel's points; prints why and returns the exit code when it cannot.
int readHistory(const HistoryPictureInput& input, int channel,
                std::vector<archive::HistoryPoint>& points, std::ostream& err) {
    const archive::ArchiveOutcome outcome = input.archive.history(channel, input.range, points);
    return outcome.ok() ? kExitOk : ReportArchiveFailure(outcome, err);
}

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
    const std::unique_ptr<QGuiApplication> app = StartGuiIfNeeded();
    QImageSurface surface(QSize(request.widthPx, request.heightPx), 9.0);
    draw(surface);
    return SavePicture(surface.image(), outPath, err);
}

int writeSeries(const HistoryPictureInput& input, std::ostream& err) {
    std::vector<PlotSeries> series;
    for (const int channel : input.channels) {
        std::vector<archive::HistoryPoint> points;
        if (const int code = readHistory(input, channel, points, err); code != kExitOk) return code;
        PlotSeries& one = series.emplace_back();
        one.name = channelAt(channel).name;
        one.unit = channelAt(channel).unit;
        one.points.reserve(points.size());
        for (const archive::HistoryPoint& point : points)
            one.points.push_back({point.time, point.value});
    }
    const PlotSpan span = SeriesSpan(input.range.from, input.range.to, series, std::time(nullptr));
    HistoryPlotRequest request;
    request.from = span.from;
    request.to = span.to;
    request.widthPx = kHistoryWidthPx;
    request.heightPx = kFirstPanelHeightPx + (panelCount(series) - 1) * kFurtherPanelHeightPx;
    return drawAndSave(request, input.outPath, err,
                       [&](DrawingSurface& surface) { DrawHistoryPlot(surface, request, series); });
}

int writePairs(const HistoryPictureInput& input, int yChannel, int xChannel, std::ostream& err) {
    std::vector<archive::HistoryPoint> yPoints;
    std::vector<archive::HistoryPoint> xPoints;
    if (const int code = readHistory(input, yChannel, yPoints, err); code != kExitOk) return code;
    if (const int code = readHistory(input, xChannel, xPoints, err); code != kExitOk) return code;
    PlotPairs pairs;
    pairs.xName = channelAt(xChannel).name;
    pairs.xUnit = channelAt(xChannel).unit;
    pairs.yName = channelAt(yChannel).name;
    pairs.yUnit = channelAt(yChannel).unit;
    std::vector<TimeValue> times;
    for (const archive::HistoryPair& pair : archive::PairByGroup(yPoints, xPoints)) {
        pairs.pairs.push_back({pair.time, pair.x, pair.y});
        times.push_back({pair.time, 0});
    }
    const PlotSpan span = SpanOf(input.range.from, input.range.to, times, std::time(nullptr));
    HistoryPlotRequest request;
    request.from = span.from;
    request.to = span.to;
    request.widthPx = kHistoryWidthPx;
    request.heightPx = kFirstPanelHeightPx + kFurtherPanelHeightPx;
    return drawAndSave(request, input.outPath, err,
                       [&](DrawingSurface& surface) { DrawPairsPlot(surface, request, pairs); });
}

}  // namespace

int WriteHistoryPicture(const HistoryPictureInput& input, std::ostream& err) {
    if (input.against) return writePairs(input, input.channels.front(), *input.against, err);
    return writeSeries(input, err);
}

int RunHistoryPicture(const CommandLine& line, std::ostream& out, std::ostream& err) {
    return RunHistoryCommand(line, out, err, WriteHistoryPicture);
}

}  // namespace kestrova::cli
