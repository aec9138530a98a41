#include <ctime>
#include <memory>
#include <ostream>

#include "archive/Archive.h"
#include "cli/Commands.h"
#include "cli/PictureCommands.h"
#include "cli/PictureSupport.h"
#include "graphs/HistoryPlot.h"
#include "graphs/QImageSurface.h"

namespace kestrova::cli {

namespace {

constexpr int kHistoryWidthPx = 1000;
constexpr int kHistoryHeightPx = 500;

int writeHistoryPicture(const HistoryPictureInput& input, std::ostream& err) {
    const archive::ArchiveChannel& channel =
        archive::ArchiveChannels()[static_cast<std::size_t>(input.channels[0])];
    const archive::TimeRange& range = input.range;
    std::vector<archive::HistoryPoint> points;
    if (const archive::ArchiveOutcome outcome =
            input.archive.history(input.channels[0], range, points);
        !outcome.ok()) {
        return ReportArchiveFailure(outcome, err);
    }
    std::vector<TimeValue> values;
    values.reserve(points.size());
    for (const archive::HistoryPoint& point : points) values.push_back({point.time, point.value});
    const PlotSpan span = SpanOf(range.from, range.to, values, std::time(nullptr));

    const std::unique_ptr<QGuiApplication> app = StartGuiIfNeeded();
    QImageSurface surface(QSize(kHistoryWidthPx, kHistoryHeightPx), 9.0);
    HistoryPlotRequest request;
    request.title = channel.name;
    request.unit = channel.unit;
    request.from = span.from;
    request.to = span.to;
    request.widthPx = kHistoryWidthPx;
    request.heightPx = kHistoryHeightPx;
    DrawHistoryPlot(surface, request, values);
    return SavePicture(surface.image(), input.outPath, err);
}

}  // namespace

int RunHistoryPicture(const CommandLine& line, std::ostream& out, std::ostream& err) {
    return RunHistoryCommand(line, out, err, writeHistoryPicture);
}

}  // namespace kestrova::cli
