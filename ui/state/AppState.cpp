#include "ui/state/AppState.h"

#include <QFile>
#include <QPrinter>

#include "archive/ArchivePath.h"
#include "limits/LimitsFile.h"

namespace kestrova::ui {

AppState::AppState()
    : archive_(std::make_unique<ArchiveAccess>(
          QFile::decodeName(archive::ArchivePath(std::nullopt).c_str()))) {}

void AppState::setArchivePath(const QString& path) {
    archive_ = std::make_unique<ArchiveAccess>(path);
}

void AppState::setArchiveFromCommandLine(std::optional<std::string> named) {
    archiveFromCommandLine_ = std::move(named);
}

void AppState::applyArchiveSettings(const ArchiveSettings& settings) {
    const ArchivePlaces places = PlacesOf(archiveFromCommandLine_, settings.archiveLocation);
    if (places.localPath != archive_->path()) setArchivePath(places.localPath);
    archive_->setClub(places.club, settings.stationName.trimmed());
    emit archiveChanged();
}

AppState::~AppState() = default;

QString AppState::loadLimits(const std::optional<std::string>& fromCommandLine) {
    limits::FoundLimits found = limits::LoadFoundLimits(fromCommandLine);
    limitsPath_ = found.place.path;
    if (!found.result.ok()) {
        limits_ = {};
        return QStringLiteral(
                   "The limits file cannot be used; no value is marked as out of "
                   "limits.\n\n") +
               QString::fromStdString(found.result.message);
    }
    limits_ = std::move(found.result.limits);
    return {};
}

void AppState::setLimits(limits::LimitSet limits) {
    limits_ = std::move(limits);
    emit limitsChanged();
}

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
