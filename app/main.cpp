// The desktop program: the main window and the state of the run.

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/CommandLine.h"
#include "cmdline/ProgramMessage.h"
#include "ui/base/Messages.h"
#include "ui/parts/SatellitePicture.h"
#include "ui/state/AppState.h"
#include "ui/windows/TlmCntr.h"
#include "ui/windows/TlmHist.h"

namespace {

std::vector<std::string> ArgumentsOf(int argc, char* argv[]) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

// Writes the answer to --help or --version, checked to its end: an output that cannot take
// all of it (a full disk, a closed descriptor) is said, with exit status 74, as kestrova-cli
// does, so that a script never takes a cut text for the whole.
int answer(const std::string& text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        std::fflush(stdout) == 0) {
        return 0;
    }
    const int error = errno;
    std::cerr << kestrova::cmdline::ProgramMessage(
        "kestrova", std::string("cannot write standard output: ") + std::strerror(error));
    return 74;
}

int usageError(const kestrova::app::StartRequest& request) {
    std::cerr << kestrova::cmdline::ProgramMessage("kestrova",
                                                   request.error + "; see kestrova --help")
              << kestrova::app::UsageText();
    return 64;
}

}  // namespace

int main(int argc, char* argv[]) {
    using kestrova::app::StartRequest;
    // Help and version need no display: answered before Qt looks for one.
    const StartRequest asked = kestrova::app::ParseCommandLine(ArgumentsOf(argc, argv));
    if (asked.action == StartRequest::Action::Help) return answer(kestrova::app::HelpText());
    if (asked.action == StartRequest::Action::Version) return answer(kestrova::app::VersionText());
    // A wrong command line is answered without a display too, unless an option it does
    // not know may be Qt's.
    if (asked.action == StartRequest::Action::UsageError && asked.unknownOption.empty()) {
        return usageError(asked);
    }

    // Past a file size limit a save then fails with EFBIG and says so, instead of the
    // signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    // Read again without the options Qt took for itself (-platform, -style, ...).
    const StartRequest request = kestrova::app::ParseCommandLine(ArgumentsOf(argc, argv));
    if (request.action == StartRequest::Action::UsageError) return usageError(request);
    // Task bars find the desktop entry, and with it the icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(KESTROVA_APP_ID));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(kestrova::ui::SatelliteIcon(128))));

    kestrova::ui::AppState state;
    if (!request.archive.empty()) state.setArchiveFromCommandLine(request.archive);
    state.applyArchiveSettings(kestrova::ui::RememberedArchiveSettings());
    // Passes an earlier run could not put into the archive go in now.
    state.archive().retryWaiting();
    const QString limitsTrouble = state.loadLimits(request.limits);
    kestrova::ui::TlmCntr mainWindow(state);
    mainWindow.show();
    // Told once the main window shows; the run goes on without limits.
    if (!limitsTrouble.isEmpty()) {
        QTimer::singleShot(0, &mainWindow,
                           [&] { kestrova::ui::ShowMessage(&mainWindow, limitsTrouble); });
    }
    // Once the main window shows, the passes the club lacks go to it in the background.
    QTimer::singleShot(0, &mainWindow, [&] { state.startClubPushes(); });
    if (!request.file.empty()) mainWindow.OpenDataFileLater(QString::fromStdString(request.file));
    if (request.history) {
        QTimer::singleShot(0, &mainWindow, [&] { kestrova::ui::OpenHistory(state, &mainWindow); });
    }
    return QApplication::exec();
}
