/*
 * Starts the headless Qt session the picture commands draw text in, and saves a drawn image as PNG
 * or BMP according to the output name.
 */
#include "cli/PictureSupport.h"

#include <QFile>
#include <QString>

#include "cli/Commands.h"
#include "graphs/HeadlessGui.h"
#include "graphs/PictureFile.h"

namespace kestrova::cli {

std::unique_ptr<QGuiApplication> StartGuiIfNeeded() {
    if (QGuiApplication::instance() != nullptr) return nullptr;
    // Static, as the argc and argv given to a QGuiApplication must stay valid for as long as it
    // exists.
    static int argc = 1;
    static char name[] = "kestrova-picture";
    static char* argv[] = {name, nullptr};
    return StartHeadlessGui(argc, argv);
}

int SavePicture(const QImage& image, const std::string& outPath, std::ostream& err) {
    // decodeName turns the path's bytes into a QString with the local file name encoding, so the
    // extension test works on characters.
    const QString outName = QFile::decodeName(outPath.c_str());
    const bool png = outName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    QString error;
    if (!(png ? SavePngFile : SaveBmpFile)(image, outName, error)) {
        PrintError(err, "cannot write \"" + outPath + "\": " + error.toStdString());
        return kExitCantCreate;
    }
    return kExitOk;
}

}  // namespace kestrova::cli
