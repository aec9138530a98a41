// The program's settings file stays where earlier kestrovas kept it, so that what a user
// chose before is found after an update.

#include <gtest/gtest.h>

#include <QDir>

#include "ui/settings/SettingsFile.h"

namespace kestrova::ui {
namespace {

TEST(SettingsFile, IsKestrovaIniInTheUsersConfigurationFolder) {
    const QDir configuration(qEnvironmentVariable("XDG_CONFIG_HOME"));
    EXPECT_EQ(SettingsFile().fileName(),
              configuration.filePath(QStringLiteral("kestrova/kestrova.ini")));
}

}  // namespace
}  // namespace kestrova::ui
