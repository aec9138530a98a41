#pragma once

// The Qt session of a program that draws pictures without showing a window: text needs
// fonts, fonts need a QGuiApplication, and a build machine or a terminal has no display.

#include <QGuiApplication>
#include <memory>

namespace kestrova {

// Starts a QGuiApplication on the offscreen platform, which needs no display. Of Qt's
// messages only critical and fatal ones reach standard error: its notes on a headless
// session (an unset XDG_RUNTIME_DIR) would only clutter a command's output or a build
// log. argc and argv must outlive the application.
[[nodiscard]] std::unique_ptr<QGuiApplication> StartHeadlessGui(int& argc, char** argv);

}  // namespace kestrova
