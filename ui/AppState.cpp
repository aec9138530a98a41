#include "ui/AppState.h"

#include <QPrinter>

namespace kestrova::ui {

AppState::AppState() = default;

AppState::~AppState() = default;

void AppState::setTlmFile(const QString& path) {
    tlmFile_ = path;
    emit tlmFileChanged(path);
}

QPrinter& AppState::printer() {
    // Made on first use: finding the system's printers slows the program's start.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

}  // namespace kestrova::ui
