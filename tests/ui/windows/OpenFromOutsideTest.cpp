// A data file handed to the program from outside, on its command line or dropped on the
// main window, takes the road of a picked file: decoded, shown, its folder made current.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "UiDriver.h"
#include "app/CommandLine.h"
#include "ui/state/AppState.h"
#include "ui/windows/TlmCntr.h"

namespace kestrova::ui {
namespace {

using test::Script;

// What the analysis window showed before the test closed it.
struct SeenAnalysis {
    QString dataFile;
    QString report;
};

Script::Action ReadAndCloseAnalysis(SeenAnalysis* seen) {
    return [seen](QWidget* analysis) {
        seen->dataFile = test::Child<QLabel>(analysis, "TlmFile")->text();
        seen->report = test::Child<QPlainTextEdit>(analysis, "Text1")->toPlainText();
        analysis->close();
    };
}

// Lets the event loop run until the script has run all its steps.
void RunUntilDone(const Script& script) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.pending().isEmpty(); }, 10000));
}

class OpenFromOutside : public ::testing::Test {
protected:
    OpenFromOutside() {
        QDir(folder.path()).mkdir("passes");
        test::WriteAll(folder.file("passes/sample12.txt"),
                       test::ReadAll(QStringLiteral(KESTROVA_FIXTURES "/sample12.txt")));
        window.show();
    }

    // After the road: the folder of the file is the current one, the file the last
    // chosen, and the next file window lists that folder.
    void expectGoneOnAsIfPicked() {
        const QString passes = folder.file("passes");
        EXPECT_EQ(QDir::currentPath(), passes);
        EXPECT_EQ(state.TlmFile(), folder.file("passes/sample12.txt"));
        EXPECT_EQ(test::Child<QLabel>(&window, "GetFile")->text(), state.TlmFile());
        QStringList listed;
        {
            Script script;
            script.when("TlmOpSv", [&](QWidget* fileWindow) {
                listed = test::ListedFiles(fileWindow);
                test::Click(fileWindow, "NoFile");
            });
            test::Click(&window, "OpenComd");
        }
        EXPECT_EQ(listed, QStringList({"sample12.txt"}));
    }

    test::TempCurrentFolder folder;
    AppState state;
    TlmCntr window{state};
};

TEST_F(OpenFromOutside, AFileOnTheCommandLineReachesTheAnalysisWindow) {
    // A path relative to the folder the program was started in.
    const app::StartRequest request = app::ParseCommandLine({"passes/sample12.txt"});
    ASSERT_EQ(request.action, app::StartRequest::Action::Run);
    SeenAnalysis seen;
    {
        Script script;
        script.when("TlmDecd", ReadAndCloseAnalysis(&seen));
        window.OpenDataFileLater(QString::fromStdString(request.file));
        RunUntilDone(script);
    }
    EXPECT_EQ(seen.dataFile, folder.file("passes/sample12.txt"));
    EXPECT_EQ(seen.report, QString::fromLatin1(test::SampleReport()).replace("\r\n", "\n"));
    expectGoneOnAsIfPicked();
}

TEST_F(OpenFromOutside, AFileDroppedOnTheMainWindowReachesTheAnalysisWindow) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.file("passes/sample12.txt"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());

    SeenAnalysis seen;
    {
        Script script;
        script.when("TlmDecd", ReadAndCloseAnalysis(&seen));
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(&window, &drop);
        EXPECT_TRUE(drop.isAccepted());
        RunUntilDone(script);
    }
    EXPECT_EQ(seen.dataFile, folder.file("passes/sample12.txt"));
    EXPECT_FALSE(seen.report.isEmpty());
    expectGoneOnAsIfPicked();
}

TEST_F(OpenFromOutside, AFileDroppedWhileADecodeRunsIsRefused) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.file("passes/sample12.txt"))});
    // Drops the file on the main window as soon as the progress window shows.
    bool dropped = false;
    QTimer dropper;
    dropper.setInterval(0);
    QObject::connect(&dropper, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (dropped || top->objectName() != "Tlmindi" || !top->isVisible()) continue;
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(&window, &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&window, &drop);
            dropped = true;
        }
    });
    dropper.start();

    SeenAnalysis seen;
    {
        Script script;
        script.when("TlmDecd", ReadAndCloseAnalysis(&seen));
        window.OpenDataFileLater(folder.file("passes/sample12.txt"));
        RunUntilDone(script);
    }
    dropper.stop();
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(seen.report.isEmpty());
    // No second road started over the first one's store: once every queued call, the
    // dropped file's road among them, has run, no window of a road is open.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(OpenFromOutside, ADropOfAnythingButOneLocalFileIsRefused) {
    const QList<QList<QUrl>> refused = {
        {QUrl::fromLocalFile(folder.file("a.txt")), QUrl::fromLocalFile(folder.file("b.txt"))},
        {QUrl("https://example.org/pass.txt")},
        {},
    };
    for (const QList<QUrl>& urls : refused) {
        QMimeData data;
        if (urls.isEmpty()) {
            data.setText("9C 03 63 08 01 5B 00 01 00 00");
        } else {
            data.setUrls(urls);
        }
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(&window, &enter);
        EXPECT_FALSE(enter.isAccepted()) << data.text().toStdString();
    }
}

TEST_F(OpenFromOutside, AFileThatCannotBeOpenedIsReportedAndTheFileWindowFollows) {
    test::SeenMessage message;
    QString title;
    {
        Script script;
        script.when("kestrovaMessage", test::ReadMessage(&message))
            .when("TlmOpSv", [&](QWidget* fileWindow) {
                title = fileWindow->windowTitle();
                test::Click(fileWindow, "NoFile");
            });
        window.OpenDataFileLater(folder.file("passes/missing.txt"));
        RunUntilDone(script);
    }
    EXPECT_EQ(message.title, "kestrova");
    EXPECT_EQ(message.text, "Cannot open \"" + folder.file("passes/missing.txt") +
                                "\": No such file or directory.");
    EXPECT_EQ(title, "kestrova Datafile Selection");
    EXPECT_EQ(QDir::currentPath(), folder.file("passes"));
}

}  // namespace
}  // namespace kestrova::ui
