// Renders the program's icon from the satellite picture of its main window, so that the
// icon is the program's own drawing, at SIZE x SIZE pixels.
//
// Usage: kestrova-render-icon SIZE OUT.png

#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <cstdio>

#include "ui/SatellitePicture.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrova-render-icon SIZE OUT.png\n");
        return 64;
    }
    // The picture's name is drawn with a font, which needs a GUI application; a build
    // machine has no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Notes about the headless session (an unset XDG_RUNTIME_DIR) are noise in a build log.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
        }
    });
    QGuiApplication app(argc, argv);

    const int size = QString::fromLocal8Bit(argv[1]).toInt();
    if (size <= 0 ||
        !kestrova::ui::SatelliteIcon(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "kestrova-render-icon: cannot write %s\n", argv[2]);
        return 73;
    }
    return 0;
}
