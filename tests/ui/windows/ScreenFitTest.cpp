// Every window on the screen the tests run on: wholly on its free area, placed by the
// centring rule where it fits, with every button whole. ctest runs these cases on the
// offscreen platform's own screen and again on 1366 x 768 and on a logical 960 x 600 (a
// 1920 x 1200 laptop at 200 %).

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <functional>
#include <memory>

#include "UiDriver.h"
#include "ui/help/TlmHlfo.h"
#include "ui/help/TlmHlpe.h"
#include "ui/help/TlmHlvr.h"
#include "ui/state/AppState.h"
#include "ui/windows/TlmCntr.h"
#include "ui/windows/TlmDecd.h"
#include "ui/windows/TlmGrph.h"
#include "ui/windows/TlmMsge.h"
#include "ui/windows/TlmMsgp.h"
#include "ui/windows/TlmOpSv.h"
#include "ui/windows/TlmOres.h"
#include "ui/windows/Tlmindi.h"

namespace kestrova::ui {
namespace {

struct WindowCase {
    const char* name;
    double verticalDivisor;
    std::function<std::unique_ptr<QWidget>(AppState&, QWidget*)> make;
};

template <typename T>
std::unique_ptr<QWidget> Make(AppState& state, QWidget* opener) {
    if constexpr (std::is_constructible_v<T, AppState&, QWidget*>) {
        return std::make_unique<T>(state, opener);
    } else {
        return std::make_unique<T>(opener);
    }
}

QString gAnswer;

const WindowCase kWindows[] = {
    {"TlmCntr", 2.0, [](AppState& s, QWidget*) { return std::make_unique<TlmCntr>(s); }},
    {"TlmOpSv", 2.0, Make<TlmOpSv>},
    {"TlmDecd", 2.0,
     [](AppState& s, QWidget* opener) {
         auto window = std::make_unique<TlmDecd>(s, opener);
         const QString report = QString::fromLatin1(test::SampleReport());
         window->setTexts(report, report + report + report);
         return std::unique_ptr<QWidget>(std::move(window));
     }},
    {"TlmGrph", 2.0, Make<TlmGrph>},
    {"TlmOres", 2.0, Make<TlmOres>},
    {"Tlmindi", 2.0, Make<Tlmindi>},
    {"TlmMsge", 2.0, Make<TlmMsge>},
    {"TlmMsgp", 1.5,
     [](AppState&, QWidget* opener) { return std::make_unique<TlmMsgp>(gAnswer, opener); }},
    {"TlmHlpe", 2.0, Make<TlmHlpe>},
    {"TlmHlfo", 2.0, Make<TlmHlfo>},
    {"TlmHlvr", 2.0, Make<TlmHlvr>},
};

TEST(ScreenFit, EveryWindowStandsWhollyOnTheFreeAreaWithItsButtonsWhole) {
    AppState state;
    TlmCntr opener(state);
    opener.show();
    const QRect available = opener.screen()->availableGeometry();
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> window = c.make(state, &opener);
        window->show();
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(available.contains(frame))
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height() << " on " << available.width() << "x" << available.height();
        // Where the window fits, the centring rule stands as it is.
        if (frame.width() < available.width() && frame.height() < available.height()) {
            EXPECT_TRUE(test::IsCentred(window.get(), c.verticalDivisor))
                << "at " << window->pos().x() << "," << window->pos().y() << " frame "
                << frame.width() << "x" << frame.height() << " inner " << window->width() << "x"
                << window->height();
        }
        for (const QPushButton* button : window->findChildren<QPushButton*>()) {
            if (!button->isVisibleTo(window.get())) continue;
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_GE(button->height(), button->minimumSizeHint().height());
            EXPECT_TRUE(window->rect().contains(
                QRect(button->mapTo(window.get(), QPoint(0, 0)), button->size())));
        }
    }
}

TEST(ScreenFit, TheAnalysisWindowGivesUpReportLinesOnASmallScreen) {
    AppState state;
    TlmCntr main(state);
    main.show();
    TlmDecd window(state, &main);
    const QRect available = window.screen()->availableGeometry();
    window.show();
    auto* report = test::Child<QPlainTextEdit>(&window, "Text1");
    const int lineHeight = report->fontMetrics().lineSpacing();
    const int frameHeight = window.frameGeometry().height();
    // Twenty-four report lines where there is room; where there is not, the report gives
    // up just the lines the screen lacks, keeping at least three.
    const bool shrunk = report->height() < 24 * lineHeight;
    if (shrunk) {
        EXPECT_EQ(frameHeight, available.height());
        EXPECT_GE(report->height(), 3 * lineHeight);
    }
    EXPECT_LE(frameHeight, available.height());
    // A logical 600 pixels is too little for the whole report.
    if (available.height() <= 600) {
        EXPECT_TRUE(shrunk);
    }
}

}  // namespace
}  // namespace kestrova::ui
