#pragma once

// The passes waiting to go into the archive, kept on disk beside it so that none is lost
// when the archive cannot take them now (another program holds its lock, the disk is full)
// or the program ends first.

#include <QString>
#include <vector>

#include "archive/Archive.h"

namespace kestrova::ui {

// A pass in the spool: its file there and the pass as the archive takes it.
struct WaitingPass {
    QString spoolName;
    archive::PassInput pass;
};

// One file per waiting pass in a folder beside the archive ("archive.sqlite.waiting"),
// each written whole or not at all. A waiting file holds the pass's time, file name and raw
// text; its groups are decoded again when it is read. Several programs may share a spool:
// a pass that two of them put into the archive is there once, as the archive keeps every
// pass once.
class PassSpool {
public:
    explicit PassSpool(const QString& archivePath);

    const QString& folder() const { return folder_; }

    // Writes pass into the spool, making the folder when missing; spoolName tells its file.
    // False with the system's reason when it cannot be written.
    [[nodiscard]] bool put(const archive::PassInput& pass, QString& spoolName, QString& reason);

    // Every waiting pass, oldest first. Files that are not waiting passes, or whose raw text
    // no longer decodes, are passed over and left alone.
    [[nodiscard]] std::vector<WaitingPass> load() const;

    // Takes the pass out of the spool; one that another program took out already is gone
    // all the same.
    void remove(const WaitingPass& waiting) const;

private:
    QString folder_;
};

}  // namespace kestrova::ui
