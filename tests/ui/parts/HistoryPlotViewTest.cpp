#include "ui/parts/HistoryPlotView.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "TestTimes.h"

namespace kestrova::ui {
namespace {

using testing::kDay;
using testing::kMarch1;

// Hourly points over days, the value rising with the hour.
std::vector<TimeValue> hourly(int days) {
    std::vector<TimeValue> points;
    for (PlotTime t = 0; t < days * kDay; t += 3600)
        points.push_back({kMarch1 + t, double(t) / 3600});
    return points;
}

// The tooltip callback's arguments as text: "at reach".
QString joined(PlotTime at, PlotTime reach) {
    return QStringLiteral("%1 %2").arg(at).arg(reach);
}

// The tooltip asks for what lies within a few pixels of the mouse's time, whatever the series
// hold: their values may be read only then.
TEST(HistoryPlotView, AsksForTheValuesNearTheMousesTime) {
    HistoryPlotView view;
    view.resize(800, 400);
    view.setSeries(
        {{"Battery Voltage", "V", {}}, {"Battery Current", "mA", {}}}, kMarch1,
        kMarch1 + 2 * kDay - 1, joined, HistoryPlotView::View::Whole,
        [](PlotTime, PlotTime, int) { return std::vector<std::vector<PlotColumn>>(); }, true);
    EXPECT_TRUE(view.hasValues());
    const HistoryFrame& frame = view.frame();
    const auto expectedReach = static_cast<PlotTime>(6 * 2.0 * kDay / (frame.right - frame.left));

    std::vector<PlotTime> times;
    for (int x = 0; x < view.width(); x += 4) {
        const QString tip = view.tipAt({x, view.height() / 2});
        if (tip.isEmpty()) continue;
        const QStringList parts = tip.split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 2);
        EXPECT_LE(std::abs(parts[1].toLongLong() - expectedReach), 1);
        times.push_back(parts[0].toLongLong());
    }
    ASSERT_FALSE(times.empty());
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_LE(std::abs(times.front() - kMarch1), expectedReach);
    EXPECT_LE(std::abs(times.back() - (kMarch1 + 2 * kDay)), expectedReach);
    // Above the plot area, over the caption, nothing is asked for.
    EXPECT_TRUE(view.tipAt({view.width() / 2, 3}).isEmpty());
}

TEST(HistoryPlotView, TellsEveryZoomAndShowsTheWholeSpanAgain) {
    HistoryPlotView view;
    view.resize(800, 400);
    view.setSeries({{"Battery Voltage", "V", hourly(10)}}, kMarch1, kMarch1 + 10 * kDay, joined);
    QSignalSpy spans(&view, &HistoryPlotView::shownSpanChanged);

    view.zoomTo(kMarch1 + kDay, kMarch1 + 2 * kDay);
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans[0][0].value<PlotTime>(), kMarch1 + kDay);
    EXPECT_EQ(spans[0][1].value<PlotTime>(), kMarch1 + 2 * kDay);

    QWheelEvent wheel({400, 200}, view.mapToGlobal(QPointF(400, 200)), {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &wheel);
    ASSERT_EQ(spans.size(), 2);
    EXPECT_LT(view.shownTo() - view.shownFrom(), kDay);

    view.zoomOut();
    ASSERT_EQ(spans.size(), 3);
    EXPECT_EQ(view.shownFrom(), kMarch1);
    EXPECT_EQ(view.shownTo(), kMarch1 + 10 * kDay);
}

TEST(HistoryPlotView, ShowsPairsUnzoomedAndNamesThePairUnderTheMouse) {
    HistoryPlotView view;
    view.resize(600, 400);
    PlotPairs pairs{"Solar Current", "mA", "Battery Cell Temp.", "C", {}};
    for (int i = 0; i < 5; ++i) pairs.pairs.push_back({kMarch1 + i * kDay, i * 100.0, i * 2.0});
    view.setPairs(pairs, kMarch1, kMarch1 + 5 * kDay,
                  [](long index) { return QStringLiteral("pair %1").arg(index); });
    QSignalSpy spans(&view, &HistoryPlotView::shownSpanChanged);

    view.zoomTo(kMarch1 + kDay, kMarch1 + 2 * kDay);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, {300, 200});
    EXPECT_EQ(spans.size(), 0);
    EXPECT_EQ(view.shownFrom(), kMarch1);

    QStringList tips;
    for (int x = 0; x < view.width(); x += 2) {
        for (int y = 0; y < view.height(); y += 2) {
            const QString tip = view.tipAt({x, y});
            if (!tip.isEmpty() && !tips.contains(tip)) tips << tip;
        }
    }
    tips.sort();
    EXPECT_EQ(tips, (QStringList{"pair 0", "pair 1", "pair 2", "pair 3", "pair 4"}));
}

TEST(HistoryPlotView, HandsItsSeriesBackInTheirOrderAndThenShowsNone) {
    HistoryPlotView view;
    view.resize(600, 300);
    view.setSeries({{"Battery Voltage", "V", hourly(2)}, {"Spin Period", "msec", hourly(1)}},
                   kMarch1, kMarch1 + 2 * kDay, joined);
    const std::vector<PlotSeries> back = view.takeSeries();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "Battery Voltage");
    EXPECT_EQ(back[0].points.size(), hourly(2).size());
    EXPECT_EQ(back[1].name, "Spin Period");
    EXPECT_FALSE(view.hasValues());
}

TEST(HistoryPlotView, HasNoValuesWithoutPoints) {
    HistoryPlotView view;
    view.resize(600, 300);
    view.setEmptyText(QStringLiteral("Choose a channel."));
    view.setSeries({}, kMarch1, kMarch1 + kDay, joined);
    EXPECT_FALSE(view.hasValues());
    EXPECT_FALSE(view.picture().isNull());
    view.setSeries({{"Sun Angle", "deg", {}}}, kMarch1, kMarch1 + kDay, joined);
    EXPECT_FALSE(view.hasValues());
    view.setPairs({"Sun Angle", "deg", "Solar Current", "mA", {}}, kMarch1, kMarch1 + kDay,
                  [](long) { return QString(); });
    EXPECT_FALSE(view.hasValues());
}

}  // namespace
}  // namespace kestrova::ui
