// The passes the desktop program keeps beside the archive until it can take them: every
// one of them read back or kept where the user finds it, each trouble told in one message,
// and nothing left behind once the archive has them all.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTreeView>

#include "ArchiveWindowTest.h"
#include "DecodedPass.h"
#include "TestFiles.h"
#include "TestTimes.h"
#include "UiDriver.h"
#include "ui/state/AppState.h"
#include "ui/state/PassSpool.h"

namespace kestrova::ui {
namespace {

using test::Click;
using test::Script;
using test::SeenMessage;

using testing::kMarch1;

// The names of the files in folder.
QStringList FilesIn(const QString& folder) {
    // QDir::Files leaves subfolders out, so the damaged folder kept inside the spool never shows
    // here. A folder that does not exist gives an empty list.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Each test starts from the archive_ and folder_ it takes from ArchiveWindowTest. The spool of
// passes the archive has not yet taken is the folder named by spool_.
class WaitingPasses : public ArchiveWindowTest {
protected:
    // Puts the sample's pass into the spool of the archive at path, as an earlier run left
    // it; returns the file's path.
    QString spoolSample(const QString& path) {
        // Builds the pass from the test file sample12.txt, stamped with kMarch1, and lets
        // PassSpool choose the file's name. The check uses EXPECT, so a failed put still returns a
        // path, one that ends in an empty name.
        PassSpool spool(path);
        QString name;
        QString reason;
        const archive::PassInput sample = kestrova::testing::DecodedPass(
            kMarch1, "sample12.txt", test::ReadAll(folder_.file("sample12.txt")).toStdString());
        EXPECT_TRUE(spool.put(sample, name, reason)) << reason.toStdString();
        return spool.folder() + QLatin1Char('/') + name;
    }

    // The folder the tests expect the spool at: the archive's path with ".waiting" appended. Tests
    // that write into it directly rely on it being the folder spoolSample writes to.
    const QString spool_ = archive_ + ".waiting";
};

TEST_F(WaitingPasses, APassWhoseMarkIsDamagedIsCountedAndGoesIn) {
    const QString file = spoolSample(archive_);
    QByteArray bytes = test::ReadAll(file);
    // Overwrites the first eight bytes of the spooled file with other bytes; the test expects the
    // pass to go in all the same.
    bytes.replace(0, 8, "k\xff\x01trov");
    test::WriteAll(file, bytes);
    AppState state;
    state.setArchivePath(archive_);
    {
        // The History window is opened and destroyed inside this block, before the retry, so what
        // it shows is the spool before anything is taken from it.
        TlmHist history(state);
        EXPECT_EQ(test::Child<QLabel>(&history, "Summary")->text(),
                  "0 passes, 0 values; 1 waiting for the archive");
        // Column 3 of the pass list holds the file name.
        EXPECT_EQ(history.passList()->model()->index(0, 3).data().toString(), "sample12.txt");
    }
    // A script with no steps: a message during the retry would stop it, so the retry must take the
    // pass without a word.
    Script nothingToTell;
    state.archive().retryWaiting();
    state.archive().flush();
    const std::vector<archive::PassSummary> passes = PassesIn(archive_);
    // ASSERT rather than EXPECT, so the checks below never index an empty vector.
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].fileName, "sample12.txt");
    // The time comes from the spooled pass, kMarch1, not from the file's modification time.
    EXPECT_EQ(passes[0].time, kMarch1);
    EXPECT_EQ(passes[0].groupCount, 2);
}

TEST_F(WaitingPasses, APassThatCannotBeReadBackIsToldOnceAndKept) {
    const QString good = spoolSample(archive_);
    const QByteArray sample = test::ReadAll(good);
    // Offset just past the third newline, because each indexOf starts one byte after the newline
    // before it. For a file beginning "a\nb\nc\n", the value is 6, the first byte after the
    // header.
    const qsizetype rawText =
        sample.indexOf('\n', sample.indexOf('\n', sample.indexOf('\n') + 1) + 1) + 1;
    // Four unreadable spool files, each with the reason its line in the message must give. The
    // short file stops one byte before the raw text, which drops the third newline. The empty file
    // keeps the header and no raw text. The frames file has its raw text reordered by
    // WithBadFrameOrder.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } unreadable[] = {
        {"1-time.pass", QByteArray(sample).replace("1772323200", "soon"),
         "its time is not a number"},
        {"2-short.pass", sample.left(rawText - 1), "it ends before its raw text"},
        {"3-frames.pass",
         sample.left(rawText) + QByteArray::fromStdString(kestrova::testing::WithBadFrameOrder(
                                    sample.mid(rawText).toStdString())),
         "its raw text does not decode: Data Error"},
        {"4-empty.pass", sample.left(rawText), "its raw text holds no whole group"},
    };
    // Written beside the good pass, so the spool holds five files when the retry starts.
    for (const auto& file : unreadable) test::WriteAll(spool_ + '/' + file.name, file.bytes);
    AppState state;
    state.setArchivePath(archive_);
    TlmCntr window(state);
    SeenMessage message;
    {
        // The script's one step reads the message into message; leaving the block ends the script
        // before the checks run.
        Script script;
        script.when("kestrovaMessage", test::ReadMessage(&message));
        state.archive().retryWaiting();
        state.archive().flush();
    }
    EXPECT_EQ(message.title, "kestrova");
    // The count names only the four bad files; the good one goes into the archive.
    EXPECT_TRUE(message.text.startsWith(
        "4 waiting passes could not be read back and are not in the archive:\n"))
        << message.text.toStdString();
    for (const auto& file : unreadable) {
        SCOPED_TRACE(file.name);
        // Each file has its own line: its name and reason, then any detail, then the damaged
        // folder it was moved to. The line ends at a newline or at the end of the text. Escaping
        // keeps dots and slashes in the name and path literal.
        const QRegularExpression line(
            QRegularExpression::escape(QStringLiteral("\n%1: %2").arg(file.name, file.reason)) +
            "[^\n]*; it is kept in " + QRegularExpression::escape(spool_ + "/damaged") +
            "\\.(\n|$)");
        EXPECT_TRUE(message.text.contains(line)) << message.text.toStdString();
        // The file is moved with its bytes unchanged.
        EXPECT_EQ(test::ReadAll(spool_ + "/damaged/" + file.name), file.bytes);
    }
    EXPECT_EQ(PassesIn(archive_).size(), 1u);
    // No file is left in the spool itself: the good pass was taken and the four bad ones were
    // moved into the damaged subfolder, which FilesIn does not list.
    EXPECT_TRUE(FilesIn(spool_).isEmpty());

