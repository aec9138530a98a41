/*
 * Holds what outlives windows: the archive access, the club pusher, the limits and the lazily made
 * printer. Each archive access's kept passes are routed to the pusher. applyArchiveSettings
 * replaces the archive only when its path changes and retargets the pusher only when its target
 * changes. Trouble reported by the pusher waits in clubUntold_ and is shown once no modal window
 * is up, checked again every half second by a single-shot timer.
 */
#include "ui/state/AppState.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <utility>

#include "archive/ArchivePath.h"
#include "limits/LimitsFile.h"
#include "ui/base/Messages.h"

namespace kestrova::ui {

namespace {
constexpr int kClubNoticeCheckMs = 500;
// This sentence follows the pusher's trouble in the same message, starting on a new line.
const QString kPassesStay = QStringLiteral(
    "\nThe decoded passes stay in the station's own archive and go to the club once it can "
    "take them: kestrova tries again from time to time.");
}  // namespace

AppState::AppState()
    : archive_(std::make_unique<ArchiveAccess>(
          QFile::decodeName(archive::ArchivePath(std::nullopt).c_str()))) {
    // The connection belongs to the archive object, so each new ArchiveAccess needs it made again,
    // as setArchivePath does.
    connectArchive();
    clubNoticeLater_.setSingleShot(true);
    clubNoticeLater_.setInterval(kClubNoticeCheckMs);
    connect(&clubNoticeLater_, &QTimer::timeout, this, &AppState::tellClubTrouble);
    connect(&clubPusher_, &ClubPusher::trouble, this, [this](const QString& trouble) {
        // A newer trouble replaces one not yet shown.
        clubUntold_ = trouble;
        // Shown from the event loop, not from within the pusher's report.
        QMetaObject::invokeMethod(this, &AppState::tellClubTrouble, Qt::QueuedConnection);
    });
}

void AppState::setArchivePath(const QString& path) {
    archive_ = std::make_unique<ArchiveAccess>(path);
    connectArchive();
}

void AppState::connectArchive() {
    connect(archive_.get(), &ArchiveAccess::passesKept, &clubPusher_, &ClubPusher::pushSoon);
}

void AppState::startClubPushes() {
    pushing_ = true;
    clubPusher_.pushSoon();
}

void AppState::tellClubTrouble() {
    if (clubUntold_.isEmpty()) return;
    // As the archive's trouble: never between the user and the window they work in.
    if (QApplication::activeModalWidget() != nullptr) {
        // Each start restarts the single-shot timer, so the check repeats every 500 ms until no
        // modal window is active.
        clubNoticeLater_.start();
        return;
    }
    // clubUntold_ is emptied as it is shown, so the same trouble is not shown twice.
    ShowMessage(QApplication::activeWindow(), std::exchange(clubUntold_, QString()) + kPassesStay);
}

void AppState::setArchiveFromCommandLine(std::optional<std::string> named) {
    archiveFromCommandLine_ = std::move(named);
}

void AppState::applyArchiveSettings(const ArchiveSettings& settings) {
    const ArchivePlaces places = PlacesOf(archiveFromCommandLine_, settings.archiveLocation);
    // Only a different path makes a new ArchiveAccess; an unchanged path keeps the current one
    // with its writer and its record of what was told.
    if (places.localPath != archive_->path()) setArchivePath(places.localPath);
    archive_->setClub(places.club, settings.stationName.trimmed());
    const PushTarget target{places.localPath, settings.clubAddress.trimmed(),
                            settings.stationName.trimmed()};
    // Only a changed target drops the old target's untold trouble and pushes again. It pushes only
    // once startClubPushes has run, so settings applied before the main window shows push nothing.
    if (target != clubPusher_.target()) {
        clubPusher_.setTarget(target);
        clubUntold_.clear();
        if (pushing_) clubPusher_.pushSoon();
    }
    emit archiveChanged();
}

AppState::~AppState() = default;

QString AppState::loadLimits(const std::optional<std::string>& fromCommandLine) {
    limits::FoundLimits found = limits::LoadFoundLimits(fromCommandLine);
    limitsPath_ = found.place.path;
    // On failure the limits are emptied, but limitsPath_ is still set, so the Limits dialog can
    // save a file there.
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

#include "moc_AppState.cpp"
