#pragma once

// What the picture commands share: a headless Qt session for fonts, and saving by
// extension.

#include <QGuiApplication>
#include <QImage>
#include <memory>
#include <ostream>
#include <string>

namespace kestrova::cli {

// The headless Qt session the picture commands draw text in (StartHeadlessGui). Returns
// nullptr when an application is running already.
[[nodiscard]] std::unique_ptr<QGuiApplication> StartGuiIfNeeded();

// Saves image as OUT: PNG when it ends in ".png" (any case), else BMP. Returns kExitOk,
// or kExitCantCreate after printing why.
[[nodiscard]] int SavePicture(const QImage& image, const std::string& outPath, std::ostream& err);

}  // namespace kestrova::cli
