// The desktop program's archiving under load, without a screen: the files of a folder
// decoded and kept one a second, through the same code as the file window's OK, while
// other programs write the same archive. bench/archive_soak.sh runs it beside two
// kestrova-cli archive add loops.
//   archive_soak_desktop ARCHIVE FOLDER
// Prints how long keeping a pass took on the window thread, the longest the window thread
// went without handling its events, the messages shown, and the passes still waiting.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "decoder/TlmDcdB.h"
#include "ui/state/ArchiveAccess.h"

namespace {

constexpr int kPassEveryMs = 1000;
constexpr int kHeartbeatMs = 10;

struct Figures {
    int kept = 0;
    qint64 keepTotalUs = 0;
    qint64 keepLongestUs = 0;
    qint64 longestStallMs = 0;
    int messages = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: archive_soak_desktop ARCHIVE FOLDER\n");
        return 64;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A message box is the only window here; closing it must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    const QString archivePath = QFile::decodeName(argv[1]);
    const QDir folder(QFile::decodeName(argv[2]));
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);

    Figures figures;
    kestrova::ui::ArchiveAccess access(archivePath);
    access.retryWaiting();

    // A message is answered as a user would, and counted.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++figures.messages;
            box->accept();
        }
    });
    answer.start(50);

    // The window thread's heartbeat: a gap between beats is time the windows stood still.
    QElapsedTimer sinceBeat;
    sinceBeat.start();
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        figures.longestStallMs = std::max(figures.longestStallMs, sinceBeat.restart());
    });
    heartbeat.start(kHeartbeatMs);

    int next = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (next == files.size()) {
            QCoreApplication::quit();
            return;
        }
        const QString path = folder.filePath(files[next++]);
        QElapsedTimer keeping;
        keeping.start();
        kestrova::TelemetryStore store;
        const kestrova::DecodeResult result =
            kestrova::DecodeTelemetry(QFile::encodeName(path).toStdString(), store);
        access.keepPass(nullptr, path, store, result);
        const qint64 us = keeping.nsecsElapsed() / 1000;
        ++figures.kept;
        figures.keepTotalUs += us;
        figures.keepLongestUs = std::max(figures.keepLongestUs, us);
    });
    tick.start(kPassEveryMs);
    QApplication::exec();
    heartbeat.stop();

    access.flush();
    std::printf(
        "desktop: %d passes decoded and kept, %.1f ms each on average, %.1f ms at most\n",
        figures.kept,
        figures.kept > 0 ? static_cast<double>(figures.keepTotalUs) / 1000.0 / figures.kept : 0.0,
        static_cast<double>(figures.keepLongestUs) / 1000.0);
    std::printf(
        "desktop: the window thread stood still %lld ms at most; %d messages shown; "
        "%zu passes still waiting\n",
        static_cast<long long>(figures.longestStallMs), figures.messages,
        access.waitingPasses().size());
    return 0;
}
