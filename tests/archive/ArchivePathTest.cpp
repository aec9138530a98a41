/*
 * Checks where the archive and the values cache are placed. Each test sets the environment
 * variables for one case after another, compares the path that ArchivePath or ValuesCachePath
 * gives, and at the end puts every variable back as it was before the test. For the archive path
 * the order is: the command-line option, then KESTROVA_ARCHIVE, then an absolute XDG_DATA_HOME,
 * then HOME. For the values cache the order is: an absolute XDG_CACHE_HOME, then HOME. With none
 * of them set, both give an empty path.
 */
#include "archive/ArchivePath.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrova::archive {
namespace {

TEST(ArchivePath, CommandLineThenVariableThenDataHomeThenHome) {
    struct Case {
        const char* name;
        std::optional<std::string> option;
        const char* archive;
        const char* dataHome;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"option", "/a/x.sqlite", "/b/y.sqlite", "/data", "/home/u", "/a/x.sqlite"},
        {"variable", std::nullopt, "/b/y.sqlite", "/data", "/home/u", "/b/y.sqlite"},
        {"data home", std::nullopt, "", "/data", "/home/u", "/data/kestrova/archive.sqlite"},
        {"relative data home", std::nullopt, "", "data", "/home/u",
         "/home/u/.local/share/kestrova/archive.sqlite"},
        {"home", std::nullopt, "", "", "/home/u", "/home/u/.local/share/kestrova/archive.sqlite"},
        {"nowhere", std::nullopt, "", "", "", ""},
    };
    const char* saved[] = {std::getenv("KESTROVA_ARCHIVE"), std::getenv("XDG_DATA_HOME"),
                           std::getenv("HOME")};
    // The saved values are copied into strings because a later setenv may overwrite the strings
    // that getenv returned; a null pointer in saved marks a variable that was unset.
    const std::string kept[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "",
                                saved[2] ? saved[2] : ""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases set empty strings rather than unsetting the variables, so the "home" and
        // "nowhere" expectations show that an empty variable is passed over like a missing one.
        setenv("KESTROVA_ARCHIVE", c.archive, 1);
        setenv("XDG_DATA_HOME", c.dataHome, 1);
        setenv("HOME", c.home, 1);
        EXPECT_EQ(ArchivePath(c.option), c.expected);
    }
    const char* names[] = {"KESTROVA_ARCHIVE", "XDG_DATA_HOME", "HOME"};
    for (int i = 0; i < 3; ++i) {
        // A variable that was unset before the test is unset again, not left behind as an empty
        // string.
        if (saved[i] != nullptr) {
            setenv(names[i], kept[i].c_str(), 1);
        } else {
            unsetenv(names[i]);
        }
    }
}

TEST(ArchivePath, TheValuesCacheLivesInTheCacheHomeThenHome) {
    struct Case {
        const char* name;
        const char* cacheHome;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"cache home", "/cache", "/home/u", "/cache/kestrova/values.sqlite"},
        {"relative cache home", "cache", "/home/u", "/home/u/.cache/kestrova/values.sqlite"},
        {"home", "", "/home/u", "/home/u/.cache/kestrova/values.sqlite"},
        {"nowhere", "", "", ""},
    };
    const char* saved[] = {std::getenv("XDG_CACHE_HOME"), std::getenv("HOME")};
    const std::string kept[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : ""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A relative value such as "cache" is passed over in favour of HOME/.cache, just as a
        // relative data home falls back to HOME/.local/share.
        setenv("XDG_CACHE_HOME", c.cacheHome, 1);
        setenv("HOME", c.home, 1);
        EXPECT_EQ(ValuesCachePath(), c.expected);
    }
    const char* names[] = {"XDG_CACHE_HOME", "HOME"};
    for (int i = 0; i < 2; ++i) {
        if (saved[i] != nullptr) {
            setenv(names[i], kept[i].c_str(), 1);
        } else {
            unsetenv(names[i]);
        }
    }
}

}  // namespace
}  // namespace kestrova::archive
