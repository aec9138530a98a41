/*
 * Moves spooled passes into the archive through one connection, which openArchive opens lazily and
 * which is dropped after any failure so that the next try opens it afresh. drain loads the spool,
 * sets aside files it cannot read and adds the waiting passes one at a time. On a failure it
 * starts the single-shot retry timer, whose timeout calls drain again. keepNow uses the same
 * connection for a pass that never reached the spool. finish runs a last drain, stops retrying and
 * closes the connection, keeping the outcome in closing_.
 */
#include "ui/state/ArchiveWriter.h"

#include <QFile>
#include <QTimer>

namespace kestrova::ui {

ArchiveWriter::ArchiveWriter(const QString& archivePath, int retryMs, int busyTimeoutMs)
    : archivePath_(archivePath),
      spool_(archivePath),
      busyTimeoutMs_(busyTimeoutMs),
      retry_(new QTimer(this)) {
    // Single-shot, so the timer only runs again when a failed drain restarts it, and a successful
    // drain ends the retries.
    retry_->setSingleShot(true);
    retry_->setInterval(retryMs);
    connect(retry_, &QTimer::timeout, this, &ArchiveWriter::drain);
}

ArchiveWriter::~ArchiveWriter() = default;

archive::ArchiveOutcome ArchiveWriter::openArchive() {
    archive::ArchiveOutcome outcome;
    if (archive_) return outcome;
    archive::OpenOptions options;
    options.busyTimeoutMs = busyTimeoutMs_;
    archive_ =
        archive::Archive::Open(QFile::encodeName(archivePath_).toStdString(), outcome, options);
    return outcome;
}

void ArchiveWriter::drain() {
    // Stopping here keeps a drain called directly, or from finish, from being followed by a
    // pending timer-driven one.
    retry_->stop();
    const SpoolContents contents = spool_.load();
    setAsideUnreadable(contents.unreadable);
    const std::vector<WaitingPass>& waiting = contents.waiting;
    std::size_t next = 0;
    archive::ArchiveOutcome outcome;
    // The archive is opened only when something waits, so an empty spool never touches it.
    if (!waiting.empty()) outcome = openArchive();
    while (outcome.ok() && next < waiting.size()) {
        std::vector<archive::AddedPass> added;
        // One pass per call, so a failure leaves exactly the passes from next onward in the spool.
        outcome = archive_->addPasses({waiting[next].pass}, added);
        if (!outcome.ok()) break;
        // Removed only after its add succeeded; removing first would lose the pass whenever the
        // add then failed.
        spool_.remove(waiting[next]);
        ++next;
    }
    if (next > 0) emit kept();
    if (outcome.ok()) {
        emit tried(0, {});
        return;
    }
    // Dropping the connection makes the retry open a new one, rather than reuse one that just
    // failed.
    archive_.reset();
    retry_->start();
    // With 5 waiting, 2 added and the third failing, this reports 3 still waiting, together with
    // the archive's message.
    emit tried(static_cast<int>(waiting.size() - next), QString::fromStdString(outcome.message));
}

void ArchiveWriter::setAsideUnreadable(const std::vector<UnreadablePass>& unreadable) {
    QStringList told;
    for (const UnreadablePass& file : unreadable) {
        QString why;
        // A moved file leaves the spool and is not loaded again, while an unmoved one comes back
        // on every load, hence reported_.
        if (spool_.setAside(file, why)) {
            told << QStringLiteral("%1: %2; it is kept in %3.")
                        .arg(file.spoolName, file.reason, spool_.damagedFolder());
        } else if (!reported_.contains(file.spoolName)) {
            reported_.insert(file.spoolName);
            told << QStringLiteral("%1: %2; it stays in %3, as it could not be moved to %4: %5.")
                        .arg(file.spoolName, file.reason, spool_.folder(), spool_.damagedFolder(),
                             why);
        }
    }
    if (!told.isEmpty()) emit setAside(told);
}

void ArchiveWriter::keepNow(const archive::PassInput& pass, const QString& shownName,
                            const QString& spoolTrouble) {
    archive::ArchiveOutcome outcome = openArchive();
    if (outcome.ok()) {
        std::vector<archive::AddedPass> added;
        outcome = archive_->addPasses({pass}, added);
    }
    if (outcome.ok()) {
        emit kept();
        return;
    }
    // No retry is started here: the pass is not in the spool, so notKept is its only trace.
    archive_.reset();
    emit notKept(shownName, spoolTrouble, QString::fromStdString(outcome.message));
}

void ArchiveWriter::finish() {
    drain();
    retry_->stop();
    // closing_ is only set when a connection is open at this point.
    if (archive_) closing_ = archive_->close();
    archive_.reset();
    // Done after closing; the rmdir call refuses a folder that is not empty.
    spool_.removeFolderIfEmpty();
}

}  // namespace kestrova::ui

#include "moc_ArchiveWriter.cpp"
