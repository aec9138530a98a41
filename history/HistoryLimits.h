#pragma once

// A channel's archived values against its limits, as the History window shows them: each
// value judged as the limits command judges the groups of its pass, as it is read, the
// values out of limits kept (not the others), the limits as plot steps, the values out of
// limits in a span counted, and the times the channel went out of limits after being within.
// Standard library only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "archive/Archive.h"
#include "graphs/PlotLimits.h"
#include "limits/Limits.h"

namespace kestrova::history {

// A value out of limits: its group and its check.
struct OutValue {
    UnixSeconds time = 0;
    std::int64_t passId = 0;
    int group = 0;
    double value = 0;
    limits::LimitCheck check;
};

// A channel's values out of limits, judged pass by pass with persistence, in the order of
// time, pass and group; and where, among them, the channel went out after being within: the
// first value of the range out, and any out value whose group before (in its pass or in the
// pass before) was within or held no value.
struct ChannelJudgement {
    int channel = 0;
    std::vector<OutValue> out;
    std::vector<std::size_t> wentOut;  // indexes into out
};

// Judges a channel's values as they are read, one at a time by time, pass and group, keeping
// only those out of limits. limits must outlive the judge.
class ChannelJudge {
public:
    ChannelJudge(const limits::LimitSet& limits, int channel);
    void add(const archive::HistoryPoint& point);
    [[nodiscard]] const ChannelJudgement& judgement() const { return judgement_; }
    [[nodiscard]] ChannelJudgement take() { return std::move(judgement_); }

private:
    const limits::LimitSet& limits_;
    std::optional<limits::PassJudge> judge_;
    std::int64_t passId_ = 0;
    int group_ = 0;
    bool wasOut_ = false;
    ChannelJudgement judgement_;
};

// Judges points (a channel's, by time, pass and group) against limits.
[[nodiscard]] ChannelJudgement JudgeChannel(const limits::LimitSet& limits, int channel,
                                            const std::vector<archive::HistoryPoint>& points);

// The check of the channel's value in that group when it is out of limits, else nullptr.
[[nodiscard]] const OutValue* OutCheck(const ChannelJudgement& judgement, UnixSeconds time,
                                       std::int64_t passId, int group);

// The channel's limits and marks as the plot draws them.
[[nodiscard]] PlotLimits PlotLimitsOf(const limits::LimitSet& limits,
                                      const ChannelJudgement& judgement);

struct OutCounts {
    std::size_t red = 0;
    std::size_t yellow = 0;
};

// The values of judgement out of limits with a time in [from, to].
[[nodiscard]] OutCounts CountOut(const ChannelJudgement& judgement, UnixSeconds from,
                                 UnixSeconds to);

}  // namespace kestrova::history
