#pragma once

// Writing a command's output file whole or not at all.

#include <string>
#include <string_view>

namespace kestrova::cli {

// Writes bytes to path through a temporary file in the same folder, synced and then
// renamed over path, so a failed write leaves an existing file intact. Returns false and
// sets error to the system's reason when the file cannot be written.
[[nodiscard]] bool WriteOutputFile(const std::string& path, std::string_view bytes,
                                   std::string& error);

}  // namespace kestrova::cli
