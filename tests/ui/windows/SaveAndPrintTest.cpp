/*
 * Tests the analysis window's Save, Print and Graph buttons over the decode of a sample file. The
 * fixture copies the sample into a temporary current folder and loads the expected report and the
 * file's raw text. run() shows the window modally. It appends a step that closes the window after
 * the test's own steps, so exec returns. Steps are keyed by window object name; a later "TlmDecd"
 * step reads the analysis window again once the save window has closed. Printing goes to a PDF
 * file so that no real printer is needed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>

#include "UiDriver.h"
#include "ui/state/AppState.h"
#include "ui/windows/TlmDecd.h"
#include "ui/windows/TlmOpSv.h"

namespace kestrova::ui {
namespace {

using test::Click;
using test::Script;

// The analysis window over the sample's decode, as the file window shows it.
class AnalysisWindow : public ::testing::Test {
protected:
    void SetUp() override {
        folder.addFixture("sample12.txt");
        report = QString::fromLatin1(test::SampleReport());
        // Read as Latin-1, the same decoding used for the expected report.
        raw = QString::fromLatin1(test::ReadAll(folder.file("sample12.txt")));
    }

    // Shows the analysis window with report until the script closes it.
    void run(Script& script, const QString& shownReport) {
        TlmDecd analysis(state, nullptr);
        analysis.setDataFile(folder.file("sample12.txt"));
        // An empty report also empties the raw text, which leaves the window looking as it does
        // before any decode.
        analysis.setTexts(shownReport.isEmpty() ? QString() : raw, shownReport);
        // Registered after the caller's steps, so the window closes only once those have run.
        script.when("TlmDecd", [](QWidget* window) { window->close(); });
        // Blocks until the closing step runs; everything the steps record is read after this
        // returns.
        analysis.exec();
    }

    test::TempCurrentFolder folder;
    AppState state;
    QString report;
    QString raw;
};

Script::Action InAnalysis(const QString& button) {
    return [button](QWidget* analysis) { Click(analysis, button); };
}

// Reads the data file the bar graph window shows, then closes it.
Script::Action GraphedPath(QString* path) {
    return [path](QWidget* graphWindow) {
        *path = test::Child<QLabel>(graphWindow, "TlmFile")->text();
        graphWindow->close();
    };
}

// pickInList selects an existing entry in the list; otherwise the name is typed. Both end with OK.
Script::Action SaveAs(const QString& name, bool pickInList) {
    return [name, pickInList](QWidget* fileWindow) {
        if (pickInList) {
            test::PickFile(fileWindow, name);
        } else {
            test::TypeName(fileWindow, name);
        }
        Click(fileWindow, "OkFile");
    };
}

TEST_F(AnalysisWindow, SaveWritesTheReportAndNamesTheSavedFile) {
    QString title;
    QString labelAfter;
    {
        Script script;
        script.when("TlmDecd", InAnalysis("SaveComd"))
            .when("TlmOpSv",
                  [&](QWidget* fileWindow) {
                      title = fileWindow->windowTitle();
                      SaveAs("pass1.rep", false)(fileWindow);
                  })
            .when("TlmDecd", [&](QWidget* analysis) {
                labelAfter = test::Child<QLabel>(analysis, "TlmFile")->text();
            });
        run(script, report);
    }
    EXPECT_EQ(title, "kestrova Save with Filename");
    // The saved file is the report with one extra "\r\n" at its end.
    EXPECT_EQ(test::ReadAll(folder.file("pass1.rep")), test::SampleReport() + "\r\n");
    EXPECT_EQ(labelAfter, folder.file("pass1.rep"));
    // A successful save also makes the saved file the shared current file.
    EXPECT_EQ(state.TlmFile(), folder.file("pass1.rep"));
}

struct OverwriteCase {
    const char* label;
    bool pickInList;
    bool answerYes;
};

class Overwrite : public AnalysisWindow, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(Overwrite, AsksBeforeReplacingAnExistingFile) {
    const OverwriteCase c = GetParam();
    test::WriteAll(folder.file("old.rep"), "old report\r\n");
    QString question;
    QString modeAfterNo;
    QString labelAfter;
    {
        Script script;
        script.when("TlmDecd", InAnalysis("SaveComd"))
            .when("TlmOpSv", SaveAs("old.rep", c.pickInList))
            .when("TlmMsge", [&](QWidget* window) {
                question = window->findChild<QLabel*>("Label1")->text();
                EXPECT_EQ(window->windowTitle(), "kestrova");
                // Command1 answers yes and Command2 answers no.
                Click(window, c.answerYes ? "Command1" : "Command2");
            });
        if (!c.answerYes) {
            // "No" leaves the file window open, and a second OK asks again.
            script
                .when("TlmOpSv",
                      [&](QWidget* fileWindow) {
                          // After a "No" the file window is still in save mode, so a second OK
                          // asks again rather than opening the file.
                          modeAfterNo = static_cast<TlmOpSv*>(fileWindow)->Tag();
                          Click(fileWindow, "OkFile");
                      })
                .when("TlmMsge", [](QWidget* window) { Click(window, "Command2"); })
                .when("TlmOpSv", [](QWidget* fileWindow) { Click(fileWindow, "NoFile"); });
        }
        script.when("TlmDecd", [&](QWidget* analysis) {
            labelAfter = test::Child<QLabel>(analysis, "TlmFile")->text();
        });
        run(script, report);
    }
    EXPECT_EQ(question, "Over write ?");
    if (c.answerYes) {
        EXPECT_EQ(test::ReadAll(folder.file("old.rep")), test::SampleReport() + "\r\n");
        EXPECT_EQ(labelAfter, folder.file("old.rep"));
    } else {
        EXPECT_EQ(modeAfterNo, "SAVE");
        EXPECT_EQ(test::ReadAll(folder.file("old.rep")), "old report\r\n");
        // A refused overwrite leaves the label on the data file that was shown.
        EXPECT_EQ(labelAfter, folder.file("sample12.txt"));
    }
}

// The label names each case, giving PickedYes, PickedNo, TypedYes and TypedNo.
INSTANTIATE_TEST_SUITE_P(AnalysisWindow, Overwrite,
                         ::testing::Values(OverwriteCase{"PickedYes", true, true},
                                           OverwriteCase{"PickedNo", true, false},
                                           OverwriteCase{"TypedYes", false, true},
                                           OverwriteCase{"TypedNo", false, false}),
                         [](const auto& param) { return std::string(param.param.label); });

TEST_F(AnalysisWindow, AFailedSaveSaysWhyAndKeepsTheFileWindowOpen) {
    test::SeenMessage message;
    bool stillOpen = false;
    QString labelAfter;
    {
        Script script;
        // The folder does not exist, so the write fails; the file window then stays up for another
        // try.
        script.when("TlmDecd", InAnalysis("SaveComd"))
            .when("TlmOpSv", SaveAs("no-such-folder/pass1.rep", false))
            .when("kestrovaMessage", test::ReadMessage(&message))
            .when("TlmOpSv",
                  [&](QWidget* fileWindow) {
                      stillOpen = true;
                      Click(fileWindow, "NoFile");
                  })
            .when("TlmDecd", [&](QWidget* analysis) {
                labelAfter = test::Child<QLabel>(analysis, "TlmFile")->text();
            });
        run(script, report);
    }
    // The label keeps the data file's name, since nothing was saved.
    EXPECT_EQ(labelAfter, folder.file("sample12.txt"));
    EXPECT_EQ(message.title, "kestrova");
    EXPECT_TRUE(message.text.startsWith("The file " + folder.file("no-such-folder/pass1.rep") +
                                        " could not be saved: "))
        << message.text.toStdString();
    EXPECT_TRUE(stillOpen);
}

// A window that opened instead of the message would stop the script, which waits for it.
TEST_F(AnalysisWindow, WithoutAReportSavePrintAndGraphAskForStart) {
    // Each button is tried in a fresh window with an empty report.
    for (const char* button : {"SaveComd", "PrntComd", "GraphComd"}) {
        SCOPED_TRACE(button);
        test::SeenMessage message;
        {
            Script script;
            script.when("TlmDecd", InAnalysis(button))
                .when("kestrovaMessage", test::ReadMessage(&message));
            run(script, QString());
        }
        EXPECT_EQ(message.title, "kestrova");
        EXPECT_EQ(message.text, "Press Start button.");
    }
}

TEST_F(AnalysisWindow, GraphOpensTheBarGraphWindowOnTheDataFile) {
    QString graphedPath;
    {
        Script script;
        script.when("TlmDecd", InAnalysis("GraphComd")).when("TlmGrph", GraphedPath(&graphedPath));
        run(script, report);
    }
    EXPECT_EQ(graphedPath, folder.file("sample12.txt"));
}

TEST_F(AnalysisWindow, PrintWritesTheReportOnThePdfPrinter) {
    // A PDF file takes the printer's place, so the result can be read back.
    state.printer().setOutputFormat(QPrinter::PdfFormat);
    state.printer().setOutputFileName(folder.file("report.pdf"));
    // Starts true, so false can only come from the dialog the step inspected.
    bool selectionOffered = true;
    {
        Script script;
        script.when("TlmDecd", InAnalysis("PrntComd")).when("printDialog", [&](QWidget* window) {
            auto* dialog = static_cast<QPrintDialog*>(window);
            // The print dialog must not offer to print only a selection.
            selectionOffered = dialog->testOption(QAbstractPrintDialog::PrintSelection);
            dialog->accept();
        });
        run(script, report);
    }
    EXPECT_FALSE(selectionOffered);
    EXPECT_EQ(state.printer().copyCount(), 1);
    EXPECT_TRUE(test::ReadAll(folder.file("report.pdf")).startsWith("%PDF"));
}

TEST_F(AnalysisWindow, CancellingThePrintDialogPrintsNothing) {
    state.printer().setOutputFormat(QPrinter::PdfFormat);
    state.printer().setOutputFileName(folder.file("report.pdf"));
    {
        Script script;
        script.when("TlmDecd", InAnalysis("PrntComd")).when("printDialog", [](QWidget* window) {
            static_cast<QPrintDialog*>(window)->reject();
        });
        run(script, report);
    }
    // A null read shows that no PDF was written.
    EXPECT_TRUE(test::ReadAll(folder.file("report.pdf")).isNull());
}

TEST_F(AnalysisWindow, APrinterFailureIsReported) {
    state.printer().setOutputFormat(QPrinter::PdfFormat);
    // The output folder does not exist, so the printer cannot start.
    state.printer().setOutputFileName(folder.file("no-such-folder/report.pdf"));
    test::SeenMessage message;
    {
        Script script;
        script.when("TlmDecd", InAnalysis("PrntComd"))
            .when("printDialog",
                  [](QWidget* window) { static_cast<QPrintDialog*>(window)->accept(); })
            .when("kestrovaMessage", test::ReadMessage(&message));
        run(script, report);
    }
    EXPECT_EQ(message.title, "kestrova");
    EXPECT_EQ(message.text, "Could not print on " + folder.file("no-such-folder/report.pdf") +
                                ": the printer did not start.");
}

}  // namespace
}  // namespace kestrova::ui
