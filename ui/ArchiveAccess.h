#pragma once

// The desktop program's use of the archive: every decoded file kept, and one message when
// the archive cannot be used, after which the program goes on without it.

#include <QString>
#include <memory>

#include "archive/Archive.h"
#include "decoder/TlmDcdB.h"

class QWidget;

namespace kestrova::ui {

// Owns the run's archive connection, opened on first use at path.
class ArchiveAccess {
public:
    explicit ArchiveAccess(QString path);
    ~ArchiveAccess();

    const QString& path() const { return path_; }

    // The open archive, or nullptr when it cannot be used. The first failure of the run is
    // shown above parent; later calls return nullptr without a word.
    [[nodiscard]] archive::Archive* get(QWidget* parent);

    // Keeps the decoded file at filePath (its groups in store, its raw text in result) as
    // a pass, timed by the file's modification time. A file without groups is not kept.
    void keepPass(QWidget* parent, const QString& filePath, const TelemetryStore& store,
                  const DecodeResult& result);

    // Shows outcome's message above parent, once a run, and gives up the archive.
    void fail(QWidget* parent, const archive::ArchiveOutcome& outcome);

private:
    QString path_;
    std::unique_ptr<archive::Archive> archive_;
    bool failed_ = false;
};

}  // namespace kestrova::ui
