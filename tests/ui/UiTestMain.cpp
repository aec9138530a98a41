// The windows need a QApplication for the whole test run, also when the cases are only
// listed at build time, so the offscreen platform is the default here too.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every decoded file goes into the archive: the tests' go into a folder of their own.
    const QTemporaryDir archiveFolder;
    qputenv("KESTROVA_ARCHIVE",
            archiveFolder.filePath(QStringLiteral("archive.sqlite")).toLocal8Bit());
    // The windows keep their choices in a settings file: the tests' in that folder too.
    qputenv("XDG_CONFIG_HOME", archiveFolder.path().toLocal8Bit());
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
