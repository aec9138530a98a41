/*
 * Finds the running executable's folder by reading the /proc/self/exe link; gives the empty path
 * when that read fails.
 */
#include "cli/ExecutableFolder.h"

namespace kestrova::cli {

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace kestrova::cli
