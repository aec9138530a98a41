/*
 * Checks that ValueText always holds exactly eight characters and that TelemetryStore::clearGrids
 * empties the grids while keeping LastGroup and MaxData.
 */
#include "decoder/TlmStore.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// setRight pads on the left and setLeft pads on the right. Longer text keeps its first eight
// characters, and empty text becomes eight blanks.
TEST(ValueText, AlwaysHoldsEightCharacters) {
    const struct {
        const char* text;
        const char* right;
        const char* left;
    } cases[] = {
        {"27.1", "    27.1", "27.1    "},
        {"125000.0", "125000.0", "125000.0"},
        {"123456789", "12345678", "12345678"},
        {"", "        ", "        "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ValueText value;
        value.setRight(c.text);
        EXPECT_EQ(value.view(), c.right);
        value.setLeft(c.text);
        EXPECT_EQ(value.view(), c.left);
    }
}

// groupCount counts groups from 0 whose column 1 cell at GroupRow(g, 0) is filled and stops at the
// first empty one, so group 5 after the gap is not counted.
TEST(TelemetryStore, ClearingTheGridsEndsTheGroupsAndKeepsTheRest) {
    TelemetryStore store;
    for (int g = 0; g < 3; ++g) store.TlmData(1, GroupRow(g, 0)) = "3";
    store.TlmData(1, GroupRow(5, 0)) = "3";  // after a gap: not a loaded group
    store.TlmValue(9, 119).setRight("1.0");
    store.LastGroup = 2;
    store.MaxData[0] = " 25274.0";
    EXPECT_EQ(store.groupCount(), 3);
    EXPECT_FALSE(store.hasGroup(20));

    store.clearGrids();
    EXPECT_EQ(store.groupCount(), 0);
    EXPECT_EQ(store.TlmData(1, GroupRow(5, 0)), "");
    EXPECT_EQ(store.TlmValue(9, 119).view(), "        ");
    EXPECT_EQ(store.LastGroup, 2);
    EXPECT_EQ(store.MaxData[0], " 25274.0");
}

}  // namespace
}  // namespace kestrova
