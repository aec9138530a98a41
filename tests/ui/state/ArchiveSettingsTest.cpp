// Where the desktop program keeps and reads passes: the settings checked as the command line
// checks an address, kept without a password, and the places a run uses.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "archive/ArchivePath.h"
#include "ui/settings/SettingsFile.h"
#include "ui/state/ArchiveSettings.h"

namespace kestrova::ui {
namespace {

const QString kPasswordRefused = QStringLiteral(
    "the club address holds a password, which would show in the list of processes and in "
    "messages; put it in the password file ~/.pgpass or in a service file (~/.pg_service.conf) "
    "and leave it out of the address.");

TEST(ArchiveSettings, AreCheckedAsTheCommandLineChecksAnAddress) {
    const struct {
        const char* name;
        ArchiveSettings settings;
        QString trouble;  // empty: kept
    } cases[] = {
        {"none", {}, {}},
        {"a file and a club", {"/data/kept.sqlite", "service=kestrova-club", "DL1ABC"}, {}},
        {"a club to read", {"postgresql://club.example.org/ks41club", "", ""}, {}},
        {"a password in the archive",
         {"postgresql://DL1ABC:s3cret@club.example.org/ks41club", "", ""},
         "The archive cannot be read there: " + kPasswordRefused},
        {"a password in the club",
         {"", "host=club.example.org password=s3cret dbname=ks41club", ""},
         "The club cannot be used: " + kPasswordRefused},
        {"a file as the club",
         {"", "/data/kept.sqlite", ""},
         "The club \"/data/kept.sqlite\" is no club's address; write "
         "postgresql://HOST/DATABASE or service=NAME."},
        {"no call sign",
         {"", "", "DL1 ABC"},
         "The station \"DL1 ABC\" is no call sign; write letters, digits, / and - (at most "
         "20)."},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        const QString trouble = ArchiveSettingsTrouble(one.settings);
        EXPECT_EQ(trouble, one.trouble);
        EXPECT_FALSE(trouble.contains(QStringLiteral("s3cret")));
    }
}

TEST(ArchiveSettings, ComeBackAsKeptAndAPasswordWrittenInByHandIsNotUsed) {
    const ArchiveSettings kept{"service=kestrova-club", "postgresql://club.example.org/ks41club",
                               "DL1ABC"};
    RememberArchiveSettings(kept);
    const ArchiveSettings back = RememberedArchiveSettings();
    EXPECT_EQ(back.archiveLocation, kept.archiveLocation);
    EXPECT_EQ(back.clubAddress, kept.clubAddress);
    EXPECT_EQ(back.stationName, kept.stationName);
    {
        QSettings settings = SettingsFile();
        settings.setValue("club/address", "postgresql://DL1ABC:s3cret@club.example.org/ks41club");
        settings.setValue("archive/location", "host=club password=s3cret");
    }
    const ArchiveSettings edited = RememberedArchiveSettings();
    EXPECT_EQ(edited.clubAddress, "");
    EXPECT_EQ(edited.archiveLocation, "");
    RememberArchiveSettings({});
}

// Whether libpq is mapped into this process.
bool LibpqLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::ostringstream text;
    text << maps.rdbuf();
    return text.str().find("/libpq.so") != std::string::npos;
}

TEST(ArchiveSettings, WithoutAClubTheStartLeavesLibpqUnloaded) {
    RememberArchiveSettings({});
    // ctest runs every case in a process of its own, which has not loaded libpq before;
    // after cases that reach a club, in one process, it is loaded already.
    const bool before = LibpqLoaded();
    const ArchiveSettings remembered = RememberedArchiveSettings();
    EXPECT_EQ(remembered.clubAddress, "");
    EXPECT_EQ(LibpqLoaded(), before);
}

TEST(ArchiveSettings, ThePlacesOfARun) {
    // The tests' own archive is named by the variable: each case sets it or not.
    const QByteArray tests = qgetenv("KESTROVA_ARCHIVE");
    const QString standard = QString::fromStdString(archive::DefaultArchivePath());
    const struct {
        const char* name;
        std::optional<std::string> commandLine;
        const char* variable;  // KESTROVA_ARCHIVE, or nullptr
        QString location;
        ArchivePlaces places;
    } cases[] = {
        {"nothing", std::nullopt, nullptr, "", {standard, ""}},
        {"a file set", std::nullopt, nullptr, "/data/kept.sqlite", {"/data/kept.sqlite", ""}},
        {"a club set",
         std::nullopt,
         nullptr,
         "service=kestrova-club",
         {standard, "service=kestrova-club"}},
        {"the variable before the setting",
         std::nullopt,
         "/data/env.sqlite",
         "service=kestrova-club",
         {"/data/env.sqlite", ""}},
        {"a club in the variable",
         std::nullopt,
         "service=other",
         "/data/kept.sqlite",
         {standard, "service=other"}},
        {"the command line first",
         "postgresql://club/ks41club",
         "/data/env.sqlite",
         "/data/kept.sqlite",
         {standard, "postgresql://club/ks41club"}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        ::unsetenv("KESTROVA_ARCHIVE");
        if (one.variable != nullptr) ::setenv("KESTROVA_ARCHIVE", one.variable, 1);
        const ArchivePlaces places = PlacesOf(one.commandLine, one.location);
        EXPECT_EQ(places.localPath, one.places.localPath);
        EXPECT_EQ(places.club, one.places.club);
    }
    qputenv("KESTROVA_ARCHIVE", tests);
}

}  // namespace
}  // namespace kestrova::ui
