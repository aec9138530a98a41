/*
 * Follows the whole road from the main window TlmCntr's Open button, through the file window
 * TlmOpSv, to the analysis window TlmDecd, with scripted steps acting on each window as it
 * appears. The tests check what each window shows, the progress window and busy cursor during the
 * decode, and how the raw box shortens a very long line. They also cover Escape back to the file
 * window, messages for bad and unreadable files, marks and links for rows that look mistyped, and
 * folder browsing that moves the process's current folder. Several tests also check that no modal
 * window is left open at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include "UiDriver.h"
#include "decoder/TlmDcdB.h"
#include "ui/parts/ShownText.h"
#include "ui/state/AppState.h"
#include "ui/windows/TlmCntr.h"
#include "ui/windows/TlmOpSv.h"

namespace kestrova::ui {
namespace {

using test::Click;
using test::ProgressWatch;
using test::Script;

// The data file uses CRLF line ends while the text boxes return plain LF, so file bytes are turned
// into the boxes' form before comparing.
QString Shown(const QByteArray& crlfText) {
    return QString::fromLatin1(crlfText).replace("\r\n", "\n");
}

TEST(DataFileRoad, OpensTheSampleWithProgressAndShowsRawRowsAndReport) {
    test::TempCurrentFolder folder;
    folder.addFixture("sample12.txt");
    AppState state;
    TlmCntr window(state);
    window.show();

    // Collects, for each progress window shown during the decode, its percent text, busy-cursor
    // state, centring and bar width, read after the road ends.
    ProgressWatch progress;
    QString nowFile, title, dataFile, raw, report;
    bool fileWindowCentred = false;
    bool analysisCentred = false;
    {
        Script script;
        script
            .when("TlmOpSv",
                  [&](QWidget* fileWindow) {
                      // Picking a name in the list fills the NowFile box, which is read back
                      // before OK.
                      test::PickFile(fileWindow, "sample12.txt");
                      nowFile = test::Child<QLineEdit>(fileWindow, "NowFile")->text();
                      fileWindowCentred = test::IsCentred(fileWindow);
                      Click(fileWindow, "OkFile");
                  })
            .when("TlmDecd", [&](QWidget* analysis) {
                title = analysis->windowTitle();
                analysisCentred = test::IsCentred(analysis);
                dataFile = test::Child<QLabel>(analysis, "TlmFile")->text();
                raw = test::Child<QPlainTextEdit>(analysis, "Text2")->toPlainText();
                report = test::Child<QPlainTextEdit>(analysis, "Text1")->toPlainText();
                analysis->close();
            });
        // The whole scripted road runs inside this click; the captured values are checked after it
        // returns.
        Click(&window, "OpenComd");
    }
    EXPECT_EQ(nowFile, "sample12.txt");
    EXPECT_EQ(title, "kestrova PSK Telemetry Analysis");
    EXPECT_EQ(dataFile, folder.file("sample12.txt"));
    // The raw box shows the file's rows exactly, only with LF line ends.
    EXPECT_EQ(raw, Shown(test::ReadAll(folder.file("sample12.txt"))));
    EXPECT_EQ(report, Shown(test::SampleReport()));
    EXPECT_TRUE(
        report.startsWith("---------\n Data 1\n---------\n  Main Relay        ON    :  DCM"));
    // Two groups give two progress steps, 50 % and then 100 %, each with the busy cursor on and
    // the progress window centred.
    EXPECT_EQ(progress.percents, QStringList({"50 %", "100 %"}));
    EXPECT_EQ(progress.busy, QList<bool>({true, true}));
    EXPECT_EQ(progress.centred, QList<bool>({true, true}));
    // No override cursor is left once the decode ends.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(fileWindowCentred);
    EXPECT_TRUE(analysisCentred);
    ASSERT_EQ(progress.barWidths.size(), 2);
    // At 100 % the bar fills the frame's full width.
    EXPECT_EQ(progress.barWidths[1], progress.frameWidth);
    EXPECT_EQ(test::Child<QLabel>(&window, "GetFile")->text(), folder.file("sample12.txt"));
    EXPECT_EQ(state.TlmFile(), folder.file("sample12.txt"));
    // The store keeps both groups after the analysis window closes through its close box, unlike
    // Escape in the cancel test below, which clears them.
    EXPECT_EQ(state.store.groupCount(), 2);
    // The analysis window's close box ends the road at the main window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A megabyte on the first line of a good data file: the raw-data box shows the line cut
// short with a marker, the report is the sample's, and Save writes the whole report.
TEST(DataFileRoad, AVeryLongLineIsShortenedInTheRawDataBoxOnly) {
    test::TempCurrentFolder folder;
    QByteArray sample = test::ReadAll(QStringLiteral(KESTROVA_FIXTURES "/sample12.txt"));
    // The megabyte goes at the end of the first row, just before its CRLF, with a space in front
    // of it.
    const qsizetype firstLineEnd = sample.indexOf("\r\n");
    const QByteArray tail(1000 * 1000, '0');
    sample.insert(firstLineEnd, " " + tail);
    test::WriteAll(folder.file("long.txt"), sample);

    AppState state;
    TlmCntr window(state);
    window.show();
    QString raw, report;
    {
        Script script;
        script
            .when("TlmOpSv",
                  [&](QWidget* fileWindow) {
                      test::PickFile(fileWindow, "long.txt");
                      Click(fileWindow, "OkFile");
                  })
            .when("TlmDecd",
                  [&](QWidget* analysis) {
                      raw = test::Child<QPlainTextEdit>(analysis, "Text2")->toPlainText();
                      report = test::Child<QPlainTextEdit>(analysis, "Text1")->toPlainText();
                      Click(analysis, "SaveComd");
                  })
            .when("TlmOpSv",
                  [&](QWidget* fileWindow) {
                      test::TypeName(fileWindow, "report.txt");
                      Click(fileWindow, "OkFile");
                  })
            .when("TlmDecd", [&](QWidget* analysis) { analysis->close(); });
        Click(&window, "OpenComd");
    }
    const QStringList rawLines = raw.split(QLatin1Char('\n'));
    // Twelve rows plus the empty piece after the last line end, so the long row still counts as a
    // single line.
    ASSERT_EQ(rawLines.size(), 13);
    EXPECT_TRUE(rawLines[0].startsWith("9C 03 63 08 01 5B 00 01 00 00 000"));
    // The first row is 29 characters, so with the space and the megabyte it is 29 + 1 + 1,000,000
    // long. The marker counts every character beyond the first kLongestShownLine.
    EXPECT_TRUE(rawLines[0].endsWith(QStringLiteral("0 \u2026 [%1 more characters]")
                                         .arg(29 + 1 + tail.size() - kLongestShownLine)));
    EXPECT_EQ(rawLines[1], "00 00 30 F7 78 7E 60 93 90 B0");
    // The report box is not shortened and equals the sample's report.
    EXPECT_EQ(report, Shown(test::SampleReport()));
    // The saved report is the whole report plus the one CRLF the write adds.
    EXPECT_EQ(test::ReadAll(folder.file("report.txt")), test::SampleReport() + "\r\n");
}

TEST(DataFileRoad, CancelClearsTheGridsAndReturnsToTheFileWindow) {
    test::TempCurrentFolder folder;
    folder.addFixture("sample12.txt");
    AppState state;
    TlmCntr window(state);
    window.show();

    int groupsWhileShown = 0;
    QString secondTitle;
    {
        Script script;
        script
            .when("TlmOpSv",
                  [](QWidget* fileWindow) {
                      // A double-click on a name opens the file at once.
                      auto* list = test::Child<QListWidget>(fileWindow, "File1");
                      // Press and release come before the double-click, in the order a real
                      // double-click delivers them.
                      QListWidgetItem* item = list->findItems("sample12.txt", Qt::MatchExactly)[0];
                      const QPoint at = list->visualItemRect(item).center();
                      QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
                      QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
                      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
                  })
            .when("TlmDecd",
                  [&](QWidget* analysis) {
                      // Read while the analysis window is open, before Escape clears the store.
                      groupsWhileShown = state.store.groupCount();
                      // Escape in the analysis window leads back to the file window instead of to
                      // the main window.
                      QTest::keyClick(analysis, Qt::Key_Escape);
                  })
            .when("TlmOpSv", [&](QWidget* fileWindow) {
                secondTitle = fileWindow->windowTitle();
                Click(fileWindow, "NoFile");
            });
        Click(&window, "OpenComd");
    }
    EXPECT_EQ(groupsWhileShown, 2);
    // The file window comes back under this title, which differs from the one it shows after a
    // failed read below.
    EXPECT_EQ(secondTitle, "kestrova Data File Open");
    // Cancel resets the store: no groups, empty data cells, value cells of eight spaces, and
    // LastGroup back to 1.
    EXPECT_EQ(state.store.groupCount(), 0);
    EXPECT_EQ(state.store.TlmData(0, 0), "");
    EXPECT_EQ(state.store.TlmValue(5, 1).str(), "        ");
    EXPECT_EQ(state.store.LastGroup, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(DataFileRoad, DataErrorShowsWhereInTheDetails) {
    test::TempCurrentFolder folder;
    // Three rows and no fourth, so no second frame can start.
    test::WriteAll(folder.file("bad.txt"), "9C 03 63 08 01 5B 00 01 00 00\r\n00 00\r\n00 00\r\n");
    AppState state;
    TlmCntr window(state);
    window.show();

    test::SeenMessage message;
    {
        Script script;
        script
            .when("TlmOpSv",
                  [](QWidget* fileWindow) {
                      test::PickFile(fileWindow, "bad.txt");
                      Click(fileWindow, "OkFile");
                  })
            .when("kestrovaMessage", test::ReadMessage(&message));
        Click(&window, "OpenComd");
    }
    EXPECT_EQ(message.title, "kestrova");
    EXPECT_EQ(message.text, "Data Error");
    // The detail names the file and the reason, then lists each row to look at.
    EXPECT_EQ(message.detail,
              "bad.txt: the file has only 3 rows: the decoder needs a fourth, whose first byte "
              "starts the second frame.\n\nRows to look at: line 1, line 2, line 3");
    // After the message no modal window stays open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(DataFileRoad, MarksTheRowsThatLookMistypedAndShowsEachNamedRowOnItsClick) {
    test::TempCurrentFolder folder;
    QByteArray sample = test::ReadAll(QStringLiteral(KESTROVA_FIXTURES "/sample12.txt"));
    sample.replace("89 8A\r\n00 00 00 83 89", "89 8A \r\n00 00 00 83 89");  // line 5
    sample.replace("AA 52 A9 01 C4", "AA 52 A9 0l C4");                     // line 9
    test::WriteAll(folder.file("slips.txt"), sample);
    AppState state;
    TlmCntr window(state);
    window.show();

    QString caption, report, lineFiveTip, lineSixTip;
    QList<int> markedBlocks;
    QStringList markedBytes;
    int blockAfterClick = -1;
    int blockAfterSecondClick = -1;
    {
        Script script;
        script
            .when("TlmOpSv",
                  [](QWidget* fileWindow) {
                      test::PickFile(fileWindow, "slips.txt");
                      Click(fileWindow, "OkFile");
                  })
            .when("TlmDecd", [&](QWidget* analysis) {
                auto* label = test::Child<QLabel>(analysis, "RowWarnings");
                caption = label->isVisible() ? label->text() : QString();
                report = test::Child<QPlainTextEdit>(analysis, "Text1")->toPlainText();
                auto* raw = test::Child<QPlainTextEdit>(analysis, "Text2");
                for (const QTextEdit::ExtraSelection& mark : raw->extraSelections()) {
                    markedBlocks << mark.cursor.blockNumber();
                    if (mark.cursor.hasSelection()) markedBytes << mark.cursor.selectedText();
                }
                // Sends a tooltip help event at a row's first character and returns the tooltip
                // text shown, or an empty string when none is shown.
                const auto tipAt = [raw](int block) {
                    // The row's first character, which the box shows from its top.
                    const QPoint at =
                        raw->cursorRect(QTextCursor(raw->document()->findBlockByNumber(block)))
                            .center() +
                        QPoint(4, 0);
                    QHelpEvent help(QEvent::ToolTip, at, raw->viewport()->mapToGlobal(at));
                    QApplication::sendEvent(raw->viewport(), &help);
                    // The tooltip is shared by the whole application, so it is hidden before the
                    // next row is asked about.
                    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
                    QToolTip::hideText();
                    return tip;
                };
                // An unmarked row first: a tooltip shown stays visible a while once hidden.
                lineSixTip = tipAt(5);
                lineFiveTip = tipAt(4);
                // Each line named is a link of its own.
                emit label->linkActivated(QStringLiteral("#line-9"));
                blockAfterClick = raw->textCursor().blockNumber();
                emit label->linkActivated(QStringLiteral("#line-5"));
                blockAfterSecondClick = raw->textCursor().blockNumber();
                analysis->close();
            });
        Click(&window, "OpenComd");
    }
    // The caption counts the rows and links each one with an anchor named after its line number.
    EXPECT_EQ(caption,
              "2 rows look mistyped \u2014 <a href=\"#line-5\">line 5</a>, "
              "<a href=\"#line-9\">line 9</a>");
    // Each row a light band, and a strong mark on the byte the check names.
    EXPECT_EQ(markedBlocks, QList<int>({4, 4, 8, 8}));
    EXPECT_EQ(markedBytes, QStringList({" ", "l"}));
    EXPECT_EQ(lineFiveTip,
              "a space at the end of the row; the decoder reads 2E A3 EC 4E 02 08 0C 8A 89 A0");
    // An unmarked row shows no tooltip.
    EXPECT_EQ(lineSixTip, "");
    EXPECT_EQ(blockAfterClick, 8);
    EXPECT_EQ(blockAfterSecondClick, 4);
    // The report is the decoder's, line 5 read as the check says, and carries no mark.
    QByteArray asRead = sample;
    asRead.replace("89 8A \r\n", "89 A0\r\n");
    TelemetryStore store;
    EXPECT_EQ(
        report,
        Shown(QByteArray::fromStdString(DecodeTelemetryBytes(asRead.toStdString(), store).report)));
}

TEST(DataFileRoad, AFileThatCannotBeReadKeepsTheUserInTheFileWindow) {
    struct Case {
        const char* name;
        qsizetype size;  // -1: no such file
        const char* messageStart;
    };
    // One file missing and one a byte over 1 MiB; each is refused with a message naming its full
    // path.
    const Case cases[] = {
        {"missing.txt", -1, "Cannot open "},
        {"huge.txt", 1024 * 1024 + 1, "The file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempCurrentFolder folder;
        if (c.size >= 0) test::WriteAll(folder.file(c.name), QByteArray(c.size, '0'));
        AppState state;
        TlmCntr window(state);
        window.show();
        // A value planted in the store must survive, showing that a failed open leaves the loaded
        // data alone.
        state.store.TlmData(1, 0) = "3";

        test::SeenMessage message;
        QString titleAfter;
        {
            Script script;
            script
                .when("TlmOpSv",
                      [&](QWidget* fileWindow) {
                          test::TypeName(fileWindow, c.name);
                          Click(fileWindow, "OkFile");
                      })
                .when("kestrovaMessage", test::ReadMessage(&message))
                .when("TlmOpSv", [&](QWidget* fileWindow) {
                    titleAfter = fileWindow->windowTitle();
                    Click(fileWindow, "NoFile");
                });
            Click(&window, "OpenComd");
        }
        EXPECT_TRUE(message.text.startsWith(c.messageStart)) << message.text.toStdString();
        EXPECT_TRUE(message.text.contains(folder.file(c.name))) << message.text.toStdString();
        // After the message the file window comes back under its selection title, so another file
        // can be picked.
        EXPECT_EQ(titleAfter, "kestrova Datafile Selection");
        EXPECT_EQ(state.store.TlmData(1, 0), "3");
    }
}

TEST(DataFileRoad, TheFileWindowBrowsesFoldersAndMovesTheCurrentFolder) {
    test::TempCurrentFolder folder;
    QDir(folder.path()).mkdir("pass2");
    const QString sub = folder.file("pass2");
    // The sample sits only in pass2, so it can be listed and picked only once that folder is open.
    test::WriteAll(sub + "/sample12.txt", test::ReadAll(KESTROVA_FIXTURES "/sample12.txt"));
    AppState state;
    TlmCntr window(state);
    window.show();

    QStringList folders;
    QStringList listed;
    {
        Script script;
        script
            .when("TlmOpSv",
                  [&](QWidget* shown) {
                      auto* fileWindow = static_cast<TlmOpSv*>(shown);
                      // A double-click on a folder opens it; so does Enter, here on the
                      // folder above it and then on it again.
                      auto* dirs = test::Child<QTreeWidget>(fileWindow, "Dir1");
                      const auto pass2 = [dirs] {
                          // MatchRecursive finds pass2 at whatever depth the tree shows it.
                          return dirs->findItems("pass2", Qt::MatchExactly | Qt::MatchRecursive)
                              .value(0);
                      };
                      emit dirs->itemDoubleClicked(pass2(), 0);
                      // The folder is recorded after each step: pass2, then the folder above it,
                      // then pass2 again.
                      folders << fileWindow->folder();
                      listed = test::ListedFiles(fileWindow);
                      dirs->setCurrentItem(dirs->currentItem()->parent());
                      QTest::keyClick(dirs, Qt::Key_Return);
                      folders << fileWindow->folder();
                      dirs->setCurrentItem(pass2());
                      QTest::keyClick(dirs, Qt::Key_Return);
                      folders << fileWindow->folder();
                      test::PickFile(fileWindow, "sample12.txt");
                      Click(fileWindow, "OkFile");
                  })
            .when("TlmDecd", [](QWidget* analysis) { analysis->close(); });
        Click(&window, "OpenComd");
    }
    EXPECT_EQ(folders, QStringList({sub, folder.path(), sub}));
    EXPECT_EQ(listed, QStringList{"sample12.txt"});
    // After the road the process's current folder is pass2, and a new file window starts there.
    EXPECT_EQ(QDir::currentPath(), sub);
    TlmOpSv next(state);
    EXPECT_EQ(next.folder(), sub);
}

}  // namespace
}  // namespace kestrova::ui
