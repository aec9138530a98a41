/*
 * Holds per-channel limit tables ordered by the time each takes effect, and judges values against
 * them. ChannelLimits::check compares one value with its bounds and LimitSet picks the table in
 * force at a time. PassJudge fixes those tables for one pass and adds persistence by counting each
 * slot's consecutive out checks, so it must see a slot's groups in order. JudgeStore runs it over
 * a stored pass, and the text functions put a violation into words.
 */
#include "limits/Limits.h"

#include <algorithm>
#include <charconv>

namespace kestrova::limits {

namespace {

bool sinceBefore(const std::optional<UnixSeconds>& a, const std::optional<UnixSeconds>& b) {
    // An open since sorts before any time and two open ones are equal: sinceBefore(nullopt, 5) is
    // true, sinceBefore(5, nullopt) and sinceBefore(nullopt, nullopt) are false.
    if (!a) return b.has_value();
    return b && *a < *b;
}

}  // namespace

LimitCheck ChannelLimits::check(std::optional<double> value) const {
    if (!value) return {};
    const double v = *value;
    // Red before yellow, so that a bound shared by both counts as red.
    if (redLow && v <= *redLow) return {LimitLevel::Red, LimitSide::Low, *redLow};
    // Bounds are inclusive: a value equal to redHigh is red.
    if (redHigh && v >= *redHigh) return {LimitLevel::Red, LimitSide::High, *redHigh};
    if (yellowLow && v <= *yellowLow) return {LimitLevel::Yellow, LimitSide::Low, *yellowLow};
    if (yellowHigh && v >= *yellowHigh) return {LimitLevel::Yellow, LimitSide::High, *yellowHigh};
    return {};
}

bool LimitSet::add(const ChannelLimits& limits) {
    // at throws std::out_of_range for a slot outside the set.
    std::vector<ChannelLimits>& tables = bySlot_.at(static_cast<std::size_t>(limits.slot));
    const auto place = std::lower_bound(tables.begin(), tables.end(), limits,
                                        [](const ChannelLimits& a, const ChannelLimits& b) {
                                            return sinceBefore(a.since, b.since);
                                        });
    // A second table with the same since is refused and the set left unchanged; tables stay sorted
    // with the open since first.
    if (place != tables.end() && place->since == limits.since) return false;
    tables.insert(place, limits);
    return true;
}

bool LimitSet::empty() const {
    return std::all_of(bySlot_.begin(), bySlot_.end(),
                       [](const std::vector<ChannelLimits>& tables) { return tables.empty(); });
}

const ChannelLimits* LimitSet::at(int slot, UnixSeconds time) const {
    const std::vector<ChannelLimits>& tables = bySlot_.at(static_cast<std::size_t>(slot));
    const ChannelLimits* inForce = nullptr;
    // The last table whose since is open or not after time wins: with tables since open, 100 and
    // 200, time 150 gives the 100 one, time 50 the open one, and without an open one time 50 gives
    // nullptr.
    for (const ChannelLimits& table : tables) {
        if (table.since && *table.since > time) break;
        inForce = &table;
    }
    return inForce;
}

const ChannelLimits* LimitSet::withSince(int slot, std::optional<UnixSeconds> since) const {
    for (const ChannelLimits& table : bySlot_.at(static_cast<std::size_t>(slot))) {
        // Exact match; an open since matches only the open table.
        if (table.since == since) return &table;
    }
    return nullptr;
}

const std::vector<ChannelLimits>& LimitSet::tables(int slot) const {
    return bySlot_.at(static_cast<std::size_t>(slot));
}

std::vector<int> LimitSet::channels() const {
    std::vector<int> slots;
    for (int slot = 0; slot < kReportChannelCount; ++slot) {
        if (!bySlot_[static_cast<std::size_t>(slot)].empty()) slots.push_back(slot);
    }
    return slots;
}

PassJudge::PassJudge(const LimitSet& limits, UnixSeconds passTime) {
    for (int slot = 0; slot < kReportChannelCount; ++slot) {
        // Tables are fixed once at passTime, so one taking effect within the pass applies only
        // from the next pass.
        limits_[static_cast<std::size_t>(slot)] = limits.at(slot, passTime);
    }
}

LimitCheck PassJudge::judge(int slot, std::optional<double> value) {
    const ChannelLimits* limits = limits_.at(static_cast<std::size_t>(slot));
    // A slot without a table is always within and keeps no run.
    if (limits == nullptr) return {};
    int& run = run_[static_cast<std::size_t>(slot)];
    const LimitCheck check = limits->check(value);
    // Within or no value resets the run. With persistence 3, out, out, out reports only the third;
    // out, within, out reports nothing; persistence 0 or 1 reports every out.
    run = check.out() ? run + 1 : 0;
    return run >= limits->persistence ? check : LimitCheck{};
}

std::vector<Violation> JudgeStore(const LimitSet& limits, const TelemetryStore& store,
                                  UnixSeconds passTime) {
    std::vector<Violation> violations;
    PassJudge judge(limits, passTime);
    const std::vector<int> slots = limits.channels();
    for (int g = 0; g < store.groupCount(); ++g) {
        for (const int slot : slots) {
            const std::optional<double> value = ChannelValue(store, ChannelOfSlot(slot), g);
            const LimitCheck check = judge.judge(slot, value);
            // check.out() implies a value, since check gives within for none; groups are numbered
            // from 1 in the violation.
            if (check.out()) violations.push_back({g + 1, slot, *value, check});
        }
    }
    return violations;
}

LimitLevel WorstLevel(const std::vector<Violation>& violations) {
    LimitLevel worst = LimitLevel::Within;
    for (const Violation& violation : violations) {
        // The worst is the greatest LimitLevel in its enum order; no violations give Within.
        worst = std::max(worst, violation.check.level);
    }
    return worst;
}

const char* LevelName(LimitLevel level) {
    switch (level) {
        case LimitLevel::Within:
            return "";
        case LimitLevel::Yellow:
            return "yellow";
        case LimitLevel::Red:
            return "red";
    }
    return "";
}

const char* SideName(LimitSide side) {
    return side == LimitSide::Low ? "low" : "high";
}

std::string NumberText(double value) {
    // As "%.15g" writes it, whatever the locale: the desktop program runs in the user's.
    char text[32];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    return std::string(text, written.ptr);
}

std::string UnitOf(const ReportChannel& channel) {
    std::string_view unit = channel.unit;
    // The unit is the text between the first '[' and the first ']': "speed [km/h]" gives "km/h";
    // no pair, or ']' before '[', gives an empty unit.
    const std::size_t open = unit.find('[');
    const std::size_t close = unit.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return {};
    }
    return std::string(unit.substr(open + 1, close - open - 1));
}

