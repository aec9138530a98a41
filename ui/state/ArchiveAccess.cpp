/*
 * Keeps decoded passes through a spool and a writer object running on its own thread, and turns
 * the writer's reports into messages. keepPass puts a pass in the spool and asks the writer to
 * drain it. The writer answers through queued signals that fill untold_ and notices_. tellTrouble
 * shows these only when no modal window is active, checking again every half second. told_ and
 * toldTrouble_ keep one trouble to one message, shared with trouble met while reading through
 * tellReadTrouble. The destructor lets the writer finish, stops the thread, and writes a failed
 * closing to standard error.
 */
#include "ui/state/ArchiveAccess.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <iostream>
#include <utility>

#include "archive/ArchivePath.h"
#include "club/ClubArchive.h"
#include "cmdline/ProgramMessage.h"
#include "ui/base/Messages.h"
#include "ui/state/ArchiveWriter.h"

namespace kestrova::ui {

namespace {
const QString kNoPlace =
    QStringLiteral("There is no place for the archive: set HOME or KESTROVA_ARCHIVE.");
constexpr int kNoticeCheckMs = 500;
const QString kPassesWait = QStringLiteral(
    "\nThe decoded passes wait beside the archive and go into it as soon as it can take them.");
}  // namespace

ArchiveAccess::ArchiveAccess(QString path, int retryMs)
    : path_(std::move(path)), spool_(path_), retryMs_(retryMs) {
    noticeLater_.setSingleShot(true);
    noticeLater_.setInterval(kNoticeCheckMs);
    connect(&noticeLater_, &QTimer::timeout, this, &ArchiveAccess::tellTrouble);
}

ArchiveAccess::~ArchiveAccess() {
    // When no pass was ever kept, retried or flushed, there is no writer to stop.
    if (writer_ == nullptr) return;
    // Disconnecting first keeps the last drain's reports from reaching this object while it is
    // destroyed.
    disconnect(writer_, nullptr, this, nullptr);
    // The blocking call returns only once finish has run on the writer's thread, so it must come
    // before quit, while that thread's event loop still runs.
    QMetaObject::invokeMethod(writer_, &ArchiveWriter::finish, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    // The windows are gone by now; the reason goes where a program's last words go.
    if (!writer_->closing().ok())
        std::cerr << cmdline::ProgramMessage("kestrova", writer_->closing().message);
    // The writer is deleted only after wait, once its thread has stopped.
    delete writer_;
}

void ArchiveAccess::startWriter() {
    // Each ArchiveAccess has at most one writer.
    if (writer_ != nullptr) return;
    writer_ = new ArchiveWriter(path_, retryMs_, kBusyTimeoutMs);
    // After the move the writer's slots run on thread_, so the connections below, made across
    // threads, are queued.
    writer_->moveToThread(&thread_);
    connect(writer_, &ArchiveWriter::tried, this, &ArchiveAccess::onTried);
    connect(writer_, &ArchiveWriter::kept, this, &ArchiveAccess::passesKept);
    connect(writer_, &ArchiveWriter::setAside, this, &ArchiveAccess::onSetAside);
    connect(writer_, &ArchiveWriter::notKept, this, &ArchiveAccess::onNotKept);
    thread_.start();
}

std::unique_ptr<archive::Archive> ArchiveAccess::open(
    archive::Access access, archive::ArchiveOutcome& outcome,
    const std::function<void(const std::string& sentence)>& tell) const {
    // An empty path means no place was found, and the outcome carries kNoPlace's sentence.
    if (path_.isEmpty()) {
        outcome = {archive::ArchiveStatus::Failed, kNoPlace.toStdString()};
        return nullptr;
    }
    const std::string path = QFile::encodeName(path_).toStdString();
    const archive::OpenOptions options{access, kBusyTimeoutMs};
    // Only opening read-only passes tell on; opening for writing uses Archive::Open.
    if (access == archive::Access::ReadOnly) {
        return archive::Archive::OpenForReading(path, outcome, options, tell);
    }
    return archive::Archive::Open(path, outcome, options);
}

void ArchiveAccess::setClub(QString club, QString station) {
    club_ = std::move(club);
    station_ = std::move(station);
}

std::unique_ptr<archive::ArchiveReader> ArchiveAccess::openReader(
    archive::ArchiveOutcome& outcome,
    const std::function<void(const std::string& sentence)>& tell) const {
    if (club_.isEmpty()) {
        return open(archive::Access::ReadOnly, outcome, tell);
    }
    std::string error;
    // The address is checked before any connection; a bad one fails with the check's error.
    const std::optional<club::ClubAddress> address =
        club::CheckClubAddress(club_.toStdString(), error);
    if (!address) {
        outcome = {archive::ArchiveStatus::Failed, error};
        return nullptr;
    }
    club::ClubOutcome connected;
    auto opened = club::Club::Connect(*address, station_.toStdString(), connected);
    if (opened == nullptr) {
        outcome = {archive::ArchiveStatus::Failed, connected.message};
        return nullptr;
    }
    return std::make_unique<club::ClubArchive>(std::move(opened), archive::ValuesCachePath());
}

void ArchiveAccess::keepPass(QWidget* parent, const QString& filePath, const TelemetryStore& store,
                             const DecodeResult& result) {
    // A failed decode, or a file without groups, keeps nothing and shows nothing.
    if (!result.outcome.ok() || store.groupCount() == 0) return;
    if (path_.isEmpty()) {
        // showTrouble shows this at most once until told_ is cleared, which only onTried does when
        // no pass is waiting.
        showTrouble(parent, kNoPlace);
        return;
    }
    const QFileInfo info(filePath);
    archive::PassInput pass;
    pass.time = info.lastModified().toSecsSinceEpoch();
    pass.fileName = QFile::encodeName(info.fileName()).toStdString();
    pass.filePath = QFile::encodeName(info.absoluteFilePath()).toStdString();
    pass.rawText = result.rawText;
    for (int g = 0; g < store.groupCount(); ++g) {
        pass.groups.push_back(archive::RecordOfGroup(store, g));
    }
    QString spoolName;
    QString reason;
    // The writer is started before either branch, since both post to it.
    startWriter();
    // When the spool cannot take the pass, the pass goes straight to the writer with the spool's
    // reason. The lambda holds copies because it runs later on the writer's thread.
    if (!spool_.put(pass, spoolName, reason)) {
        QMetaObject::invokeMethod(
            writer_,
            [writer = writer_, pass, name = info.fileName(), reason] {
                writer->keepNow(pass, name, reason);
            },
            Qt::QueuedConnection);
        return;
    }
    // The queued drain lets keepPass return at once; waitingChanged fires because the spool holds
    // one more pass.
    QMetaObject::invokeMethod(writer_, &ArchiveWriter::drain, Qt::QueuedConnection);
    emit waitingChanged();
}

void ArchiveAccess::tellReadTrouble(QWidget* parent, const QString& trouble) {
    // The same trouble met twice in a row by readers gives one message.
    if (trouble == toldTrouble_) return;
    toldTrouble_ = trouble;
    // The writer's same trouble, not told yet, is told now with it.
    if (trouble == untold_) {
        untold_.clear();
        told_ = true;
        ShowMessage(parent, trouble + kPassesWait);
        return;
    }
    ShowMessage(parent, trouble);
}

std::vector<WaitingPass> ArchiveAccess::waitingPasses() const {
    // Without an archive place there is no spool to read.
    if (path_.isEmpty()) return {};
    return spool_.load().waiting;
}

void ArchiveAccess::retryWaiting() {
    if (path_.isEmpty()) return;
    startWriter();
    QMetaObject::invokeMethod(writer_, &ArchiveWriter::drain, Qt::QueuedConnection);
}

void ArchiveAccess::flush() {
    if (path_.isEmpty()) return;
    startWriter();
    // The call returns only after the drain has finished on the writer's thread.
    QMetaObject::invokeMethod(writer_, &ArchiveWriter::drain, Qt::BlockingQueuedConnection);
    // The writer's reports wait in the queue; take them now, and tell what waited for a
    // window to close.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    tellTrouble();
}

// waiting is the number of passes still in the spool after the try.
void ArchiveAccess::onTried(int waiting, const QString& trouble) {
    emit waitingChanged();
    if (trouble.isEmpty()) {
        // Every pass is in: the next trouble is news again.
        if (waiting == 0) {
            told_ = false;
            toldTrouble_.clear();
        }
        untold_.clear();
        return;
    }
    // Once trouble is told, later trouble stays silent until every pass is in.
    if (told_) return;
    untold_ = trouble;
    tellTrouble();
}

void ArchiveAccess::onSetAside(const QStringList& files) {
    // Each report makes one notice: three files give "3 waiting passes could not be read back..."
    // followed by their names, one per line.
    notices_ << (files.size() == 1
                     ? QStringLiteral("A waiting pass could not be read back and is not in the "
                                      "archive:\n")
                     : QStringLiteral("%1 waiting passes could not be read back and are not in "
                                      "the archive:\n")
                           .arg(files.size())) +
                    files.join(QLatin1Char('\n'));
    tellTrouble();
}

void ArchiveAccess::onNotKept(const QString& shownName, const QString& spoolTrouble,
                              const QString& trouble) {
    // Noting this trouble as told means a reader meeting it later shows no second message.
    toldTrouble_ = trouble;
    notices_ << QStringLiteral(
                    "%1 could not be kept for the archive: %2.\n"
                    "The archive could not take it either: %3\n"
                    "It is not in the archive.")
                    .arg(shownName, spoolTrouble, trouble);
    tellTrouble();
}

void ArchiveAccess::tellTrouble() {
    if (untold_.isEmpty() && notices_.isEmpty()) return;
    // A message over the analysis window or a question would come between the user and
    // what they are doing: it waits until they are back at the main window.
    if (QApplication::activeModalWidget() != nullptr) {
        // The single-shot timer checks again in 500 ms, repeating until no modal window is active.
        noticeLater_.start();
        return;
    }
    while (!notices_.isEmpty()) ShowMessage(QApplication::activeWindow(), notices_.takeFirst());
    if (untold_.isEmpty()) return;
    const QString trouble = std::exchange(untold_, QString());
    told_ = true;
    // A window told the same trouble already.
    if (trouble == toldTrouble_) return;
    toldTrouble_ = trouble;
    ShowMessage(QApplication::activeWindow(), trouble + kPassesWait);
}

void ArchiveAccess::showTrouble(QWidget* parent, const QString& trouble) {
    // This shares told_ with the writer's trouble, so after it onTried stays silent until every
    // pass is in.
    if (told_) return;
    told_ = true;
    ShowMessage(parent, trouble);
}

}  // namespace kestrova::ui

#include "moc_ArchiveAccess.cpp"
