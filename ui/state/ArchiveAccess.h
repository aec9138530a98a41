#pragma once

// The desktop program's use of the archive: every decoded file kept, without ever stopping
// the windows, and one message while the archive cannot take passes.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "archive/Archive.h"
#include "decoder/TlmDcdB.h"
#include "ui/state/PassSpool.h"

class QWidget;

namespace kestrova::ui {

class ArchiveWriter;

// Owns the run's writer of the archive at path and its thread, started on first use. A
// decoded pass goes into the spool beside the archive first and from there into the
// archive; a pass that cannot go in now waits there and is tried again, in this run or the
// next. Trouble is told once, in a message shown when no other window waits for an answer,
// and again only after the archive has taken every waiting pass.
class ArchiveAccess : public QObject {
    Q_OBJECT

public:
    static constexpr int kRetryMs = 10000;
    // Short: a pass that finds the archive locked waits in the spool, not on the lock.
    static constexpr int kBusyTimeoutMs = 1000;

    explicit ArchiveAccess(QString path, int retryMs = kRetryMs);
    // Gives the writer a last try at the waiting passes, then stops it; what cannot go in
    // stays in the spool for the next run.
    ~ArchiveAccess() override;

    const QString& path() const { return path_; }

    // Opens the archive for the history window, with the short busy timeout. ReadOnly opens
    // one of an older kestrova too, brought up to date or, where it cannot be written, read
    // as an up-to-date copy (Archive::OpenForReading, which calls tell with what it did).
    // nullptr with outcome set when it cannot be used.
    [[nodiscard]] std::unique_ptr<archive::Archive> open(
        archive::Access access, archive::ArchiveOutcome& outcome,
        const std::function<void(const std::string& sentence)>& tell = nullptr) const;

    // The club the History window reads in place of the archive (an address as the
    // settings hold it, no password), and the station that logs in to it (empty: the
    // address's login or the system user's name). An empty club reads the archive itself.
    void setClub(QString club, QString station);
    [[nodiscard]] bool readsClub() const { return !club_.isEmpty(); }

    // Opens what the History window reads: the club when one is set, else the archive as
    // open does for reading (tell says what became of one of an older kestrova). nullptr
    // with outcome set when it cannot be read.
    [[nodiscard]] std::unique_ptr<archive::ArchiveReader> openReader(
        archive::ArchiveOutcome& outcome,
        const std::function<void(const std::string& sentence)>& tell = nullptr) const;

    // Keeps the decoded file at filePath (its groups in store, its raw text in result) as
    // a pass, timed by the file's modification time, and returns at once. A file without
    // groups is not kept. A pass that cannot be put into the spool goes into the archive
    // at once; when the archive cannot take it either, a message says it is not kept.
    void keepPass(QWidget* parent, const QString& filePath, const TelemetryStore& store,
                  const DecodeResult& result);

    // Tells trouble a window met reading the archive above parent, unless this run told the
    // same already, so that one trouble makes one message whoever meets it.
    void tellReadTrouble(QWidget* parent, const QString& trouble);

    // The passes waiting for the archive, oldest first.
    [[nodiscard]] std::vector<WaitingPass> waitingPasses() const;

    // Lets the writer try the passes an earlier run left waiting.
    void retryWaiting();

    // Waits until the writer has tried every waiting pass once, then tells its trouble as
    // the run would. For the end of a run and for tests; it waits on the lock of the
    // archive, so the windows never call it.
    void flush();

signals:
    // The number of waiting passes may have changed.
    void waitingChanged();
    // Decoded passes went into the archive.
    void passesKept();

private:
    void startWriter();
    void onTried(int waiting, const QString& trouble);
    void onSetAside(const QStringList& files);
    void onNotKept(const QString& shownName, const QString& spoolTrouble, const QString& trouble);
    // Shows the notices and the trouble not told yet, or waits until no other window waits
    // for an answer.
    void tellTrouble();
    void showTrouble(QWidget* parent, const QString& trouble);

    QString path_;
    QString club_;
    QString station_;
    PassSpool spool_;
    int retryMs_;
    QThread thread_;
    ArchiveWriter* writer_ = nullptr;
    QTimer noticeLater_;
    QString untold_;       // the writer's trouble, to be told
    QStringList notices_;  // passes not kept or set aside, each to be told
    bool told_ = false;    // the writer's trouble was told, until every pass is in
    QString toldTrouble_;  // the archive's trouble told this run, by anyone
};

}  // namespace kestrova::ui
