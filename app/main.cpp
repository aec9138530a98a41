// The desktop program: the main window and the state of the run.

#include <QApplication>

#include "AppState.h"
#include "TlmCntr.h"
#include "TlmGrph.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    kestrova::ui::AppState state;
    state.openBarGraph = [&state](QWidget* opener, const QString& dataFilePath) {
        kestrova::ui::OpenBarGraph(state, opener, dataFilePath);
    };
    kestrova::ui::TlmCntr mainWindow(state);
    mainWindow.show();
    return QApplication::exec();
}
