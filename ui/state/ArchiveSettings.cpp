/*
 * Reads, writes and checks the archive settings kept in the program's settings file, and picks the
 * places a run uses. RememberedArchiveSettings and ArchiveSettingsTrouble both test club addresses
 * through clubTrouble. The first quietly drops a refused address, and the second turns it into a
 * message for the user. PlacesOf takes the first archive named by the command line, the
 * environment or the setting, and sorts it into a local path or a club.
 */
#include "ui/state/ArchiveSettings.h"

#include <QFile>
#include <cstdlib>

#include "archive/ArchivePath.h"
#include "club/ClubAddress.h"
#include "ui/settings/SettingsFile.h"

namespace kestrova::ui {

namespace {

// These keys are shared by reading and remembering, so renaming one loses what earlier runs kept
// under it.
const QString kLocationKey = QStringLiteral("archive/location");
const QString kClubKey = QStringLiteral("club/address");
const QString kStationKey = QStringLiteral("station/name");

// Why a club address cannot be used, or empty.
QString clubTrouble(const QString& address) {
    // No address, no club: nothing to read, and libpq stays unloaded at start.
    if (address.isEmpty()) return {};
    // Filled by CheckClubAddress only when it refuses the address; a true result means the address
    // can be used.
    std::string error;
    if (club::CheckClubAddress(address.toStdString(), error)) return {};
    return QString::fromStdString(error);
}

}  // namespace

ArchiveSettings RememberedArchiveSettings() {
    const QSettings settings = SettingsFile();
    // A key that is missing reads back as an empty string, which means the default archive, no
    // club or no station.
    ArchiveSettings remembered{settings.value(kLocationKey).toString(),
                               settings.value(kClubKey).toString(),
                               settings.value(kStationKey).toString()};
    // A settings file edited by hand may hold a password: it is not used.
    if (!clubTrouble(remembered.clubAddress).isEmpty()) remembered.clubAddress.clear();
    // Only a club address is checked here; a file location is kept as written, whether or not the
    // file exists.
    if (club::IsClubAddress(remembered.archiveLocation.toStdString()) &&
        !clubTrouble(remembered.archiveLocation).isEmpty()) {
        remembered.archiveLocation.clear();
    }
    return remembered;
}

void RememberArchiveSettings(const ArchiveSettings& settings) {
    QSettings kept = SettingsFile();
    kept.setValue(kLocationKey, settings.archiveLocation);
    kept.setValue(kClubKey, settings.clubAddress);
    kept.setValue(kStationKey, settings.stationName);
}

QString ArchiveSettingsTrouble(const ArchiveSettings& settings) {
    const QString location = settings.archiveLocation.trimmed();
    // Trimmed first so that spaces typed around an address do not hide it from IsClubAddress.
    if (club::IsClubAddress(location.toStdString())) {
        if (QString trouble = clubTrouble(location); !trouble.isEmpty()) {
            return QStringLiteral("The archive cannot be read there: %1.").arg(trouble);
        }
    }
    const QString club = settings.clubAddress.trimmed();
    if (!club.isEmpty()) {
        // An empty club means none and is accepted; a non-empty one must first look like an
        // address before its contents are checked.
        if (!club::IsClubAddress(club.toStdString())) {
            return QStringLiteral(
                       "The club \"%1\" is no club's address; write postgresql://HOST/DATABASE or "
                       "service=NAME.")
                .arg(club);
        }
        if (QString trouble = clubTrouble(club); !trouble.isEmpty()) {
            return QStringLiteral("The club cannot be used: %1.").arg(trouble);
        }
    }
    const QString station = settings.stationName.trimmed();
    // An empty station name passes, since no club login is needed without one.
    if (!station.isEmpty() && !club::IsStationName(station.toStdString())) {
        return QStringLiteral(
                   "The station \"%1\" is no call sign; write letters, digits, / and - (at "
                   "most 20).")
            .arg(station);
    }
    return {};
}

ArchivePlaces PlacesOf(const std::optional<std::string>& fromCommandLine, const QString& location) {
    std::string named;
    // An empty --archive counts as not given: with --archive "" and KESTROVA_ARCHIVE=/x the run
    // uses /x.
    if (fromCommandLine && !fromCommandLine->empty()) {
        named = *fromCommandLine;
    } else if (const char* variable = std::getenv("KESTROVA_ARCHIVE")) {
        named = variable;
    }
    // The setting is turned into file-name bytes so that all three sources are compared and
    // decoded alike.
    if (named.empty()) named = QFile::encodeName(location.trimmed()).toStdString();
    if (!club::IsClubAddress(named)) {
        // Anything not a club is a local path, and an empty name at this point means the default
        // file.
        return {QFile::decodeName((named.empty() ? archive::DefaultArchivePath() : named).c_str()),
                {}};
    }
    return {QFile::decodeName(archive::DefaultArchivePath().c_str()),
            QString::fromStdString(named)};
}

}  // namespace kestrova::ui
