/*
 * Opens the one INI settings file in user scope under fixed organization and application names.
 */
#include "ui/settings/SettingsFile.h"

namespace kestrova::ui {

QSettings SettingsFile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kestrova"),
                     QStringLiteral("kestrova"));
}

}  // namespace kestrova::ui
