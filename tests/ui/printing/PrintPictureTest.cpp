#include <gtest/gtest.h>

#include "ui/printing/PrintPicture.h"

#include <QPainter>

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

struct PlaceCase {
    const char* label;
    QSizeF picture;
    QRectF area;
    double captionHeight;
    QRectF picturePlace;
    QRectF captionPlace;
};

class PlacePictureCases : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacePictureCases, LeavesRoomForTheCaptionRightBelowThePicture) {
    const PlaceCase c = GetParam();
    const PicturePlacement placed = PlacePicture(c.picture, c.area, c.captionHeight);
    EXPECT_EQ(placed.picture, c.picturePlace);
    EXPECT_EQ(placed.caption, c.captionPlace);
    EXPECT_TRUE(c.area.contains(placed.picture));
    if (!placed.caption.isNull()) {
        EXPECT_TRUE(c.area.contains(placed.caption));
    }
}

INSTANTIATE_TEST_SUITE_P(
    PrintPicture, PlacePictureCases,
    ::testing::Values(
        // A portrait page inside 15 mm margins: the width fills it, the caption follows.
        PlaceCase{"Portrait",
                  {651, 442},
                  {100, 200, 1302, 2000},
                  50,
                  {100, 200, 1302, 884},
                  {100, 1084, 1302, 50}},
        // A landscape page: the picture shrinks so that the caption still fits below.
        PlaceCase{"Landscape",
                  {651, 442},
                  {100, 200, 2000, 934},
                  50,
                  {349 + 100, 200, 1302, 884},
                  {100, 1084, 2000, 50}},
        PlaceCase{"NoCaption", {651, 442}, {0, 0, 2000, 884}, 0, {349, 0, 1302, 884}, {}}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST(PlaceDrawing, FillsThePageBetweenHeaderAndFooter) {
    struct Case {
        const char* label;
        QRectF area;
        double line;
        DrawingPage expected;
    };
    const Case cases[] = {
        {"Landscape",
         {100, 200, 3000, 2000},
         40,
         {{100, 200, 3000, 40}, {100, 260, 3000, 1880}, {100, 2160, 3000, 40}}},
        // A page too low for its rows gives each a quarter of it.
        {"Low", {0, 0, 500, 80}, 40, {{0, 0, 500, 20}, {0, 30, 500, 20}, {0, 60, 500, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const DrawingPage page = PlaceDrawing(c.area, c.line);
        EXPECT_EQ(page.header, c.expected.header);
        EXPECT_EQ(page.drawing, c.expected.drawing);
        EXPECT_EQ(page.footer, c.expected.footer);
    }
}

TEST(PaintDrawingPage, HeadsThePageWithSourceAndTimeAndNumbersIt) {
    QRectF drawnIn;
    const PictureDrawing draw = [&](QPainter& painter, const QRectF& area) {
        drawnIn = area;
        painter.drawLine(area.topLeft(), area.bottomRight());
    };
    const QRectF page(20, 30, 1000, 700);
    const QByteArray svg = SvgOf(
        [&](QPainter& painter, const QRectF&) {
            PaintDrawingPage(painter, page, draw, QStringLiteral("kestrova History"),
                             QStringLiteral("2026-03-12 09:05"));
        },
        {1040, 760}, QStringLiteral("page"));
    EXPECT_TRUE(svg.contains(">kestrova History<")) << svg.toStdString();
    EXPECT_TRUE(svg.contains(">2026-03-12 09:05<"));
    EXPECT_TRUE(svg.contains(">page 1 of 1<"));
    EXPECT_TRUE(page.contains(drawnIn));
    EXPECT_EQ(drawnIn.width(), page.width());
    EXPECT_GT(drawnIn.height(), page.height() * 0.85);
}

}  // namespace
}  // namespace kestrova::ui
