/*
 * Compares and merges several receptions of one pass, each held as a run of kBytesPerGroup-byte
 * groups. AlignReceptions tries every offset of the second reception against the first. An offset
 * is accepted only when every overlapping group is identical or differs by at most kSlipBytes
 * bytes, and identical groups anchor it. Among accepted offsets it keeps the one with the most
 * identical groups. JoinReceptions lays placed receptions over their common group range and picks
 * each group by majority vote.
 */
#include "archive/ReceptionJoin.h"

#include <algorithm>
#include <cstdlib>

namespace kestrova::archive {

namespace {

enum class GroupMatch { Identical, Slip, Different };

GroupMatch matchOf(std::string_view a, std::string_view b) {
    int differing = 0;
    for (int i = 0; i < kBytesPerGroup; ++i) {
        // The count only rises where bytes differ, and the loop stops as soon as it passes
        // kSlipBytes. Both views must hold kBytesPerGroup bytes.
        if (a[i] != b[i] && ++differing > kSlipBytes) return GroupMatch::Different;
    }
    return differing == 0 ? GroupMatch::Identical : GroupMatch::Slip;
}

std::string_view groupOf(std::string_view groups, int g) {
    return groups.substr(static_cast<std::size_t>(g) * kBytesPerGroup, kBytesPerGroup);
}

int groupCount(std::string_view groups) {
    // Integer division drops a trailing partial group.
    return static_cast<int>(groups.size()) / kBytesPerGroup;
}

}  // namespace

ReceptionAlignment AlignReceptions(std::string_view first, std::string_view second) {
    const int firstCount = groupCount(first);
    const int secondCount = groupCount(second);
    ReceptionAlignment best;
    int bestIdentical = 0;
    // At a given shift, group g of first pairs with group g - shift of second. For counts 3 and 2,
    // the shifts run from -1 to 2, and each of them overlaps at least one group.
    for (int shift = 1 - secondCount; shift < firstCount; ++shift) {
        const int from = std::max(0, shift);
        const int to = std::min(firstCount, shift + secondCount);
        int identical = 0;
        std::vector<int> slips;
        bool fits = true;
        for (int g = from; g < to && fits; ++g) {
            switch (matchOf(groupOf(first, g), groupOf(second, g - shift))) {
                case GroupMatch::Identical:
                    ++identical;
                    break;
                case GroupMatch::Slip:
                    slips.push_back(g);
                    break;
                case GroupMatch::Different:
                    fits = false;
                    break;
            }
        }
        // At shift 1 with counts 3 and 2, from is 1 and to is 3. All of second is covered, but
        // first's group 0 is not, so the overlap is FirstHoldsSecond.
        const bool secondWithin = from == shift && to == shift + secondCount;
        const bool firstWithin = from == 0 && to == firstCount;
        // A shift is anchored by two identical groups. A single identical group anchors it only
        // without slips and when one reception lies wholly inside the other.
        const bool anchored =
            identical >= 2 || (slips.empty() && identical > 0 && (secondWithin || firstWithin));
        // On equal counts of identical groups, the shift nearer zero wins.
        const bool better = identical > bestIdentical ||
                            (identical == bestIdentical && std::abs(shift) < std::abs(best.shift));
        if (!fits || !anchored || !better) continue;
        bestIdentical = identical;
        best.shift = shift;
        best.slipGroups = std::move(slips);
        best.overlap = secondWithin && firstWithin ? ReceptionOverlap::SameGroups
                       : secondWithin              ? ReceptionOverlap::FirstHoldsSecond
                       : firstWithin               ? ReceptionOverlap::SecondHoldsFirst
                                                   : ReceptionOverlap::Overlapping;
    }
    return best;
}

JoinedPass JoinReceptions(const std::vector<PlacedReception>& receptions) {
    JoinedPass pass;
    if (receptions.empty()) return pass;
    // The joined span runs from the smallest firstGroup to the largest end of any reception.
    int start = receptions.front().firstGroup;
    int end = start;
    for (const PlacedReception& reception : receptions) {
        start = std::min(start, reception.firstGroup);
        end = std::max(end, reception.firstGroup + groupCount(reception.groups));
    }
    pass.firstGroup = start;
    // Zero bytes fill the span first. A place no reception covers stays zero, because of the
    // continue below.
    pass.groups.assign(static_cast<std::size_t>(end - start) * kBytesPerGroup, '\0');
    for (int place = start; place < end; ++place) {
        // Each reading with its votes, and the first reception that read it.
        std::vector<std::pair<std::string_view, int>> readings;
        for (const PlacedReception& reception : receptions) {
            const int g = place - reception.firstGroup;
            if (g < 0 || g >= groupCount(reception.groups)) continue;
            const std::string_view reading = groupOf(reception.groups, g);
            const auto known = std::find_if(readings.begin(), readings.end(),
                                            [&](const auto& r) { return r.first == reading; });
            if (known == readings.end()) {
                readings.emplace_back(reading, 1);
            } else {
                ++known->second;
            }
        }
        if (readings.empty()) continue;
        // max_element keeps the first of equal counts: the earliest reception's reading.
        const auto chosen =
            std::max_element(readings.begin(), readings.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        pass.groups.replace(static_cast<std::size_t>(place - start) * kBytesPerGroup,
                            kBytesPerGroup, chosen->first);
        // conflictGroups counts from pass.firstGroup, not from group 0.
        if (readings.size() > 1) pass.conflictGroups.push_back(place - start);
    }
    return pass;
}

}  // namespace kestrova::archive
