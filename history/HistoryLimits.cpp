/*
 * Turns a channel's archived points into its out-of-limits record and reads that record back.
 * ChannelJudge is fed points in time, pass and group order, restarts a PassJudge at each pass and
 * keeps only what that judge reports out. JudgeChannel runs a whole vector through it, and the
 * lookups below rely on out being in time order.
 */
#include "history/HistoryLimits.h"

#include <algorithm>

namespace kestrova::history {

ChannelJudge::ChannelJudge(const limits::LimitSet& limits, int channel) : limits_(limits) {
    judgement_.channel = channel;
}

void ChannelJudge::add(const archive::HistoryPoint& point) {
    // A new pass restarts the PassJudge with the tables in force at this point's time, so
    // persistence runs never carry across passes.
    if (!judge_ || point.passId != passId_) {
        passId_ = point.passId;
        judge_.emplace(limits_, point.time);
        group_ = 0;
    }
    // The groups before without a value of the channel are judged as the pass has them: a
    // marker is within and ends a run.
    for (++group_; group_ < point.group; ++group_) {
        (void)judge_->judge(judgement_.channel, std::nullopt);
        wasOut_ = false;
    }
    // For groups 1 then 4 of one pass, the loop above judged groups 2 and 3 as empty. A value
    // still short of its persistence comes back within and is not kept.
    const limits::LimitCheck check = judge_->judge(judgement_.channel, point.value);
    if (!check.out()) {
        wasOut_ = false;
        return;
    }
    // wasOut_ survives a pass change, so an out first group that follows an out last group of the
    // pass before adds no entry to wentOut.
    if (!wasOut_) judgement_.wentOut.push_back(judgement_.out.size());
    judgement_.out.push_back({point.time, point.passId, point.group, point.value, check});
    wasOut_ = true;
}

ChannelJudgement JudgeChannel(const limits::LimitSet& limits, int channel,
                              const std::vector<archive::HistoryPoint>& points) {
    ChannelJudge judge(limits, channel);
    for (const archive::HistoryPoint& point : points) judge.add(point);
    return judge.take();
}

const OutValue* OutCheck(const ChannelJudgement& judgement, UnixSeconds time, std::int64_t passId,
                         int group) {
    // Several passes or groups can share one time, hence the scan past the first match.
    auto it =
        std::lower_bound(judgement.out.begin(), judgement.out.end(), time,
                         [](const OutValue& out, UnixSeconds wanted) { return out.time < wanted; });
    for (; it != judgement.out.end() && it->time == time; ++it) {
        if (it->passId == passId && it->group == group) return &*it;
    }
    return nullptr;
}

PlotLimits PlotLimitsOf(const limits::LimitSet& limits, const ChannelJudgement& judgement) {
    PlotLimits plotted;
    for (const limits::ChannelLimits& table : limits.tables(judgement.channel)) {
        plotted.steps.push_back({table.since.value_or(kEverSince), table.redLow, table.yellowLow,
                                 table.yellowHigh, table.redHigh});
    }
    plotted.marks.reserve(judgement.out.size());
    for (const OutValue& out : judgement.out) {
        // Only out values are kept, so all that is not red is yellow.
        plotted.marks.push_back({out.time, out.value,
                                 out.check.level == limits::LimitLevel::Red
                                     ? PlotMarkLevel::Red
                                     : PlotMarkLevel::Yellow});
    }
    return plotted;
}

OutCounts CountOut(const ChannelJudgement& judgement, UnixSeconds from, UnixSeconds to) {
    const auto first =
        std::lower_bound(judgement.out.begin(), judgement.out.end(), from,
                         [](const OutValue& out, UnixSeconds time) { return out.time < time; });
    OutCounts counts;
    for (auto it = first; it != judgement.out.end() && it->time <= to; ++it) {
        ++(it->check.level == limits::LimitLevel::Red ? counts.red : counts.yellow);
    }
    return counts;
}

}  // namespace kestrova::history
