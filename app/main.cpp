// The desktop program: the main window and the state of the run.

#include <QApplication>
#include <csignal>

#include "ui/AppState.h"
#include "ui/TlmCntr.h"

int main(int argc, char* argv[]) {
    // Past a file size limit a save then fails with EFBIG and says so, instead of the
    // signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    kestrova::ui::AppState state;
    kestrova::ui::TlmCntr mainWindow(state);
    mainWindow.show();
    return QApplication::exec();
}
