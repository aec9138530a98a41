#pragma once

// Saving a line graph picture as a Windows bitmap or a PNG file.

#include <QImage>
#include <QString>

namespace kestrova {

// Writes image as a BMP file named exactly path (no extension is added), replacing an
// existing file only once the new one is complete: a failed write leaves it intact.
// Returns false and sets error to a readable reason when the file cannot be written.
[[nodiscard]] bool SaveBmpFile(const QImage& image, const QString& path, QString& error);

// The same as SaveBmpFile, writing a PNG file.
[[nodiscard]] bool SavePngFile(const QImage& image, const QString& path, QString& error);

}  // namespace kestrova
