#pragma once

// The desktop program's settings of where passes are kept and read: the archive the
// History window reads (the station's own file, or a club), the club the station pushes
// to, and the station's name. Kept in the program's settings file, never with a password:
// an address holding one is refused as the command line refuses it.

#include <QString>
#include <optional>
#include <string>

namespace kestrova::ui {

struct ArchiveSettings {
    // archive/location: empty for the default archive file, else a file or a club's address.
    QString archiveLocation;
    QString clubAddress;  // club/address: the club to push to; empty for none
    QString stationName;  // station/name: the station's call sign, its login at a club
};

[[nodiscard]] ArchiveSettings RememberedArchiveSettings();
void RememberArchiveSettings(const ArchiveSettings& settings);

// What is wrong with settings, as a message for the user (never repeating a password), or
// empty when they can be kept.
[[nodiscard]] QString ArchiveSettingsTrouble(const ArchiveSettings& settings);

// Where a run keeps and reads passes.
struct ArchivePlaces {
    // The station's own archive, where every decode goes; empty when there is no place.
    QString localPath;
    // The club the History window reads, as given; empty to read the local archive.
    QString club;
};

// The archive a run uses: fromCommandLine (--archive) when given, else KESTROVA_ARCHIVE,
// else location (the setting), else the default file. A club there is what the History
// window reads, while decodes still go into the default file.
[[nodiscard]] ArchivePlaces PlacesOf(const std::optional<std::string>& fromCommandLine,
                                     const QString& location);

}  // namespace kestrova::ui
