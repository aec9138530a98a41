/*
 * Writes a picture through QSaveFile, which replaces the target only on commit. The BMP and PNG
 * savers share this routine and differ only in the format name given to QImage::save.
 */
#include "BmpFile.h"

#include <QSaveFile>

namespace kestrova {

namespace {

bool savePicture(const QImage& image, const QString& path, const char* format, QString& error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    // An encoder failure without a device error leaves errorString empty of meaning, so a fixed
    // reason is given; cancelWriting drops the partial file.
    if (!image.save(&file, format)) {
        error = file.error() != QFileDevice::NoError
                    ? file.errorString()
                    : QStringLiteral("the picture could not be encoded");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

bool SaveBmpFile(const QImage& image, const QString& path, QString& error) {
    return savePicture(image, path, "BMP", error);
}

bool SavePngFile(const QImage& image, const QString& path, QString& error) {
    return savePicture(image, path, "PNG", error);
}

}  // namespace kestrova
