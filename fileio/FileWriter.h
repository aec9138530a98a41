#pragma once

// Writing a file the program produces (a report, a bar graph text, a picture) so that a
// failure at any point loses nothing.

#include <string>
#include <string_view>

namespace kestrova {

struct WriteResult {
    bool ok = true;
    std::string reason;  // the system's reason when !ok ("No space left on device")
};

// Puts bytes into the file named path.
//
// A regular file, new or existing, is written whole to a temporary file beside it, which
// reaches the disk (fsync) before it is renamed over path: afterwards either the complete
// new file is in place or the old one is untouched. A replaced file keeps its permissions.
// A symbolic link is followed, link by link, and its target replaced, or made when the
// link points to nothing yet.
//
// An existing path that is not a regular file or folder (a FIFO, a terminal, a device) is
// written into directly and never replaced, as a shell redirection would.
//
// Refused, with a reason: a folder, and a regular file with other names (hard links),
// which a replacement would split from the new content.
[[nodiscard]] WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes);

// Writes all of bytes to the open descriptor fd, retrying short and interrupted writes.
// False on failure, with errno set.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

}  // namespace kestrova
