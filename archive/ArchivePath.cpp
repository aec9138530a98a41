/*
 * Picks the archive and values-cache paths from the command line and environment variables, in a
 * fixed fallback order; an unset variable counts as empty, and each default is empty when HOME is.
 */
#include "archive/ArchivePath.h"

#include <cstdlib>

namespace kestrova::archive {

namespace {

// An unset variable returns an empty string, so callers test emptiness alone for both cases.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::string ArchivePath(const std::optional<std::string>& fromCommandLine) {
    if (fromCommandLine && !fromCommandLine->empty()) return *fromCommandLine;
    if (std::string path = variable("KESTROVA_ARCHIVE"); !path.empty()) return path;
    return DefaultArchivePath();
}

std::string DefaultArchivePath() {
    constexpr const char* kInData = "/kestrova/archive.sqlite";
    // A relative XDG_DATA_HOME such as "data" is skipped, and HOME is used instead.
    if (const std::string data = variable("XDG_DATA_HOME"); !data.empty() && data.front() == '/') {
        return data + kInData;
    }
    if (const std::string home = variable("HOME"); !home.empty()) {
        return home + "/.local/share" + kInData;
    }
    return {};
}

std::string ValuesCachePath() {
    constexpr const char* kInCache = "/kestrova/values.sqlite";
    if (const std::string cache = variable("XDG_CACHE_HOME");
        !cache.empty() && cache.front() == '/') {
        return cache + kInCache;
    }
    if (const std::string home = variable("HOME"); !home.empty()) {
        return home + "/.cache" + kInCache;
    }
    return {};
}

}  // namespace kestrova::archive
