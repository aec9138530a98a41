#include "cli/PictureSupport.h"

#include <QFile>
#include <QString>
#include <cstdio>

#include "graphs/BmpFile.h"
#include "cli/Commands.h"

namespace kestrova::cli {

namespace {

// The command reports its own failures; Qt's notes on the headless session (such as an
// unset XDG_RUNTIME_DIR) would only clutter standard error.
void keepSeriousQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

}  // namespace

std::unique_ptr<QGuiApplication> StartGuiIfNeeded() {
    if (QGuiApplication::instance() != nullptr) return nullptr;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(keepSeriousQtMessages);
    static int argc = 1;
    static char name[] = "kestrova-picture";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

int SavePicture(const QImage& image, const std::string& outPath, std::ostream& err) {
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
