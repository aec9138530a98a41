/*
 * Checks the pure helpers behind the file windows and window placement against tables of inputs
 * and expected results: filename pattern matching, folder listing, path joining, extension adding,
 * mode words, text file writing and screen geometry. The listing and writing tests work in a
 * throwaway current folder from the test driver. The full-disk case runs the write in a child
 * process with a file-size limit, so only the child hits the limit. The geometry cases are worked
 * by hand: the horizontal free space is halved, and the vertical free space is split by the given
 * divisor.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRect>
#include <QSize>

#include "ChildProcess.h"
#include "UiDriver.h"
#include "ui/base/Placement.h"
#include "ui/state/FileLogic.h"

namespace kestrova::ui {
namespace {

TEST(MatchesFilePattern, ListsAsTheFileTypeBoxAsks) {
    struct Case {
        const char* name;
        const char* patterns;
        bool listed;
    };
    // Matching ignores case. Patterns are separated by semicolons, with spaces around them
    // trimmed. "*.*" lists a name with no dot, "?" stands for exactly one character, and a pattern
    // list that is empty or only blanks lists every name.
    const Case cases[] = {
        {"sample12.txt", "*.*", true},
        {"README", "*.*", true},
        {"README", "*", true},
        {"SAMPLE.TXT", "*.txt", true},
        {"sample.txt", "*.TXT", true},
        {"sample.dat", "*.txt", false},
        {"sample.txt.bak", "*.txt", false},
        {"README", "*.txt", false},
        {"pass.dat", "*.txt;*.dat", true},
        {"pass.DAT", " *.txt ; *.dat ", true},
        {"pass.log", "*.txt;*.dat", false},
        {"a1.txt", "a?.txt", true},
        {"a12.txt", "a?.txt", false},
        {"anything", "", true},
        {"anything", " ; ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.patterns);
        EXPECT_EQ(MatchesFilePattern(QString::fromLatin1(c.name), QString::fromLatin1(c.patterns)),
                  c.listed);
    }
}

TEST(ListFolder, ListsFoldersAndFilesByNameAndLeavesTheRestOut) {
    test::TempCurrentFolder folder;
    // ".hidden" is expected in neither list, so names starting with a dot are left out.
    for (const char* name : {"b.txt", "A.txt", "a.txt", ".hidden"}) {
        test::WriteAll(folder.file(name), "A");
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
    // Links are listed under the kind of their target: the link to a file among files and the link
    // to sub among folders. The dangling link has no target and appears in neither list.
    ASSERT_TRUE(QFile::link(folder.file("b.txt"), folder.file("link-to-file")));
    ASSERT_TRUE(QFile::link(folder.file("sub"), folder.file("Link-to-folder")));
    ASSERT_TRUE(QFile::link(folder.file("gone"), folder.file("dangling")));
    // A named pipe is neither a plain file nor a folder and must appear in neither list.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file("fifo")).constData(), 0600), 0);

    const FolderEntries entries = ListFolder(folder.path());
    // Folders and files come back in two separate lists, each sorted by name.
    EXPECT_EQ(entries.folders, QStringList({"Link-to-folder", "sub"}));
    EXPECT_EQ(entries.files, QStringList({"A.txt", "a.txt", "b.txt", "link-to-file"}));
    // A folder that does not exist gives an empty list rather than failing.
    EXPECT_TRUE(ListFolder(folder.file("missing")).files.isEmpty());
}

TEST(ComposePath, JoinsFolderAndNameWithOneSeparator) {
    struct Case {
        const char* folder;
        const char* name;
        const char* path;
    };
    // An absolute name replaces the folder outright. A trailing slash on the folder is not
    // doubled, and a relative name with its own subfolder is kept whole.
    const Case cases[] = {
        {"/home/ham", "pass1.txt", "/home/ham/pass1.txt"},
        {"/", "pass1.txt", "/pass1.txt"},
        {"/home/ham/", "pass1.txt", "/home/ham/pass1.txt"},
        {"/home/ham", "old/pass1.txt", "/home/ham/old/pass1.txt"},
        {"/home/ham", "/tmp/pass1.txt", "/tmp/pass1.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ComposePath(QString::fromLatin1(c.folder), QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.path));
    }
}

TEST(NameWithExtension, AddsTheExtensionOnlyWhenTheNameLacksIt) {
    struct Case {
        const char* name;
        QStringList extensions;
        const char* written;
    };
    const QStringList pictureOrTable = {".png", ".csv"};
    // The first extension in the list is added unless the name already ends with a listed
    // extension, compared without case. "plot.bmp" gains ".png" because ".bmp" is not listed, and
    // an empty list leaves the name unchanged.
    const Case cases[] = {
        {"plot", {".png"}, "plot.png"},
        {"plot.png", {".png"}, "plot.png"},
        {"plot.PNG", {".png"}, "plot.PNG"},
        {"plot.bmp", {".png"}, "plot.bmp.png"},
        {"old/plot", {".png"}, "old/plot.png"},
        {"plot", {}, "plot"},
        {"plot", pictureOrTable, "plot.png"},
        {"plot.CSV", pictureOrTable, "plot.CSV"},
        {"plot.csv.txt", pictureOrTable, "plot.csv.txt.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(NameWithExtension(QString::fromLatin1(c.name), c.extensions),
                  QString::fromLatin1(c.written));
    }
}

TEST(ModeWords, ConfirmAndReturn) {
    struct Case {
        const char* plain;
        const char* confirmed;
    };
    // SAVE, GRAPH and ORES gain "OK" when confirmed and lose it again. OPEN has no confirmed form
    // and passes through unchanged both ways.
    const Case cases[] = {
        {"SAVE", "SAVEOK"}, {"GRAPH", "GRAPHOK"}, {"ORES", "ORESOK"}, {"OPEN", "OPEN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(ConfirmedWord(QString::fromLatin1(c.plain)), QString::fromLatin1(c.confirmed));
        EXPECT_EQ(PlainWord(QString::fromLatin1(c.confirmed)), QString::fromLatin1(c.plain));
    }
    // Both functions leave a word already in their output form as it is, so calling either one
    // twice gives the same result.
    EXPECT_EQ(PlainWord(QStringLiteral("SAVE")), QStringLiteral("SAVE"));
    EXPECT_EQ(ConfirmedWord(QStringLiteral("SAVEOK")), QStringLiteral("SAVEOK"));
}

TEST(WriteTextFile, WritesLatin1TextAndOneLineEnd) {
    test::TempCurrentFolder folder;
    QString reason;
    ASSERT_TRUE(WriteTextFile(folder.file("out.txt"), QStringLiteral("A\r\nB\r\n"), &reason));
    // One CRLF is added after the text, so text that already ends in a line end ends with two.
    EXPECT_EQ(test::ReadAll(folder.file("out.txt")), QByteArray("A\r\nB\r\n\r\n"));
}

TEST(WriteTextFile, ReportsWhyAWriteFailed) {
    test::TempCurrentFolder folder;
    QString reason;
    // The folder "missing" does not exist, so the open fails and the reason must be filled in.
    EXPECT_FALSE(WriteTextFile(folder.file("missing/out.txt"), QStringLiteral("A"), &reason));
    EXPECT_FALSE(reason.isEmpty());
}

// The disk fills up while a small report is saved over an old one: the old one stays
// whole and the reason is the system's own.
TEST(WriteTextFile, AFullDiskLeavesTheOldFile) {
    test::TempCurrentFolder folder;
    const QString path = folder.file("old.txt");
    // This is written before any limit is set, so 3000 bytes succeed here although the child's
    // limit is 1000.
    const QString old(3000, QLatin1Char('o'));
    QString reason;
    ASSERT_TRUE(WriteTextFile(path, old, &reason));
    const QByteArray oldBytes = test::ReadAll(path);

    testing::ChildLimits limits;
    // With the file size capped at 1000 bytes, the child's 2000-character write fails. "File too
    // large" is the system's text for that error, passed up unchanged as the reason.
    limits.fileSizeBytes = 1000;
    const std::string childReason = testing::RunInChild(
        [&] {
            QString why;
            return WriteTextFile(path, QString(2000, QLatin1Char('n')), &why) ? std::string("saved")
                                                                              : why.toStdString();
        },
        limits);
    EXPECT_EQ(childReason, "File too large");
    // The old file must still hold its 3000 bytes, so the failed write must not have cut the file
    // short in place.
    EXPECT_EQ(test::ReadAll(path), oldBytes);
}

TEST(CentredTopLeft, SplitsTheFreeSpace) {
    struct Case {
        QRect screen;
        QSize window;
        double divisor;
        QPoint topLeft;
    };
    // Worked: (800 - 200) / 2 = 300 across and (600 - 100) / 2 = 250 down. With 201 by 101, the
    // halves 299.5 and 249.5 drop to 299 and 249. Divisor 1.5 gives 500 / 1.5 = 333 down but still
    // 300 across. An oversized window goes negative, and the second screen adds its origin: 1920 +
    // 500 = 2420.
    const Case cases[] = {
        {QRect(0, 0, 800, 600), QSize(200, 100), 2.0, QPoint(300, 250)},
        {QRect(0, 0, 800, 600), QSize(201, 101), 2.0, QPoint(299, 249)},
        {QRect(0, 0, 800, 600), QSize(200, 100), 1.5, QPoint(300, 333)},
        {QRect(0, 0, 800, 600), QSize(1000, 700), 2.0, QPoint(-100, -50)},
        {QRect(1920, 0, 1280, 1024), QSize(280, 24), 2.0, QPoint(2420, 500)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CentredTopLeft(c.screen, c.window, c.divisor), c.topLeft);
    }
}

TEST(FitOnScreen, CutsAWindowToTheFreeAreaAndKeepsItWhollyOnIt) {
    const QRect laptop(0, 0, 1366, 768);
    const QRect laptopFree(0, 0, 1366, 740);  // a panel of 28 pixels at the bottom
    const QRect hiDpi(0, 0, 960, 600);
    const QRect hiDpiFree(0, 27, 960, 573);  // a panel of 27 pixels at the top
    struct Case {
        const char* name;
        QRect screen;
        QRect available;
        QSize wanted;
        QSize minimum;
        double divisor;
        QRect placed;
    };
    // Centring uses the whole screen, e.g. (1366 - 700) / 2 = 333 and (768 - 600) / 2 = 84, and
    // the divisor applies downward only: (768 - 90) / 1.5 = 452 while across is (1366 - 200) / 2 =
    // 583. A window centred at y 20, above the free area's top, is moved to 27. A taller one is
    // cut to 573, unless its minimum of 650 is larger, in which case it keeps 650 and starts at
    // the free area's top.
    const Case cases[] = {
        {"fits: the centring rule on the whole screen", laptop, laptopFree, QSize(700, 600),
         QSize(300, 200), 2.0, QRect(333, 84, 700, 600)},
        {"the question's divisor", laptop, laptopFree, QSize(200, 90), QSize(200, 90), 1.5,
         QRect(583, 452, 200, 90)},
        {"centred would cover the panel: moved up onto the free area", hiDpi, hiDpiFree,
         QSize(600, 560), QSize(300, 200), 2.0, QRect(180, 27, 600, 560)},
        {"too tall: cut to the free height", hiDpi, hiDpiFree, QSize(700, 780), QSize(300, 200),
         2.0, QRect(130, 27, 700, 573)},
        {"too wide and tall: cut on both axes", hiDpi, hiDpiFree, QSize(1100, 700), QSize(300, 200),
         2.0, QRect(0, 27, 960, 573)},
        {"never below the minimum: the top-left corner of the free area", hiDpi, hiDpiFree,
         QSize(700, 780), QSize(300, 650), 2.0, QRect(130, 27, 700, 650)},
        {"exactly the free area", hiDpi, hiDpiFree, QSize(960, 573), QSize(960, 573), 2.0,
         QRect(0, 27, 960, 573)},
        {"a second screen to the right", QRect(1366, 0, 960, 600), QRect(1366, 0, 960, 600),
         QSize(700, 780), QSize(300, 200), 2.0, QRect(1496, 0, 700, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitOnScreen(c.screen, c.available, c.wanted, c.minimum, c.divisor), c.placed);
    }
}

TEST(TwipsToPixels, UsesFourteenHundredFortyPerInch) {
    // A twip is 1/1440 inch, so pixels = twips * dpi / 1440. For example, 3480 * 96 / 1440 = 232
    // and 3000 * 120 / 1440 = 250.
    EXPECT_EQ(TwipsToPixels(1440, 96), 96);
    EXPECT_EQ(TwipsToPixels(3480, 96), 232);
    EXPECT_EQ(TwipsToPixels(1395, 96), 93);
    EXPECT_EQ(TwipsToPixels(3000, 120), 250);
    EXPECT_EQ(TwipsToPixels(0, 96), 0);
}

}  // namespace
}  // namespace kestrova::ui
