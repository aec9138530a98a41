/*
 * Checks that a MirroredSurface over two recording surfaces hands each of them the same line graph
 * drawing. The store is drawn once onto a lone RecordingSurface and once through the mirror. Both
 * mirrored call lists must equal the lone one.
 */
#include "graphs/MirroredSurface.h"

#include <gtest/gtest.h>

#include "RecordingSurface.h"
#include "graphs/Oresen.h"

namespace kestrova {
namespace {

// Clears before drawing, so the clear call is part of what every recording must match. The title
// lookup is dereferenced unchecked, so the title must name a line graph channel.
void DrawLineGraph(DrawingSurface& surface, const TelemetryStore& store) {
    surface.clear();
    DrawOresenAxes(surface, store);
    DrawOresenTrace(surface, store, *FindOresenChannelByTitle("Battery Voltage"));
}

// Both pictures get the whole drawing, call for call, as one surface alone would.
TEST(MirroredSurface, HandsEveryCallToBothSurfaces) {
    // LastGroup is the last group's index, so 1 means two groups, 0 and 1. MaxData[4] is the
    // maximum text the trace divides by.
    TelemetryStore store;
    store.LastGroup = 1;
    store.TlmValue(7, GroupRow(0, 1)).setRight("14.0");
    store.TlmValue(7, GroupRow(1, 1)).setRight("28.0");
    store.MaxData[4] = "    28.0";
    RecordingSurface alone;
    DrawLineGraph(alone, store);

    RecordingSurface first;
    RecordingSurface second;
    MirroredSurface mirrored(first, second);
    DrawLineGraph(mirrored, store);

    EXPECT_EQ(first.calls, alone.calls);
    EXPECT_EQ(second.calls, alone.calls);
}

}  // namespace
}  // namespace kestrova
