#pragma once

// The state of one run of the desktop program that outlives single windows.

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "decoder/TlmStore.h"
#include "limits/Limits.h"
#include "ui/clubpush/ClubPusher.h"
#include "ui/state/ArchiveAccess.h"
#include "ui/state/ArchiveSettings.h"

class QPrinter;
class QWidget;

namespace kestrova::ui {

// Owns the run's telemetry store and printer and carries what the windows hand each
// other: the file pattern of the main window's file type box, the path of the last file
// window OK, and the bar graph window's channel title, which survives that window; the
// run's archive and the limits values are judged by.
class AppState : public QObject {
    Q_OBJECT

public:
    AppState();
    ~AppState() override;

    // The one telemetry store of the run.
    TelemetryStore store;

    // The current text of the main window's file type box; every file window lists by it.
    QString filePattern = QStringLiteral("*.*");

    // The title of the channel the bar graph window showed last, or empty.
    QString Title;

    // The path composed by the last file window OK that got past its first checks.
    const QString& TlmFile() const { return tlmFile_; }
    void setTlmFile(const QString& path);

    // The printer every window prints on; the print dialog's choices stay for the run.
    QPrinter& printer();

    // The archive every decoded file goes into, at the path the program was started with.
    ArchiveAccess& archive() { return *archive_; }
    void setArchivePath(const QString& path);

    // The archive the program was started with (--archive), which the settings do not
    // override; nothing when none was given.
    void setArchiveFromCommandLine(std::optional<std::string> named);
    // Uses settings from now on: the archive decodes go into and what the History window
    // reads (PlacesOf), the club the station's passes go to and the station's name.
    void applyArchiveSettings(const ArchiveSettings& settings);

    // Sends the station's passes to its club in the background: now (once the main window
    // shows), after every decode that went into the archive, and at once to a club the
    // settings name anew. A push that fails is told once, in a message shown when no other
    // window waits for an answer.
    void startClubPushes();
    ClubPusher& clubPusher() { return clubPusher_; }

    // The limits the analysis window marks values by; empty when there are none.
    const limits::LimitSet& limits() const { return limits_; }
    // Reads the limits file: fromCommandLine (--limits FILE), else KESTROVA_LIMITS, else
    // the config folder's, which may be missing. Returns the message for the user when the
    // file cannot be used; the run then goes on without limits.
    [[nodiscard]] QString loadLimits(const std::optional<std::string>& fromCommandLine);
    // Where the limits file was looked for, and where the Limits dialog saves it; empty
    // when there is no place for one (no home folder).
    const std::string& limitsPath() const { return limitsPath_; }
    // Takes the limits of the file just saved; the windows that show limits show these.
    void setLimits(limits::LimitSet limits);

signals:
    void tlmFileChanged(const QString& path);
    // The archive or the club that the windows read changed.
    void archiveChanged();
    void limitsChanged();

private:
    void connectArchive();
    // Tells the club's trouble when no window waits for an answer.
    void tellClubTrouble();

    QString tlmFile_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<ArchiveAccess> archive_;
    std::optional<std::string> archiveFromCommandLine_;
    limits::LimitSet limits_;
    std::string limitsPath_;
    ClubPusher clubPusher_;
    bool pushing_ = false;
    QString clubUntold_;
    QTimer clubNoticeLater_;
};

}  // namespace kestrova::ui
