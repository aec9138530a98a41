#pragma once

// Limits of the channels, red and yellow, low and high, and the judgement of values
// against them. Standard library only: the windows and the command line judge through
// this unit and differ only in how they show the result.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "decoder/ChannelCatalogue.h"
#include "decoder/TlmStore.h"
#include "utctime/UtcTime.h"

namespace kestrova::limits {

enum class LimitLevel { Within, Yellow, Red };
enum class LimitSide { Low, High };

// What a value is against its channel's limits: the level it reached, on which side, and
// the bound it met. side and limit mean nothing when level is Within.
struct LimitCheck {
    LimitLevel level = LimitLevel::Within;
    LimitSide side = LimitSide::Low;
    double limit = 0;

    [[nodiscard]] bool out() const { return level != LimitLevel::Within; }
};

// One table of a limits file: the bounds of one channel from a day on. Every bound is
// inclusive and may be missing; red lies outside yellow.
struct ChannelLimits {
    int slot = 0;  // the channel's MaxData slot
    std::optional<double> redLow;
    std::optional<double> yellowLow;
    std::optional<double> yellowHigh;
    std::optional<double> redHigh;
    // How many groups in a row must be out of limits before a group counts.
    int persistence = 1;
    // The first second the table applies; none: from the beginning.
    std::optional<UnixSeconds> since;
    int line = 0;  // where the table starts in its file

    // The value alone against the bounds, persistence left aside. No value (a marker such
    // as the sun angle without sun) is always within.
    [[nodiscard]] LimitCheck check(std::optional<double> value) const;
};

// Every table of a limits file, by channel and period.
class LimitSet {
public:
    // Adds a table. False, changing nothing, when the channel has one for the same since.
    bool add(const ChannelLimits& limits);

    [[nodiscard]] bool empty() const;

    // The table of channel slot in force at time: the one with the latest since at or
    // before time. nullptr when there is none.
    [[nodiscard]] const ChannelLimits* at(int slot, UnixSeconds time) const;

    // The table of channel slot with exactly this since, or nullptr.
    [[nodiscard]] const ChannelLimits* withSince(int slot, std::optional<UnixSeconds> since) const;

    // The slots with any table, in report order.
    [[nodiscard]] std::vector<int> channels() const;

    // The tables of channel slot, ordered by since (none first).
    [[nodiscard]] const std::vector<ChannelLimits>& tables(int slot) const;

private:
    // Each slot's tables, ordered by since (none first).
    std::array<std::vector<ChannelLimits>, kReportChannelCount> bySlot_;
};

// Judges the groups of one pass in order, one value of a channel at a time, keeping each
// channel's run of groups out of limits. A pass is judged by the tables in force at its
// time; runs never reach from one pass into the next.
class PassJudge {
public:
    PassJudge(const LimitSet& limits, UnixSeconds passTime);

    // The check of channel slot's value in the pass's next group: out of limits only once
    // the channel has been out (yellow or red) for its persistence in groups in a row, this
    // one included; then with this group's own level.
    [[nodiscard]] LimitCheck judge(int slot, std::optional<double> value);

    // Whether channel slot has a table in force for this pass.
    [[nodiscard]] bool judges(int slot) const { return limits_[slot] != nullptr; }

private:
    std::array<const ChannelLimits*, kReportChannelCount> limits_{};
    std::array<int, kReportChannelCount> run_{};
};

// A value out of limits.
struct Violation {
    int group = 0;  // 1-based, as the report numbers groups
    int slot = 0;
    double value = 0;
    LimitCheck check;
};

// The values of a decoded pass out of limits, by group, then in report order.
[[nodiscard]] std::vector<Violation> JudgeStore(const LimitSet& limits, const TelemetryStore& store,
                                                UnixSeconds passTime);

// The worst level among violations.
[[nodiscard]] LimitLevel WorstLevel(const std::vector<Violation>& violations);

// "red", "yellow" or "" for Within.
[[nodiscard]] const char* LevelName(LimitLevel level);
// "low" or "high".
[[nodiscard]] const char* SideName(LimitSide side);

// A value or bound as kestrova writes numbers it has not formatted for the report: the
// shortest exact text ("11.2", "25274").
[[nodiscard]] std::string NumberText(double value);

// The channel's unit without brackets ("V", "mA").
[[nodiscard]] std::string UnitOf(const ReportChannel& channel);

// "red low: battery_voltage_V 11.2 V (limit 11.5)": a violation as the command line
// writes it after the file and group.
[[nodiscard]] std::string ViolationText(const Violation& violation);

// "Battery Voltage 11.2 V below red 11.5 V": a violation in words.
[[nodiscard]] std::string ViolationWords(const Violation& violation);

}  // namespace kestrova::limits
