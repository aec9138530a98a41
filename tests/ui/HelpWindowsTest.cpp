/*
 * Opens each Help menu item from a fresh main window and records what the help window shows: its
 * title, its label texts sorted top to bottom, and its position. Each test then checks these texts
 * and that the window stands where CentredTopLeft puts its frame on its screen. The window is
 * closed from inside the script by pressing Enter.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include "AppState.h"
#include "TlmCntr.h"
#include "UiDriver.h"
#include "WindowUtil.h"

namespace kestrova::ui {
namespace {

// The texts of the window's labels, top to bottom.
QStringList LabelTexts(QWidget* window) {
    QList<QLabel*> labels = window->findChildren<QLabel*>();
    // Sorts by each label's top edge in window coordinates. The stable sort keeps labels of equal
    // height in findChildren order.
    std::stable_sort(labels.begin(), labels.end(), [window](QLabel* a, QLabel* b) {
        return a->mapTo(window, QPoint()).y() < b->mapTo(window, QPoint()).y();
    });
    QStringList texts;
    for (QLabel* label : labels) texts << label->text();
    return texts;
}

// pos is the window's actual position; centred is the top-left that CentredTopLeft computes for
// its frame size on its screen, so the tests compare the two.
struct Seen {
    QString title;
    QStringList labels;
    QPoint pos;
    QPoint centred;
};

// Opens a help window through the main window's Help menu item, notes what it shows and
// closes it with Enter, which presses its OK.
Seen OpenHelp(const QString& item, const QString& windowName) {
    // A new AppState and main window for each call, so one help window's test cannot affect
    // another's.
    AppState state;
    TlmCntr window(state);
    window.show();
    Seen seen;
    test::Script script;
    // The step must be queued before the trigger, because the trigger runs the help window's modal
    // loop and the script's polling matches it by object name from inside that loop.
    script.when(windowName, [&](QWidget* help) {
        // Activates the help window so the Return key click below reaches it.
        help->activateWindow();
        seen.title = help->windowTitle();
        seen.labels = LabelTexts(help);
        seen.pos = help->pos();
        seen.centred = CentredTopLeft(help->screen()->geometry(), help->frameGeometry().size());
        QTest::keyClick(help, Qt::Key_Return);
    });
    // The trigger returns only after the window has closed, so seen is filled by then.
    window.findChild<QAction*>(item)->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Enter did not close it";
    return seen;
}

TEST(HelpWindows, HowToUseShowsTheSampleDataFile) {
    const Seen seen = OpenHelp("Hlpe", "TlmHlpe");
    EXPECT_EQ(seen.title, "kestrova Help");
    EXPECT_EQ(
        seen.labels,
        QStringList({"Sample Edit from a received data", " In case of four frames in 'sample2.txt'",
                     "9C 03 63 08 01 5B 00 01 00 00", "00 00 30 F7 78 7E 60 93 90 B0",
                     "AB 52 A8 01 DA 88 8B 8B 8D 8D", "D5 02 00 0A 20 00 C8 40 00 00",
                     "2E A3 EC 4E 02 08 0C 8A 89 8A", "00 00 00 83 89 B3 F7 00 00 00",
                     "9C 03 63 08 00 5C 00 00 00 00", "00 00 30 F8 13 5B 60 92 90 B0",
                     "AA 52 A9 01 C4 88 8B 8C 8D 8D", "55 02 00 0A 20 00 C8 40 00 00",
                     "30 A9 31 7D 65 B6 BA 8A 85 86", "00 00 00 83 8A B3 F7 00 00 00",
                     "Please edit similarly your received data from KS-41. You can analyze "
                     "a maximum 20 groups data ie, 40 frames data.  Please refer to  "
                     "'kestrova.txt' for more information."}));
    EXPECT_EQ(seen.pos, seen.centred);
}

TEST(HelpWindows, InformationSaysWhatTheProgramIs) {
    const Seen seen = OpenHelp("Info", "TlmHlfo");
    EXPECT_EQ(seen.title, "about kestrova");
    // Eight labels are expected; the exact count guards the index checks below.
    ASSERT_EQ(seen.labels.size(), 8);
    EXPECT_EQ(seen.labels[0], "KS-41 PSK Telemetry Analysis Program");
    EXPECT_EQ(seen.labels[1], "kestrova");
    EXPECT_TRUE(seen.labels[2].startsWith("Ver 5.71"));
    EXPECT_TRUE(seen.labels[3].startsWith("KS-41 "));
    EXPECT_TRUE(seen.labels[3].endsWith(
        " This program analyze automatically all PSK telemetry data from the satellite such "
        "as Current, Voltage, Temperature, etc."));
    EXPECT_EQ(seen.pos, seen.centred);
}

TEST(HelpWindows, VersionListsTheHistoryOldestFirst) {
    const Seen seen = OpenHelp("Ver", "TlmHlvr");
    EXPECT_EQ(seen.title, "kestrova Version Info.");
    ASSERT_EQ(seen.labels.size(), 23);
    EXPECT_TRUE(seen.labels.first().startsWith("Ver 1.00 "));
    EXPECT_EQ(seen.labels[5], "Ver 2.02 ( 6/22 '98)  Run for 20 groups data ie 40 frames data");
    EXPECT_EQ(seen.labels.last(),
              "Ver 5.61 (11/ 5 '02)  Work for the small letters of the telemetry");
    // Every history line must match: "Ver d.dd", a parenthesised field of the form [ 1]d/[ 1-3]d
    // 'dd, two spaces, then text starting with a non-space character.
    const QRegularExpression form(R"(^Ver \d\.\d\d \([ 1]\d/[ 1-3]\d '\d\d\)  \S)");
    for (const QString& line : seen.labels) {
        EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
    }
    EXPECT_EQ(seen.pos, seen.centred);
}

}  // namespace
}  // namespace kestrova::ui
