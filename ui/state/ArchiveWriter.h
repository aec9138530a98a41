#pragma once

// Putting the waiting passes into the archive away from the windows.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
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

    // Tries every waiting pass once and reports through tried(). A file of the spool that
    // holds no pass that can be read back is set aside and reported through setAside(), once.
    void drain();

    // Puts a pass that could not wait in the spool into the archive at once; reports through
    // notKept() when the archive cannot take it now.
    void keepNow(const archive::PassInput& pass, const QString& shownName,
                 const QString& spoolTrouble);

    // A last drain at the end of the run; then no more tries and the connection closed,
    // its passes moved into the archive file itself, and the spool's folder removed when
    // nothing is left in it.
    void finish();

    // How that closing went: a failure (a full disk) leaves the passes in the archive's
    // log beside it, safe, until the next program opens the archive.
    const archive::ArchiveOutcome& closing() const { return closing_; }

signals:
    // After each drain: how many passes still wait, and the archive's reason why the first
    // of them could not go in (empty when none waits).
    void tried(int waiting, const QString& trouble);

    // Passes went into the archive.
    void kept();

    // Files of the spool that hold no pass, each with why and what became of it: kept in
    // the spool's damaged folder or, when it could not be moved there, left where it is.
    void setAside(const QStringList& files);

    // The pass keepNow() was given is not in the archive: it could not wait in the spool
    // (spoolTrouble), and the archive could not take it (trouble).
    void notKept(const QString& shownName, const QString& spoolTrouble, const QString& trouble);

private:
    // Opens the archive unless open; the archive's reason on failure.
    [[nodiscard]] archive::ArchiveOutcome openArchive();
    // Sets the unreadable files aside and reports those not reported before.
    void setAsideUnreadable(const std::vector<UnreadablePass>& unreadable);

    QString archivePath_;
    PassSpool spool_;
    int busyTimeoutMs_;
    QTimer* retry_;
    std::unique_ptr<archive::Archive> archive_;
    archive::ArchiveOutcome closing_;
    QSet<QString> reported_;  // unreadable files told about that could not be moved
};

}  // namespace kestrova::ui
