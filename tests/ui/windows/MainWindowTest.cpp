/*
 * Checks the main window against fixed expectations and drives its buttons. One group of tests
 * covers its first look: title, buttons, file-type box, menu bar, picture and centred position.
 * Others cover the picture scaling with a resize and the Help button's popup. A file-type test
 * types a pattern into the box and checks which names the next file window lists. The last two
 * check that an exit, from the main window or from an analysis window opened under it, ends the
 * event loop with code 0. Each test builds its own AppState and window, and a Script answers
 * nested windows by object name.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "UiDriver.h"
#include "kestrova/Version.h"
#include "ui/base/Placement.h"
#include "ui/state/AppState.h"
#include "ui/windows/TlmCntr.h"

namespace kestrova::ui {
namespace {

using test::Click;
using test::Script;

// Separators become "-", so a whole menu's layout can be compared as one list.
QStringList ActionTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

TEST(TlmCntr, StartsCentredWithPatternAllFiles) {
    AppState state;
    TlmCntr window(state);
    window.show();

    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("KS-41 PSK Telemetry Analysis Ver" KESTROVA_VERSION));
    EXPECT_EQ(test::Child<QPushButton>(&window, "OpenComd")->text(), "Datafile Selection");
    EXPECT_EQ(test::Child<QPushButton>(&window, "EndComd")->text(), "Exit");
    EXPECT_EQ(test::Child<QPushButton>(&window, "HelpComd")->text(), "Help");
    EXPECT_EQ(test::Child<QLabel>(&window, "Label1")->text(), "File Type :");
    // The picture is drawn once the window is on screen.
    auto* picture = test::Child<QLabel>(&window, "Image1");
    EXPECT_TRUE(QTest::qWaitFor([picture] { return !picture->pixmap().isNull(); }));
    // The chosen-file label stays hidden while no file has been chosen.
    EXPECT_FALSE(test::Child<QLabel>(&window, "GetFile")->isVisible());

    auto* combo = test::Child<QComboBox>(&window, "Combo1");
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "*.txt");
    EXPECT_EQ(combo->currentText(), "*.*");
    // The starting pattern is also written into the shared state, not only shown in the box.
    EXPECT_EQ(state.filePattern, "*.*");

    const QList<QAction*> bar = window.menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[0]->text(),
              QStringLiteral("  kestrova  Ver" KESTROVA_VERSION) + QString(44, ' '));
    // "  kestrova  Ver" is 15 characters and the padding adds 44, making 59, so this size of 63
    // holds only while the version text is 4 characters long.
    EXPECT_EQ(bar[0]->text().size(), 63);
    EXPECT_FALSE(bar[0]->isEnabled());
    EXPECT_EQ(bar[1]->text(), "Help");
    EXPECT_EQ(ActionTexts(bar[1]->menu()->actions()),
              QStringList({"How to use", "-", "Information", "Version"}));
    EXPECT_EQ(bar[2]->text(), "&History");
    EXPECT_EQ(ActionTexts(bar[2]->menu()->actions()),
              QStringList({"&Channel History...", "Archive &Settings..."}));

    // Compared with the shared placement helper, so both use the same rounding for odd sizes.
    EXPECT_EQ(window.pos(), CentredTopLeft(window.screen()->geometry(), window.size()));
}

TEST(TlmCntr, PictureFillsItsFrameAtEveryWindowSize) {
    AppState state;
    TlmCntr window(state);
    window.show();
    auto* picture = test::Child<QLabel>(&window, "Image1");
    EXPECT_TRUE(QTest::qWaitFor([picture] { return !picture->pixmap().isNull(); }));
    // Compared in device-independent units, so the check holds on screens with any pixel ratio.
    EXPECT_EQ(picture->pixmap().deviceIndependentSize(), QSizeF(picture->contentsRect().size()));

    const QSize shown = picture->size();
    window.resize(window.size() + QSize(120, 80));
    // Lets the layout apply the resize before the picture is measured.
    QApplication::processEvents();
    // The picture grows by exactly the window's growth, so no other widget takes a share of it.
    EXPECT_EQ(picture->size(), shown + QSize(120, 80));
    EXPECT_EQ(picture->pixmap().deviceIndependentSize(), QSizeF(picture->contentsRect().size()));
}

TEST(TlmCntr, HelpButtonPopsUpTheHelpMenu) {
    AppState state;
    TlmCntr window(state);
    window.show();
    Click(&window, "HelpComd");
    // The popup is read as soon as Click returns, so the menu must open without blocking.
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName(), "H");
    EXPECT_EQ(ActionTexts(popup->actions()),
              QStringList({"How to use", "-", "Information", "Version"}));
    // Closed so that the popup does not keep grabbing input after the test.
    popup->close();
}

TEST(TlmCntr, FileTypeBoxPatternListsTheNextFileWindow) {
    struct Case {
        const char* pattern;
        QStringList listed;
    };
    // "notes" has no extension and shows only under "*.*"; "*.txt" also matches B.TXT, so matching
    // ignores case; ";" joins two patterns; names come sorted ignoring case, so a.txt comes before
    // B.TXT.
    const Case cases[] = {
        {"*.*", {"a.txt", "B.TXT", "c.dat", "notes"}},
        {"*.txt", {"a.txt", "B.TXT"}},
        {"*.dat", {"c.dat"}},
        {"*.dat;*.TXT", {"a.txt", "B.TXT", "c.dat"}},
    };
    test::TempCurrentFolder folder;
    for (const char* name : {"a.txt", "B.TXT", "c.dat", "notes"}) {
        test::WriteAll(folder.file(name), "x");
    }
    // A folder whose name fits "*.txt" must not appear among the listed files.
    QDir(folder.path()).mkdir("sub.txt");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        AppState state;
        TlmCntr window(state);
        window.show();
        // The pattern is only typed, never confirmed with Enter, and still governs the next file
        // window.
        test::Child<QComboBox>(&window, "Combo1")->lineEdit()->setText(c.pattern);
        QStringList listed;
        QString title;
        {
            Script script;
            script.when("TlmOpSv", [&](QWidget* fileWindow) {
                title = fileWindow->windowTitle();
                listed = test::ListedFiles(fileWindow);
                Click(fileWindow, "NoFile");
            });
            // The file window's step reads it and closes it with NoFile, so this Click can return.
            Click(&window, "OpenComd");
        }
        EXPECT_EQ(title, "kestrova Datafile Selection");
        EXPECT_EQ(listed, c.listed);
    }
}

TEST(TlmCntr, ExitInANestedWindowEndsTheProgram) {
    test::TempCurrentFolder folder;
    folder.addFixture("sample12.txt");
    AppState state;
    TlmCntr window(state);
    window.show();

    Script script;
    bool analysisShown = false;
    script
        .when("TlmOpSv",
              [](QWidget* fileWindow) {
                  test::PickFile(fileWindow, "sample12.txt");
                  Click(fileWindow, "OkFile");
              })
        .when("TlmDecd", [&](QWidget* analysis) {
            analysisShown = true;
            Click(analysis, "Command2");
        });
    // Queued to run inside exec, so the program's own exit ends that loop.
    QTimer::singleShot(0, &window, [&window] { Click(&window, "OpenComd"); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(analysisShown);
    // No modal window of the nested road may remain open after the exit.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(TlmCntr, ExitButtonEndsTheProgram) {
    AppState state;
    TlmCntr window(state);
    window.show();
    QTimer::singleShot(0, &window, [&window] { Click(&window, "EndComd"); });
    EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace
}  // namespace kestrova::ui
