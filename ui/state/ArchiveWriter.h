#pragma once

// Putting the waiting passes into the archive away from the windows.

#include <QObject>
#include <QString>
#include <memory>

#include "archive/Archive.h"
#include "ui/state/PassSpool.h"

class QTimer;

namespace kestrova::ui {

// Puts the passes of the spool into the archive, oldest first, through a connection of its
// own. It lives on a thread of its own, so that a lock another program holds on the archive,
// or a slow disk, never stops the windows. A pass that cannot go in now stays in the spool
// and is tried again after retryMs; the connection is given up after a failure and opened
// again for the next try.
class ArchiveWriter : public QObject {
    Q_OBJECT

public:
    ArchiveWriter(const QString& archivePath, int retryMs, int busyTimeoutMs);
    ~ArchiveWriter() override;

    // Tries every waiting pass once and reports through tried().
    void drain();

    // A last drain at the end of the run; then no more tries and the connection closed,
    // its passes moved into the archive file itself.
    void finish();

    // How that closing went: a failure (a full disk) leaves the passes in the archive's
    // log beside it, safe, until the next program opens the archive.
    const archive::ArchiveOutcome& closing() const { return closing_; }

signals:
    // After each drain: how many passes still wait, and the archive's reason why the first
    // of them could not go in (empty when none waits).
    void tried(int waiting, const QString& trouble);

private:
    // Opens the archive unless open; the archive's reason on failure.
    [[nodiscard]] archive::ArchiveOutcome openArchive();

    QString archivePath_;
    PassSpool spool_;
    int busyTimeoutMs_;
    QTimer* retry_;
    std::unique_ptr<archive::Archive> archive_;
    archive::ArchiveOutcome closing_;
};

}  // namespace kestrova::ui
