#pragma once

// Where the archive lives, and the cache of values decoded from a club's groups.

#include <optional>
#include <string>

namespace kestrova::archive {

// The archive's path: the one given on the command line (--archive PATH) when there is
// one, else $KESTROVA_ARCHIVE, else $XDG_DATA_HOME/kestrova/archive.sqlite, else
// $HOME/.local/share/kestrova/archive.sqlite. Empty variables count as unset, and a
// relative XDG_DATA_HOME is ignored as the XDG rules say. Empty when none of them gives
// a place (no HOME).
[[nodiscard]] std::string ArchivePath(const std::optional<std::string>& fromCommandLine);

// The archive's place when neither the command line nor KESTROVA_ARCHIVE names one, as
// above; empty without HOME.
[[nodiscard]] std::string DefaultArchivePath();

// The file of the values cache (ValuesCache.h): $XDG_CACHE_HOME/kestrova/values.sqlite,
// else $HOME/.cache/kestrova/values.sqlite, with the same rules; empty without HOME.
[[nodiscard]] std::string ValuesCachePath();

}  // namespace kestrova::archive