    // Told once: the next try has nothing to tell.
    Script nothingToTell;
    // The damaged files are no longer in the spool, so this retry finds nothing and must show no
    // message.
    state.archive().retryWaiting();
    state.archive().flush();
}

// Here the archive takes the pass at once, and the spool folder must not be left behind.
TEST_F(WaitingPasses, NoEmptyFolderStaysBesideTheArchive) {
    {
        AppState state;
        state.setArchivePath(archive_);
        TlmCntr window(state);
        OpenThroughTheFileWindow(window, "sample12.txt");
        state.archive().flush();
    }
    EXPECT_EQ(PassesIn(archive_).size(), 1u);
    // The spool folder must not exist at all, not even empty.
    EXPECT_FALSE(QFileInfo::exists(spool_));
}

TEST_F(WaitingPasses, APassThatCannotWaitGoesStraightIntoTheFreeArchive) {
    // spool_ is taken by an ordinary file, so the spool folder cannot be made.
    test::WriteAll(spool_, "not a folder\n");
    AppState state;
    state.setArchivePath(archive_);
    TlmCntr window(state);
    // No message may appear: the pass goes straight into the archive.
    Script nothingToTell;
    OpenThroughTheFileWindow(window, "sample12.txt");
    state.archive().flush();
    const std::vector<archive::PassSummary> passes = PassesIn(archive_);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].fileName, "sample12.txt");
    // The file standing in the spool's place is left as it was.
    EXPECT_EQ(test::ReadAll(spool_), "not a folder\n");
}

