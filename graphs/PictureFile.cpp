/*
 * Encodes the image into a memory buffer first and writes the file only once encoding succeeds, so
 * a failed encoding never touches the file. The two public savers differ only in the format name
 * passed to Qt.
 */
#include "graphs/PictureFile.h"

#include <QBuffer>
#include <QFile>

#include "fileio/FileWriter.h"

namespace kestrova {

namespace {

bool savePicture(const QImage& image, const QString& path, const char* format, QString& error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) {
        error = QStringLiteral("the picture could not be encoded");
        return false;
    }
    // encodeName gives the path's bytes in the file system's local encoding, for the std::string
    // path.
    const WriteResult written = WriteFileAtomically(
        QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), bytes.size()));
    if (!written.ok) {
        error = QString::fromStdString(written.reason);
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
