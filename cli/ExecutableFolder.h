#pragma once

// Where kestrova-cli finds the files it brings: beside its own executable (the build
// tree), then in the installation it belongs to, found from the executable's folder so
// that any prefix works.

#include <filesystem>

namespace kestrova::cli {

// The folder of this process's executable, or the empty path when it cannot be read.
[[nodiscard]] std::filesystem::path ExecutableFolder();

}  // namespace kestrova::cli