// Both the archive path and its spool path are ordinary files, so the pass can neither wait nor be
// taken.
TEST_F(WaitingPasses, APassNeitherWaitingNorTakenIsSaidToBeLeftOut) {
    const QString notes = folder_.file("notes.sqlite");
    test::WriteAll(notes, "my notes, not an archive\n");
    test::WriteAll(notes + ".waiting", "not a folder\n");
    AppState state;
    state.setArchivePath(notes);
    TlmCntr window(state);
    OpenThroughTheFileWindow(window, "sample12.txt");
    SeenMessage message;
    {
        Script script;
        script.when("kestrovaMessage", test::ReadMessage(&message));
        // The script is active only for the flush, the step where the message is expected to come.
        state.archive().flush();
    }
    EXPECT_TRUE(
        message.text.startsWith("sample12.txt could not be kept for the archive: the "
                                "folder " +
                                notes +
                                ".waiting cannot be made.\nThe archive could "
                                "not take it either: "))
        << message.text.toStdString();
    EXPECT_TRUE(message.text.contains("is not a kestrova archive"));
    EXPECT_TRUE(message.text.endsWith("\nIt is not in the archive."));
    // The foreign file is not changed.
    EXPECT_EQ(test::ReadAll(notes), "my notes, not an archive\n");
}

// The archive path is a foreign file while a pass already waits beside it. The writer meets the
// trouble first, then the History window.
TEST_F(WaitingPasses, AForeignArchiveIsToldOnceByTheWriterAndTheHistoryWindow) {
    const QString notes = folder_.file("notes.sqlite");
    test::WriteAll(notes, "my notes, not an archive\n");
    // PassSpool is built on the notes path, so the pass lands in the spool beside notes.
    spoolSample(notes);
    AppState state;
    state.setArchivePath(notes);
    TlmCntr window(state);
    SeenMessage message;
    {
        Script script;
        script.when("kestrovaMessage", test::ReadMessage(&message));
        state.archive().retryWaiting();
        state.archive().flush();
    }
    EXPECT_TRUE(message.text.contains("is not a kestrova archive")) << message.text.toStdString();
    // The message also tells that the passes wait beside the archive.
    EXPECT_TRUE(message.text.contains("wait beside the archive"));

    // The History window meets the same trouble and says nothing of it again: a message
    // would stop the script, which has no step for one.
    Script script;
    // Opened under an empty script, so a second message would stop it.
    OpenHistory(state, &window);
    auto* history = window.findChild<TlmHist*>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(test::Child<QLabel>(history, "Summary")->text(),
              "0 passes, 0 values; 1 waiting for the archive");
    history->close();
}

// The same trouble met in the other order: the History window tells it, and the writer's retry
// afterwards stays silent.
TEST_F(WaitingPasses, AForeignArchiveIsToldOnceByTheHistoryWindowAndTheWriter) {
    const QString notes = folder_.file("notes.sqlite");
    test::WriteAll(notes, "my notes, not an archive\n");
    spoolSample(notes);
    AppState state;
    state.setArchivePath(notes);
    TlmCntr window(state);
    SeenMessage message;
    {
        Script script;
        script.when("kestrovaMessage", test::ReadMessage(&message));
        OpenHistory(state, &window);
    }
    auto* history = window.findChild<TlmHist*>();
    ASSERT_NE(history, nullptr);
    // Closed before the retry, as in the test above.
    history->close();
    EXPECT_TRUE(message.text.contains("is not a kestrova archive")) << message.text.toStdString();

    Script nothingToTell;
    state.archive().retryWaiting();
    state.archive().flush();
    // The pass is still waiting: the failed retry kept it in the spool.
    EXPECT_EQ(state.archive().waitingPasses().size(), 1u);
}

}  // namespace
}  // namespace kestrova::ui
