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

// A file written piece by piece, with the guarantees of WriteFileAtomically: the pieces go
// to a temporary file beside it, which replaces the file only when commit succeeds, so
// that a file of any size is written without being held whole. Until then, and whenever a
// step fails, the old file is untouched; the temporary file goes with the writer or with
// the failure. A device or a FIFO is written into directly, as by WriteFileAtomically.
// After a failure every later step returns the same failure.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    // Abandons a file not committed.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Starts the file named path; refuses what WriteFileAtomically refuses.
    [[nodiscard]] WriteResult open(const std::string& path);
    // Appends bytes.
    [[nodiscard]] WriteResult write(std::string_view bytes);
    // Brings the file to the disk (fsync) and puts it in place of path.
    [[nodiscard]] WriteResult commit();

private:
    void abandon();
    WriteResult fail(int error);

    int fd_ = -1;
    std::string target_;     // the regular file, device or FIFO the path finally names
    std::string temporary_;  // empty when writing into target_ directly
    WriteResult result_;
};

// Writes all of bytes to the open descriptor fd, retrying short and interrupted writes.
// False on failure, with errno set.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

}  // namespace kestrova
