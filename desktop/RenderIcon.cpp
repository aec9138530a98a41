// Renders the program's icon from the satellite picture of its main window, so that the
// icon is the program's own drawing, at SIZE x SIZE pixels.
//
// Usage: kestrova-render-icon SIZE OUT.png

#include <QImage>
#include <QString>
#include <cstdio>

#include "graphs/HeadlessGui.h"
#include "ui/parts/SatellitePicture.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrova-render-icon SIZE OUT.png\n");
        return 64;
    }
    // The picture's name is drawn with a font.
    const auto app = kestrova::StartHeadlessGui(argc, argv);

    const int size = QString::fromLocal8Bit(argv[1]).toInt();
    if (size <= 0 ||
        !kestrova::ui::SatelliteIcon(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "kestrova-render-icon: cannot write %s\n", argv[2]);
        return 73;
    }
    return 0;
}
