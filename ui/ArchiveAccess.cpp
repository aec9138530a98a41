/*
 * Opens the archive on the first call to get and keeps it for the run. keepPass turns a decoded
 * file into one pass and hands it to the archive. Any failure goes through fail, which drops the
 * archive and shows one message per run; after that, get returns nullptr.
 */
#include "ui/ArchiveAccess.h"

#include <QDateTime>
#include <QFileInfo>

#include "ui/WindowUtil.h"

namespace kestrova::ui {

ArchiveAccess::ArchiveAccess(QString path) : path_(std::move(path)) {}

ArchiveAccess::~ArchiveAccess() = default;

archive::Archive* ArchiveAccess::get(QWidget* parent) {
    // failed_ stays set once fail runs, and fail resets archive_, so after a failure this returns
    // nullptr without trying again.
    if (archive_ || failed_) return archive_.get();
    if (path_.isEmpty()) {
        fail(parent, {archive::ArchiveStatus::Failed,
                      "There is no place for the archive: set HOME or KESTROVA_ARCHIVE."});
        return nullptr;
    }
    archive::ArchiveOutcome outcome;
    // Open fills outcome when it returns no archive; the path is converted with the file system's
    // encoding.
    archive_ = archive::Archive::Open(QFile::encodeName(path_).toStdString(), outcome);
    if (!archive_) fail(parent, outcome);
    return archive_.get();
}

void ArchiveAccess::keepPass(QWidget* parent, const QString& filePath, const TelemetryStore& store,
                             const DecodeResult& result) {
    // Failed decodes and stores without groups are skipped before the archive is opened.
    if (!result.outcome.ok() || store.groupCount() == 0) return;
    archive::Archive* archive = get(parent);
    if (archive == nullptr) return;
    const QFileInfo info(filePath);
    archive::PassInput pass;
    pass.time = info.lastModified().toSecsSinceEpoch();
    pass.fileName = QFile::encodeName(info.fileName()).toStdString();
    pass.rawText = result.rawText;
    for (int g = 0; g < store.groupCount(); ++g) {
        pass.groups.push_back(archive::RecordOfGroup(store, g));
    }
    std::vector<archive::AddedPass> added;
    if (const archive::ArchiveOutcome outcome = archive->addPasses({pass}, added); !outcome.ok()) {
        fail(parent, outcome);
    }
}

void ArchiveAccess::fail(QWidget* parent, const archive::ArchiveOutcome& outcome) {
    // Reset on every failure, even after the first, so a failed add also gives up the archive;
    // only the first failure shows the message.
    archive_.reset();
    if (failed_) return;
    failed_ = true;
    ShowMessage(parent, QString::fromStdString(outcome.message) +
                            QStringLiteral("\nkestrova goes on without the archive for now."));
}

}  // namespace kestrova::ui
