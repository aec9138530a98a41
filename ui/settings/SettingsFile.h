#pragma once

// The desktop program's one settings file, which every part of it that remembers something
// between runs reads and writes: kestrova/kestrova.ini in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config). Its place never changes, so that settings kept by an
// older kestrova are found.

#include <QSettings>

namespace kestrova::ui {

[[nodiscard]] QSettings SettingsFile();

}  // namespace kestrova::ui