std::string ViolationText(const Violation& violation) {
    const ReportChannel& channel = ChannelOfSlot(violation.slot);
    // For example "red high: " followed by the channel's CSV column, the value, any unit and "
    // (limit 12)".
    std::string text = std::string(LevelName(violation.check.level)) + ' ' +
                       SideName(violation.check.side) + ": " + std::string(channel.csvColumn) +
                       ' ' + NumberText(violation.value);
    if (const std::string unit = UnitOf(channel); !unit.empty()) text += ' ' + unit;
    return text + " (limit " + NumberText(violation.check.limit) + ')';
}

std::string ViolationWords(const Violation& violation) {
    const ReportChannel& channel = ChannelOfSlot(violation.slot);
    std::string unit = UnitOf(channel);
    if (!unit.empty()) unit.insert(0, 1, ' ');
    const LimitCheck& check = violation.check;
    std::string where;
    // Exactly on the limit reads "at yellow low"; otherwise the side and level, as in "below
    // yellow", followed by the limit and unit.
    if (violation.value == check.limit) {
        where = std::string("at ") + LevelName(check.level) + ' ' + SideName(check.side);
    } else {
        where = std::string(check.side == LimitSide::Low ? "below " : "above ") +
                LevelName(check.level);
    }
    return std::string(channel.name) + ' ' + NumberText(violation.value) + unit + ' ' + where +
           ' ' + NumberText(check.limit) + unit;
}

}  // namespace kestrova::limits
