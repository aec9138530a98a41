#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include "UiDriver.h"
#include "kestrova/Version.h"
#include "ui/base/Placement.h"
#include "ui/state/AppState.h"
#include "ui/windows/TlmCntr.h"

namespace kestrova::ui {
namespace {

// The texts of the window's labels, top to bottom.
QStringList LabelTexts(QWidget* window) {
    QList<QLabel*> labels = window->findChildren<QLabel*>();
    std::stable_sort(labels.begin(), labels.end(), [window](QLabel* a, QLabel* b) {
        return a->mapTo(window, QPoint()).y() < b->mapTo(window, QPoint()).y();
    });
    QStringList texts;
    for (QLabel* label : labels) texts << label->text();
    return texts;
}

struct Seen {
    QString title;
    QStringList labels;
    QPoint pos;
    QPoint centred;
};

// Opens a help window through the main window's Help menu item, notes what it shows and
// closes it with Enter, which presses its OK.
Seen OpenHelp(const QString& item, const QString& windowName) {
    AppState state;
    TlmCntr window(state);
    window.show();
    Seen seen;
    test::Script script;
    script.when(windowName, [&](QWidget* help) {
        help->activateWindow();
        seen.title = help->windowTitle();
        seen.labels = LabelTexts(help);
        seen.pos = help->pos();
        seen.centred = CentredTopLeft(help->screen()->geometry(), help->frameGeometry().size());
        QTest::keyClick(help, Qt::Key_Return);
    });
    window.findChild<QAction*>(item)->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Enter did not close it";
    return seen;
}

// The sample rows are those of the two-group fixture, which decodes without a "Data Error".
TEST(HelpWindows, HowToUseShowsTheSampleDataFile) {
    const Seen seen = OpenHelp("Hlpe", "TlmHlpe");
    EXPECT_EQ(seen.title, "kestrova Help");
    ASSERT_EQ(seen.labels.size(), 15);
    EXPECT_EQ(seen.labels.first(), "Sample Edit from a received data");
    EXPECT_EQ(seen.labels[1], " In case of four frames in 'sample2.txt'");
    const QStringList rows = seen.labels.mid(2, 12);
    const QByteArray sample = test::ReadAll(QStringLiteral(KESTROVA_FIXTURES "/sample12.txt"));
    EXPECT_EQ(rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
              QString::fromLatin1(sample));
    EXPECT_EQ(seen.labels.last(),
              "Please edit similarly your received data from KS-41. You can analyze "
              "a maximum 20 groups data ie, 40 frames data.  Please refer to  "
              "'kestrova.txt' for more information.");
    EXPECT_EQ(seen.pos, seen.centred);
}

TEST(HelpWindows, InformationSaysWhatTheProgramIs) {
    const Seen seen = OpenHelp("Info", "TlmHlfo");
    EXPECT_EQ(seen.title, "about kestrova");
    ASSERT_EQ(seen.labels.size(), 8);
    EXPECT_EQ(seen.labels[0], "KS-41 PSK Telemetry Analysis Program");
    EXPECT_EQ(seen.labels[1], "kestrova");
    EXPECT_TRUE(seen.labels[2].startsWith("Ver " KESTROVA_VERSION));
    EXPECT_TRUE(seen.labels[3].startsWith("KS-41 "));
    EXPECT_TRUE(seen.labels[3].endsWith(
        " This program analyze automatically all PSK telemetry data from the satellite such "
        "as Current, Voltage, Temperature, etc."));
    EXPECT_EQ(seen.labels[4], "Author   : (C) 2026 The kestrova developers, GPL-3.0-or-later");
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
    const QRegularExpression form(R"(^Ver \d\.\d\d \([ 1]\d/[ 1-3]\d '\d\d\)  \S)");
    for (const QString& line : seen.labels) {
        EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
    }
    EXPECT_EQ(seen.pos, seen.centred);
}

}  // namespace
}  // namespace kestrova::ui
