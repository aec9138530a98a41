#pragma once

// How the receptions of one pass by several stations make one pass: by their groups as
// the decoder orders them (PassContent::bytes, kBytesPerGroup a group), never by file names
// or times, which differ from station to station.
//
// Two receptions are of one pass when, at one placing of the one against the other, every
// group they share is equal or differs in at most kSlipBytes bytes (a typing slip at
// one station), and they share at least two identical groups, or one's groups are all
// identical to groups of the other (one received less of the pass). One identical group at
// the ends of both is not enough: it may be a repeated group of two passes.

#include <string>
#include <string_view>
#include <vector>

namespace kestrova::archive {

inline constexpr int kBytesPerGroup = 60;
// A typing slip changes what the decoder reads of one row only: ten bytes at the most.
inline constexpr int kSlipBytes = 10;

// How the groups of a second reception lie against a first one's.
enum class ReceptionOverlap {
    Disjoint,          // not of one pass
    SameGroups,        // the same span of groups (identical, or with slips)
    FirstHoldsSecond,  // the second's groups all lie within the first's
    SecondHoldsFirst,  // the first's groups all lie within the second's
    Overlapping,       // each holds groups the other lacks
};

struct ReceptionAlignment {
    ReceptionOverlap overlap = ReceptionOverlap::Disjoint;
    // The second's group 0 lies at the first's group shift (negative: before the first's
    // group 0). 0 when Disjoint.
    int shift = 0;
    // The shared groups that differ, as few bytes as a typing slip, numbered as the
    // first's groups, ascending.
    std::vector<int> slipGroups;
};

// Places second against first; both are whole groups of kBytesPerGroup bytes. Where several
// placings would fit, the one with the most identical groups wins, then the one nearest
// shift 0.
[[nodiscard]] ReceptionAlignment AlignReceptions(std::string_view first, std::string_view second);

// A reception placed in its pass: its groups lie from the pass's group firstGroup on.
struct PlacedReception {
    std::string_view groups;
    int firstGroup = 0;
};

// A pass joined from its receptions.
struct JoinedPass {
    int firstGroup = 0;  // where groups starts, in the receptions' numbering
    // Every group any reception holds, in order: at each place the reading most receptions
    // agree on, the earliest reception's on a tie.
    std::string groups;
    // The places (0-based in groups) where the receptions read differently; each reading
    // is kept in its reception.
    std::vector<int> conflictGroups;
};

// Joins receptions, earliest first (the order settles ties). Receptions placed by
// AlignReceptions cover one span; a place inside it that none held would read as zero
// bytes.
[[nodiscard]] JoinedPass JoinReceptions(const std::vector<PlacedReception>& receptions);

}  // namespace kestrova::archive
