#pragma once

// The state of one run of the desktop program that outlives single windows.

#include <QObject>
#include <QString>
#include <memory>

#include "decoder/TlmStore.h"
#include "ui/state/ArchiveAccess.h"

class QPrinter;
class QWidget;

namespace kestrova::ui {

// Owns the run's telemetry store and printer and carries what the windows hand each
// other: the file pattern of the main window's file type box, the path of the last file
// window OK, and the bar graph window's channel title, which survives that window; and the
// run's archive.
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

signals:
    void tlmFileChanged(const QString& path);

private:
    QString tlmFile_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<ArchiveAccess> archive_;
};

}  // namespace kestrova::ui
