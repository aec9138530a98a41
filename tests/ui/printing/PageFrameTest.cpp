#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QWidget>

#include "ui/printing/PageFrame.h"

namespace kestrova::ui {
namespace {

constexpr int kDpi = 1200;

double Px(double mm) {
    return mm / 25.4 * kDpi;
}

struct AreaCase {
    const char* label;
    QMarginsF printerMarginsMm;
    bool fullPage;
    QMarginsF expectedMarginsMm;  // of the content area, from the paper's edges
};

class ContentAreaCases : public ::testing::TestWithParam<AreaCase> {};

TEST_P(ContentAreaCases, KeepsThePrintersMarginsButNoneNarrowerThan15Mm) {
    const AreaCase c = GetParam();
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, c.printerMarginsMm,
                       QPageLayout::Millimeter);
    if (c.fullPage) layout.setMode(QPageLayout::FullPageMode);
    const QRectF area = ContentArea(layout, kDpi);
    // The painter's origin: the printer's margin corner, or the paper's in full-page mode.
    const QPointF origin =
        c.fullPage ? QPointF(0, 0)
                   : QPointF(Px(c.printerMarginsMm.left()), Px(c.printerMarginsMm.top()));
    const QMarginsF m = c.expectedMarginsMm;
    const QRectF paper = layout.fullRectPixels(kDpi);
    // The layout keeps its margins in whole points.
    const double point = kDpi / 72.0;
    EXPECT_NEAR(area.left() + origin.x(), Px(m.left()), point);
    EXPECT_NEAR(area.top() + origin.y(), Px(m.top()), point);
    EXPECT_NEAR(paper.right() - area.right() - origin.x(), Px(m.right()), point);
    EXPECT_NEAR(paper.bottom() - area.bottom() - origin.y(), Px(m.bottom()), point);
}

INSTANTIATE_TEST_SUITE_P(
    PageFrame, ContentAreaCases,
    ::testing::Values(AreaCase{"NoPrinterMargins", {0, 0, 0, 0}, false, {15, 15, 15, 15}},
                      AreaCase{"NarrowPrinterMargins", {4, 3, 4, 5}, false, {15, 15, 15, 15}},
                      AreaCase{"WidePrinterMarginsKept", {20, 25, 30, 15}, false, {20, 25, 30, 15}},
                      AreaCase{"SomeWideSomeNarrow", {25, 2, 10, 40}, false, {25, 15, 15, 40}},
                      AreaCase{"FullPageMode", {5, 20, 0, 0}, true, {15, 20, 15, 15}}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST(PageFrame, APrintoutNamesItsFileOrElseItsWindow) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("kestrova Linegraph"));
    EXPECT_EQ(PrintSource(window, QStringLiteral("/data/ks41-0312.txt")), "/data/ks41-0312.txt");
    EXPECT_EQ(PrintSource(window, QString()), "kestrova Linegraph");
    EXPECT_EQ(PrintedAtText(QDateTime(QDate(2026, 3, 2), QTime(9, 5, 59))), "2026-03-02 09:05");
}

}  // namespace
}  // namespace kestrova::ui
