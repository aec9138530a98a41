#include <gtest/gtest.h>

#include "ui/printing/PrintPicture.h"

namespace kestrova::ui {
namespace {

struct FitCase {
    const char* label;
    QSizeF picture;
    QRectF page;
    QRectF expected;
};

class FitOnPageCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitOnPageCases, KeepsTheProportionsAndFillsOneSide) {
    const FitCase c = GetParam();
    const QRectF fitted = FitOnPage(c.picture, c.page);
    EXPECT_NEAR(fitted.left(), c.expected.left(), 1e-9);
    EXPECT_NEAR(fitted.top(), c.expected.top(), 1e-9);
    EXPECT_NEAR(fitted.width(), c.expected.width(), 1e-9);
    EXPECT_NEAR(fitted.height(), c.expected.height(), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    PrintPicture, FitOnPageCases,
    ::testing::Values(
        // A tall page: the width fills it, the picture stands at the top.
        FitCase{"TallPage", {651, 442}, {0, 0, 1302, 2000}, {0, 0, 1302, 884}},
        // A wide page: the height fills it, the picture is centred across.
        FitCase{"WidePage", {651, 442}, {0, 0, 2000, 884}, {349, 0, 1302, 884}},
        FitCase{"OffsetPage", {100, 50}, {10, 20, 300, 600}, {10, 20, 300, 150}},
        FitCase{"EmptyPicture", {0, 0}, {10, 20, 300, 600}, {10, 20, 0, 0}},
        FitCase{"EmptyPage", {651, 442}, {10, 20, 0, 0}, {10, 20, 0, 0}}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

}  // namespace
}  // namespace kestrova::ui
