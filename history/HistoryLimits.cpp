#include "history/HistoryLimits.h"

#include <algorithm>
#include <optional>

namespace kestrova::history {

ChannelJudgement JudgeChannel(const limits::LimitSet& limits, int channel,
                              const std::vector<archive::HistoryPoint>& points) {
    ChannelJudgement judgement;
    judgement.channel = channel;
    std::optional<limits::PassJudge> judge;
    std::int64_t passId = 0;
    int group = 0;
    bool wasOut = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const archive::HistoryPoint& point = points[i];
        if (!judge || point.passId != passId) {
            passId = point.passId;
            judge.emplace(limits, point.time);
            group = 0;
        }
        // The groups before without a value of the channel are judged as the pass has
        // them: a marker is within and ends a run.
        for (++group; group < point.group; ++group) {
            (void)judge->judge(channel, std::nullopt);
            wasOut = false;
        }
        const limits::LimitCheck check = judge->judge(channel, point.value);
        if (!check.out()) {
            wasOut = false;
            continue;
        }
        if (!wasOut) judgement.wentOut.push_back(judgement.out.size());
        judgement.out.push_back({i, check});
        wasOut = true;
    }
    return judgement;
}

const PointCheck* OutCheck(const ChannelJudgement& judgement, std::size_t index) {
    const auto found = std::lower_bound(
        judgement.out.begin(), judgement.out.end(), index,
        [](const PointCheck& out, std::size_t wanted) { return out.index < wanted; });
    return found != judgement.out.end() && found->index == index ? &*found : nullptr;
}

PlotLimits PlotLimitsOf(const limits::LimitSet& limits, const ChannelJudgement& judgement) {
    PlotLimits plotted;
    for (const limits::ChannelLimits& table : limits.tables(judgement.channel)) {
        plotted.steps.push_back({table.since.value_or(kEverSince), table.redLow, table.yellowLow,
                                 table.yellowHigh, table.redHigh});
    }
    plotted.marks.reserve(judgement.out.size());
    for (const PointCheck& out : judgement.out) {
        plotted.marks.push_back({out.index, out.check.level == limits::LimitLevel::Red
                                                ? PlotMarkLevel::Red
                                                : PlotMarkLevel::Yellow});
    }
    return plotted;
}

OutCounts CountOut(const std::vector<archive::HistoryPoint>& points,
                   const ChannelJudgement& judgement, UnixSeconds from, UnixSeconds to) {
    const auto timeOf = [&](const PointCheck& out) { return points[out.index].time; };
    const auto first = std::lower_bound(
        judgement.out.begin(), judgement.out.end(), from,
        [&](const PointCheck& out, UnixSeconds time) { return timeOf(out) < time; });
    OutCounts counts;
    for (auto it = first; it != judgement.out.end() && timeOf(*it) <= to; ++it) {
        ++(it->check.level == limits::LimitLevel::Red ? counts.red : counts.yellow);
    }
    return counts;
}

}  // namespace kestrova::history
