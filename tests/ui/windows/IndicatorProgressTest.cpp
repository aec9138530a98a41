/*
 * Checks the progress arithmetic: ProgressPercent gives the whole percent shown once group g of
 * groupTotal is done, and ProgressBarWidth grows a frame width by the same share, (g + 1) /
 * groupTotal. Both give no value when the total is zero.
 */
#include "ui/windows/IndicatorProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrova::ui {
namespace {

// Halves round to even: for 8 groups, 12.5 shows 12 and 37.5 shows 38. For 21 groups only 20
// percents are listed, so the loop never checks the last group.
TEST(Progress, ShowsThePercentAfterEachGroup) {
    const struct {
        std::int16_t groupTotal;
        std::vector<int> percents;
    } cases[] = {
        {1, {100}},
        {2, {50, 100}},
        {3, {33, 67, 100}},
        {6, {17, 33, 50, 67, 83, 100}},
        {7, {14, 29, 43, 57, 71, 86, 100}},
        {8, {12, 25, 38, 50, 62, 75, 88, 100}},
        {20, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100}},
        {21, {5, 10, 14, 19, 24, 29, 33, 38, 43, 48, 52, 57, 62, 67, 71, 76, 81, 86, 90, 95}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groupTotal);
        std::vector<int> shown;
        for (int g = 0; g < static_cast<int>(c.percents.size()); ++g) {
            shown.push_back(ProgressPercent(g, c.groupTotal).value());
        }
        EXPECT_EQ(shown, c.percents);
    }
    EXPECT_EQ(ProgressCaption(12), "12 %");
}

TEST(Progress, GrowsTheBarToTheFrameWidth) {
    EXPECT_FLOAT_EQ(ProgressBarWidth(3000.0f, 0, 2).value(), 1500.0f);
    EXPECT_FLOAT_EQ(ProgressBarWidth(3000.0f, 1, 2).value(), 3000.0f);
    EXPECT_FLOAT_EQ(ProgressBarWidth(3000.0f, 19, 21).value(), 3000.0f * 20 / 21);
}

TEST(Progress, ShowsNothingWithoutAGroupTotal) {
    EXPECT_FALSE(ProgressPercent(0, 0).has_value());
    EXPECT_FALSE(ProgressBarWidth(3000.0f, 0, 0).has_value());
}

}  // namespace
}  // namespace kestrova::ui
