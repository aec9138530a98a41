// The history window's choices kept across runs, and what happens to kept choices this
// build cannot use.

#include <gtest/gtest.h>

#include "ui/settings/SettingsFile.h"
#include "ui/state/HistoryChoices.h"

namespace kestrova::ui {
namespace {

// The defaults differ from both test cases, so a choice that failed to load would come back as the
// default and fail the comparison.
const HistoryChoices kDefaults{{4}, -1, 0, QDate(2026, 11, 13), QDate(2026, 12, 13)};

TEST(HistoryChoices, ComeBackAsTheyWereKept) {
    // Two sets that differ in every field, one with panelPerChannel true and one false, so each
    // field round-trips both ways.
    const HistoryChoices cases[] = {
        {{7, 8, 9, 10}, -1, 3, QDate(2025, 1, 2), QDate(2025, 3, 4), true},
        {{12}, 2, 1, QDate(2024, 5, 6), QDate(2024, 7, 8), false},
    };
    for (const HistoryChoices& choices : cases) {
        SCOPED_TRACE(choices.channels.size());
        RememberHistoryChoices(choices);
        const HistoryChoices kept = RememberedHistoryChoices(kDefaults);
        EXPECT_EQ(kept.channels, choices.channels);
        EXPECT_EQ(kept.against, choices.against);
        EXPECT_EQ(kept.range, choices.range);
        EXPECT_EQ(kept.from, choices.from);
        EXPECT_EQ(kept.to, choices.to);
        EXPECT_EQ(kept.panelPerChannel, choices.panelPerChannel);
    }
}

TEST(HistoryChoices, WhatThisBuildCannotUseFallsBackToTheDefaults) {
    // Writes raw values directly under the same group and keys the loader reads.
    QSettings settings = SettingsFile();
    settings.beginGroup("History");
    settings.setValue("channels", QVariantList{99, 5, 5, -3, "x"});
    settings.setValue("against", 23);
    settings.setValue("range", 9);
    settings.setValue("from", "not a date");
    settings.sync();
    const HistoryChoices kept = RememberedHistoryChoices(kDefaults);
    // Only one 5 survives: 99, -3 and "x" are dropped and the repeated 5 is kept once. The
    // out-of-range against and range fall back to -1 and 0, and the unparsable date falls back to
    // the default.
    EXPECT_EQ(kept.channels, (std::vector<int>{5}));
    EXPECT_EQ(kept.against, -1);
    EXPECT_EQ(kept.range, 0);
    EXPECT_EQ(kept.from, kDefaults.from);
}

}  // namespace
}  // namespace kestrova::ui
