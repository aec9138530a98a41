/*
 * Checks AlignReceptions and JoinReceptions on made-up receptions built from groups of
 * kBytesPerGroup bytes. AlignReceptions decides how the second reception overlaps the first, by
 * how many groups it is shifted, and which groups of the first differ only by a small slip.
 * JoinReceptions takes receptions already placed at a group offset and lays them into one run of
 * groups. Where the receptions disagree on a group, it shows the reading most of them agree on and
 * lists the group as a conflict.
 */
#include "archive/ReceptionJoin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova::archive {
namespace {

// Group n of a made-up pass: consecutive groups differ in most of their 60 bytes, as
// those of a real pass differ in some fifteen.
std::string group(int n) {
    // The n * i term makes the bytes vary differently from one n to the next, so neighbouring
    // groups are not mere shifts of one another.
    std::string bytes(kBytesPerGroup, '\0');
    for (int i = 0; i < kBytesPerGroup; ++i) bytes[i] = static_cast<char>(n * 37 + i * 11 + n * i);
    return bytes;
}

// Groups from..to of the made-up pass, both included.
std::string groups(int from, int to) {
    std::string bytes;
    for (int n = from; n <= to; ++n) bytes += group(n);
    return bytes;
}

// A typing slip: bytes changed in group place (0-based) of the groups.
std::string slipped(std::string bytes, int place, int changedBytes = 2) {
    // This flips bit 0x10 in bytes 0, 5, 10 and so on of that group. Even 11 changed bytes reach
    // only byte 50, which stays inside one 60-byte group.
    for (int i = 0; i < changedBytes; ++i) bytes[place * kBytesPerGroup + 5 * i] ^= 0x10;
    return bytes;
}

// shift is where the second reception starts, counted in groups of the first: groups(1, 8) against
// groups(3, 5) gives 2, and against groups(1, 10) the first starts 3 groups in, giving -3.
// slipGroups are 0-based indices into the first reception. A slip at place 1 of groups(3, 9) is
// pass group 4, which is index 3 of groups(1, 6). Sharing only one group, sharing only a slipped
// group, or differing in 11 bytes all count as Disjoint, with shift 0.
TEST(ReceptionJoinTest, TwoReceptionsAreOfOnePassAsTheirGroupsSay) {
    const struct {
        const char* name;
        std::string first;
        std::string second;
        ReceptionOverlap overlap;
        int shift;
        std::vector<int> slipGroups;
    } cases[] = {
        {"identical", groups(1, 5), groups(1, 5), ReceptionOverlap::SameGroups, 0, {}},
        {"one group, identical", groups(3, 3), groups(3, 3), ReceptionOverlap::SameGroups, 0, {}},
        {"second within the first",
         groups(1, 8),
         groups(3, 5),
         ReceptionOverlap::FirstHoldsSecond,
         2,
         {}},
        {"one group within the first",
         groups(1, 8),
         groups(8, 8),
         ReceptionOverlap::FirstHoldsSecond,
         7,
         {}},
        {"first within the second",
         groups(4, 6),
         groups(1, 10),
         ReceptionOverlap::SecondHoldsFirst,
         -3,
         {}},
        {"overlapping by two groups",
         groups(1, 6),
         groups(5, 12),
         ReceptionOverlap::Overlapping,
         4,
         {}},
        {"overlapping, the second first",
         groups(5, 12),
         groups(1, 6),
         ReceptionOverlap::Overlapping,
         -4,
         {}},
        {"overlapping by one group only",
         groups(1, 6),
         groups(6, 12),
         ReceptionOverlap::Disjoint,
         0,
         {}},
        {"disjoint", groups(1, 6), groups(7, 12), ReceptionOverlap::Disjoint, 0, {}},
        {"a slip at one station in the overlap",
         groups(1, 6),
         slipped(groups(3, 9), 1),
         ReceptionOverlap::Overlapping,
         2,
         {3}},
        {"a slip in the same groups",
         groups(1, 3),
         slipped(groups(1, 3), 1),
         ReceptionOverlap::SameGroups,
         0,
         {1}},
        {"slips at both stations",
         slipped(groups(1, 6), 5, 4),
         slipped(groups(2, 8), 1, 1),
         ReceptionOverlap::Overlapping,
         1,
         {2, 5}},
        {"eleven bytes differ: another pass",
         groups(1, 6),
         slipped(groups(3, 9), 1, 11),
         ReceptionOverlap::Disjoint,
         0,
         {}},
        {"a slip in the only shared group",
         groups(1, 4),
         slipped(groups(4, 4), 0),
         ReceptionOverlap::Disjoint,
         0,
         {}},
        {"nothing received", groups(1, 4), "", ReceptionOverlap::Disjoint, 0, {}},
    };
    // The three fields are checked on their own, so a wrong overlap still reports whether shift
    // and slipGroups came out right.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReceptionAlignment alignment = AlignReceptions(c.first, c.second);
        EXPECT_EQ(alignment.overlap, c.overlap);
        EXPECT_EQ(alignment.shift, c.shift);
        EXPECT_EQ(alignment.slipGroups, c.slipGroups);
    }
}

TEST(ReceptionJoinTest, AJoinedPassHoldsTheGroupsOfAllItsReceptionsOnce) {
    const std::string first = groups(1, 6);
    const std::string second = groups(5, 12);
    // Each reception is given with its group offset. The result starts at the smallest offset, and
    // groups 5 and 6, which both receptions hold, appear once.
    const JoinedPass pass = JoinReceptions({{first, 0}, {second, 4}});
    EXPECT_EQ(pass.firstGroup, 0);
    EXPECT_EQ(pass.groups, groups(1, 12));
    EXPECT_TRUE(pass.conflictGroups.empty());

    // Placing the earlier groups at -4 moves firstGroup back to -4, while the joined text is the
    // same.
    const JoinedPass earlierStart = JoinReceptions({{groups(5, 12), 0}, {groups(1, 6), -4}});
    EXPECT_EQ(earlierStart.firstGroup, -4);
    EXPECT_EQ(earlierStart.groups, groups(1, 12));
}

TEST(ReceptionJoinTest, ASlipKeepsBothReadingsAndShowsTheOneMostStationsAgreeOn) {
    const std::string good = groups(1, 4);
    // The slip sits at place 2, so every case reports conflict group 2 whichever reading is shown.
    const std::string slip = slipped(good, 2);
    const struct {
        const char* name;
        std::vector<std::string> receptions;  // earliest first, all at group 0
        std::string shown;
    } cases[] = {
        {"two against one, the slip first", {slip, good, good}, good},
        {"two against one, the slip last", {good, good, slip}, good},
        {"a tie: the earlier reading", {slip, good}, slip},
        {"a tie the other way round", {good, slip}, good},
        {"two slips against one", {slip, good, slip}, slip},
    };
    // A majority reading wins; on a tie, the reading of the earliest reception in the list is
    // shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PlacedReception> placed;
        for (const std::string& reception : c.receptions) placed.push_back({reception, 0});
        const JoinedPass pass = JoinReceptions(placed);
        EXPECT_EQ(pass.groups, c.shown);
        EXPECT_EQ(pass.conflictGroups, std::vector<int>{2});
    }
}

TEST(ReceptionJoinTest, NoReceptionNoPass) {
    // With no reception the pass has no groups and no conflicts.
    const JoinedPass pass = JoinReceptions({});
    EXPECT_EQ(pass.groups, "");
    EXPECT_TRUE(pass.conflictGroups.empty());
}

}  // namespace
}  // namespace kestrova::archive
