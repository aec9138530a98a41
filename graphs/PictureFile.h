#pragma once

// Saving a picture as a Windows bitmap or a PNG file.

#include <QImage>
#include <QString>

namespace kestrova {

// Writes image as a BMP file named exactly path (no extension is added), as
// WriteFileAtomically does: an existing file is replaced only by the complete new one, a
// FIFO or device is written into. Returns false and sets error to the system's reason
// when the file cannot be written.
[[nodiscard]] bool SaveBmpFile(const QImage& image, const QString& path, QString& error);

// The same as SaveBmpFile, writing a PNG file.
[[nodiscard]] bool SavePngFile(const QImage& image, const QString& path, QString& error);

}  // namespace kestrova
