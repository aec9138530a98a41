#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <memory>
#include <ostream>

#include "cli/Commands.h"
#include "cli/PictureCommands.h"
#include "graphs/BmpFile.h"
#include "graphs/Oresen.h"
#include "graphs/QImageSurface.h"

namespace kestrova::cli {

namespace {

std::string lineChannelNames() {
    std::string names;
    for (const OresenChannel& channel : OresenChannels) {
        if (!names.empty()) names += ", ";
        names += channel.menuItem;
    }
    return names;
}

// The command reports its own failures; Qt's notes on the headless session (such as an
// unset XDG_RUNTIME_DIR) would only clutter standard error.
void keepSeriousQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

// Fonts need a QGuiApplication; the command shows no window, so it runs offscreen and
// needs no display.
std::unique_ptr<QGuiApplication> startGuiIfNeeded() {
    if (QGuiApplication::instance() != nullptr) return nullptr;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(keepSeriousQtMessages);
    static int argc = 1;
    static char name[] = "kestrova-picture";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int RunLine(const Arguments& args, std::ostream& /*out*/, std::ostream& err) {
    if (args.size() != 3) {
        PrintError(err, "usage: kestrova-cli line FILE CHANNEL OUT");
        return kExitUsage;
    }
    const std::string& path = args[0];
    const OresenChannel* channel = FindOresenChannelByMenuItem(args[1]);
    if (channel == nullptr) {
        PrintError(err,
                   "unknown line graph channel \"" + args[1] + "\"; one of " + lineChannelNames());
        return kExitUsage;
    }
    TelemetryStore store;
    DecodeResult result;
    if (const int code = DecodeFileOrReport(path, store, result, err); code != kExitOk) {
        return code;
    }
    if (store.LastGroup < 1) {
        const char* held = store.groupCount() == 0 ? "no group" : "only one group";
        PrintError(err, "\"" + path + "\" holds " + held + "; a line graph needs two or more.");
        return kExitDataError;
    }

    const std::unique_ptr<QGuiApplication> app = startGuiIfNeeded();
    // As the line graph window shows the channel right after loading.
    QImageSurface surface(QSize(kOresenWidthPx, kOresenHeightPx), kOresenFontPt);
    DrawOresenAxes(surface, store);
    DrawOresenTrace(surface, store, *channel);

    const std::string& outPath = args[2];
    const QString outName = QFile::decodeName(outPath.c_str());
    const bool png = outName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    QString error;
    if (!(png ? SavePngFile : SaveBmpFile)(surface.image(), outName, error)) {
        PrintError(err, "cannot write \"" + outPath + "\": " + error.toStdString());
        return kExitCantCreate;
    }
    return kExitOk;
}

}  // namespace kestrova::cli
