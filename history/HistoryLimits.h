#pragma once

// A channel's archived values against its limits, as the History window shows them: each
// point judged as the limits command judges the groups of its pass, the limits as plot
// steps, the points out of limits in a span counted, and the times the channel went out
// of limits after being within. Standard library only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/Archive.h"
#include "graphs/PlotLimits.h"
#include "limits/Limits.h"

namespace kestrova::history {

// A point out of limits: its index in the channel's points and its check.
struct PointCheck {
    std::size_t index = 0;
    limits::LimitCheck check;
};

// A channel's points out of limits, judged pass by pass with persistence, by index; and
// where, among them, the channel went out after being within: the first point of the
// range out, and any out point whose group before (in its pass or in the pass before) was
// within or held no value.
struct ChannelJudgement {
    int channel = 0;
    std::vector<PointCheck> out;
    std::vector<std::size_t> wentOut;  // indexes into out
};

// Judges points (a channel's, by time, pass and group) against limits.
[[nodiscard]] ChannelJudgement JudgeChannel(const limits::LimitSet& limits, int channel,
                                            const std::vector<archive::HistoryPoint>& points);

// The check of the channel's point at index when it is out of limits, else nullptr.
[[nodiscard]] const PointCheck* OutCheck(const ChannelJudgement& judgement, std::size_t index);

// The channel's limits and marks as the plot draws them.
[[nodiscard]] PlotLimits PlotLimitsOf(const limits::LimitSet& limits,
                                      const ChannelJudgement& judgement);

struct OutCounts {
    std::size_t red = 0;
    std::size_t yellow = 0;
};

// The points of judgement out of limits with a time in [from, to].
[[nodiscard]] OutCounts CountOut(const std::vector<archive::HistoryPoint>& points,
                                 const ChannelJudgement& judgement, UnixSeconds from,
                                 UnixSeconds to);

}  // namespace kestrova::history
