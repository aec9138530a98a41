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

// A file of the spool that holds no pass that can be read back, and why.
struct UnreadablePass {
    QString spoolName;
    QString reason;  // "its time is not a number"
};

// What the spool holds.
struct SpoolContents {
    std::vector<WaitingPass> waiting;  // oldest first
    std::vector<UnreadablePass> unreadable;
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

    // The folder beside the spool's passes where those that cannot be read back are kept.
    QString damagedFolder() const;

    // Writes pass into the spool, making the folder when missing; spoolName tells its file.
    // False with the system's reason when it cannot be written.
    [[nodiscard]] bool put(const archive::PassInput& pass, QString& spoolName, QString& reason);

    // Every file of the spool (a name ending in ".pass"): the passes read back, and the
    // files that hold none. A pass is read by the place of its parts, so a damaged first
    // line, which only marks the file, loses nothing; a time that is no number or a raw
    // text that does not decode into whole groups leaves the file unreadable.
    [[nodiscard]] SpoolContents load() const;

    // Moves an unreadable file into damagedFolder(), making it when missing, where it is
    // kept as it is. False with the system's reason when it cannot be moved; a file that
    // another program moved or took out already is gone all the same.
    [[nodiscard]] bool setAside(const UnreadablePass& file, QString& reason) const;

    // Takes the pass out of the spool; one that another program took out already is gone
    // all the same.
    void remove(const WaitingPass& waiting) const;

    // Removes the spool's folder when it holds nothing, so that none stays beside the
    // archive after a run that left nothing waiting.
    void removeFolderIfEmpty() const;

private:
    QString folder_;
};

}  // namespace kestrova::ui
