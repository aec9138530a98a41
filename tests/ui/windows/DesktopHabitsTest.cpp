// What a person expects of any desktop window: Enter presses the focused button, a
// question that can destroy a file starts on No, long paths keep the file's name in view,
// report boxes read the same under a dark theme, a folder clicked is the folder listed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "UiDriver.h"
#include "ui/base/Messages.h"
#include "ui/base/Placement.h"
#include "ui/parts/PathLabel.h"
#include "ui/state/AppState.h"
#include "ui/windows/TlmCntr.h"
#include "ui/windows/TlmDecd.h"
#include "ui/windows/TlmGrph.h"
#include "ui/windows/TlmMsge.h"
#include "ui/windows/TlmMsgp.h"
#include "ui/windows/TlmOpSv.h"

namespace kestrova::ui {
namespace {

using test::Script;

// Gives the button named name the focus and presses Enter on it.
void EnterOn(QWidget* window, const QString& name) {
    auto* button = test::Child<QPushButton>(window, name);
    button->setFocus();
    // QTest::keyClick sends the key to the button itself, and focusing it first makes this the
    // case where Enter goes to whichever button holds the focus rather than to a dialog default.
    QTest::keyClick(button, Qt::Key_Return);
}

TEST(DesktopHabits, TheOverwriteQuestionStartsOnNoSoEnterDeclines) {
    TlmMsge question;
    QString focused;
    Script script;
    script.when("TlmMsge", [&](QWidget* window) {
        // Recorded before the key press, so the check below sees the button that held the focus
        // when the question opened; with no focused widget the name stays empty.
        focused = window->focusWidget() ? window->focusWidget()->objectName() : QString();
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    });
    // exec() runs its own event loop until the dialog closes, so the script's callback gives the
    // answer, and Rejected shows Enter declined.
    EXPECT_EQ(question.exec(), QDialog::Rejected);
    EXPECT_EQ(focused, "Command2");
}

TEST(DesktopHabits, EnterPressesTheFocusedButtonInEveryWindow) {
    AppState state;
    TlmCntr main(state);
    main.show();
    {
        SCOPED_TRACE("main window: Datafile Selection");
        bool fileWindowShown = false;
        Script script;
        script.when("TlmOpSv", [&](QWidget* fileWindow) {
            fileWindowShown = true;
            // A focused Cancel takes Enter although OK is the file window's default.
            EnterOn(fileWindow, "NoFile");
        });
        // The file window opens from inside this press; its callback presses NoFile, and only then
        // does EnterOn return.
        EnterOn(&main, "OpenComd");
        EXPECT_TRUE(fileWindowShown);
        // No modal widget left shows that Cancel closed the file window and nothing else stayed
        // open.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    {
        SCOPED_TRACE("analysis window: Cancel");
        TlmDecd analysis(state, &main);
        Script script;
        bool stillOpen = false;
        script.when("TlmDecd", [&](QWidget* window) {
            // No button is the default: Enter in the report presses nothing.
            auto* report = test::Child<QPlainTextEdit>(window, "Text1");
            report->setFocus();
            QTest::keyClick(report, Qt::Key_Return);
            // Read after Enter in the report, so false would mean that Enter closed the window
            // through some button.
            stillOpen = window->isVisible();
            EnterOn(window, "NoFile");
        });
        // BackToFileWindow is the result NoFile gives this window, as the callback's last step
        // presses it.
        EXPECT_EQ(analysis.exec(), TlmDecd::BackToFileWindow);
        EXPECT_TRUE(stillOpen);
    }
    {
        SCOPED_TRACE("bar graph window: Save with nothing to save");
        TlmGrph bars(state, &main);
        test::SeenMessage message;
        Script script;
        // Steps run in the order chained: Save with nothing chosen raises the message, the second
        // step reads it, and the third presses NoFile so exec() can return.
        script.when("TlmGrph", [&](QWidget* window) { EnterOn(window, "SaveComd"); })
            .when("kestrovaMessage", test::ReadMessage(&message))
            .when("TlmGrph", [&](QWidget* window) { EnterOn(window, "NoFile"); });
        bars.exec();
        EXPECT_EQ(message.text, "Press Select button.");
    }
    {
        SCOPED_TRACE("line graph question: No");
        QString answer;
        // answer is taken by reference; No must leave it as it was, empty.
        TlmMsgp question(answer, &main);
        Script script;
        script.when("TlmMsgp", [&](QWidget* window) { EnterOn(window, "Command2"); });
        EXPECT_EQ(question.exec(), QDialog::Rejected);
        EXPECT_EQ(answer, "");
    }
}

TEST(DesktopHabits, MessageBoxesAreWideEnoughForTheirTitle) {
    AppState state;
    TlmCntr main(state);
    int width = 0;
    int needed = 0;
    Script script;
    script.when("kestrovaMessage", [&](QWidget* box) {
        width = box->width();
        // Measured while the box is on screen, since its width and fonts are only final then.
        needed = TitleRoomWidth(box, "kestrova");
        // Clicking OK closes the box so ShowMessage returns to the checks.
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    ShowMessage(&main, "Data Error");
    // A zero measurement would let the width check pass whatever the width.
    EXPECT_GT(needed, 0);
    EXPECT_GE(width, needed);
}

TEST(DesktopHabits, APathLabelKeepsTheFileNameInViewAndShowsTheWholePathAsTooltip) {
    const QString path =
        "/home/ham/satellites/KS-41/passes/2026/december/13/morning/"
        "pass-0612-JA1XYZ.txt";
    PathLabel label;
    // 220 pixels is far narrower than the path, so the label must shorten what it shows.
    label.resize(220, 30);
    label.setPath(path);
    const QString shown = label.shownText();
    // Only shownText() is shortened; text() and the tooltip keep the full path.
    EXPECT_EQ(label.text(), path);
    EXPECT_EQ(label.toolTip(), path);
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
    EXPECT_TRUE(shown.startsWith("/home")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(".txt")) << shown.toStdString();
    // U+2026 is the horizontal ellipsis, which marks where the middle of the path was cut.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // 2000 pixels holds the whole path, so nothing is cut and shownText() equals it.
    label.resize(2000, 30);
    EXPECT_EQ(label.shownText(), path);
}

TEST(DesktopHabits, ReportBoxesAreBlueOnWhiteAndShowTheirFocus) {
    AppState state;
    TlmDecd analysis(state);
    TlmGrph bars(state);
    // blueOnWhite is false for the raw rows box: it is checked for read-only and keyboard focus
    // only.
    const struct {
        const char* name;
        QPlainTextEdit* box;
        bool blueOnWhite;
    } boxes[] = {
        {"analysis report", test::Child<QPlainTextEdit>(&analysis, "Text1"), true},
        {"analysis raw rows", test::Child<QPlainTextEdit>(&analysis, "Text2"), false},
        {"bar graph", test::Child<QPlainTextEdit>(&bars, "Text1"), true},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        EXPECT_TRUE(b.box->isReadOnly());
        // A read-only box with a keyboard caret shows where the focus is.
        EXPECT_TRUE(b.box->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        if (b.blueOnWhite) {
            EXPECT_EQ(b.box->palette().color(QPalette::Text), QColor(Qt::blue));
            EXPECT_EQ(b.box->palette().color(QPalette::Base), QColor(Qt::white));
        }
    }
}

TEST(DesktopHabits, ASingleClickOnAFolderListsThatFolder) {
    test::TempCurrentFolder folder;
    // The top folder holds top.txt and the subfolder holds pass1.txt, so each listing shows which
    // folder is listed.
    QDir(folder.path()).mkdir("passes");
    test::WriteAll(folder.file("top.txt"), "A");
    test::WriteAll(folder.file("passes/pass1.txt"), "A");
    AppState state;
    TlmOpSv fileWindow(state);
    fileWindow.Prepare("OPEN", "kestrova Datafile Selection");
    fileWindow.show();
    EXPECT_EQ(test::ListedFiles(&fileWindow), QStringList({"top.txt"}));

    auto* tree = test::Child<QTreeWidget>(&fileWindow, "Dir1");
    // MatchRecursive, since the folder may sit below the tree's top item.
    const QList<QTreeWidgetItem*> found = tree->findItems("passes", Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    const QRect place = tree->visualItemRect(found.first());
    // visualItemRect is in viewport coordinates, so the click goes to the viewport, not the tree.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());

    // qWaitFor processes events and polls until the folder changes or its timeout passes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileWindow.folder() == folder.file("passes"); }));
    EXPECT_EQ(test::ListedFiles(&fileWindow), QStringList({"pass1.txt"}));
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), "passes");
}

TEST(DesktopHabits, ClicksMadeWhileTheFileWindowListsAFolderAreDropped) {
    test::TempCurrentFolder folder;
    // Names run pass0000 to pass1999, even numbers ending .txt and odd ones .dat; e.g. n = 7 gives
    // pass0007.dat. Only the 1000 even names end in txt, which is why the list below starts at
    // pass0000.txt and ends at pass1998.txt.
    for (int n = 0; n < 2000; ++n) {
        test::WriteAll(folder.file(QStringLiteral("pass%1.%2")
                                       .arg(n, 4, 10, QLatin1Char('0'))
                                       .arg(n % 2 == 0 ? "txt" : "dat")),
                       "A");
    }
    QWidget opener;
    auto* button = new QPushButton(QStringLiteral("Datafile Selection"), &opener);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    opener.show();
    // The opener is shown before the clicks are queued, so the button can take them.
    QCoreApplication::processEvents();
    AppState state;
    // An upper-case pattern against lower-case names: the 1000 rows expected show the match
    // ignores case.
    state.filePattern = "*.TXT";

    // An impatient click, waiting in the queue while the window lists the folder.
    const QPointF centre = QRectF(button->rect()).center();
    // Posted, not sent: the press and release wait in the queue while Prepare lists the folder.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            button,
            new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
    }
    TlmOpSv fileWindow(state, &opener);
    fileWindow.Prepare("OPEN", "kestrova Datafile Selection");
    // Delivers the queued clicks; a count of zero shows they never reached the button.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    const QStringList listed = test::ListedFiles(&fileWindow);
    ASSERT_EQ(listed.size(), 1000);
    EXPECT_EQ(listed.first(), "pass0000.txt");
    EXPECT_EQ(listed.last(), "pass1998.txt");
}

}  // namespace
}  // namespace kestrova::ui
