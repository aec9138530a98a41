/*
 * Sets the offscreen platform and installs the filter for Qt messages before the QGuiApplication
 * is made, so construction already uses both.
 */
#include "graphs/HeadlessGui.h"

#include <QString>
#include <cstdio>

namespace kestrova {

namespace {

void keepSeriousQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

}  // namespace

std::unique_ptr<QGuiApplication> StartHeadlessGui(int& argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(keepSeriousQtMessages);
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace kestrova
