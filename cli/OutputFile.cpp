/*
 * Writes a command's output file all at once. mkstemp creates a uniquely named temporary file
 * beside path, and every byte is written to it, resuming after partial writes and EINTR. The file
 * then gets the umask's usual permissions, is synced, closed and renamed over path. Each failure
 * unlinks the temporary file and puts the strerror text in error.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kestrova::cli {

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error) {
    std::string pattern = path + ".XXXXXX";
    // mkstemp replaces the XXXXXX in place, so it needs a writable, NUL-terminated copy. For
    // example, "plot.png" becomes "plot.png.a1B2c3".
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // Used only while fd is still open. Later failures after close unlink without closing again.
    const auto fail = [&](int errorNumber) {
        error = std::strerror(errorNumber);
        close(fd);
        unlink(name.data());
        return false;
    };
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        // A partial write advances done, and the loop writes the rest from there.
        done += static_cast<std::size_t>(written);
    }
    // mkstemp makes the file private; an output file gets the usual permissions.
    const mode_t mask = umask(0);
    // The umask can only be read by setting it, so it is put back at once. For example, a mask of
    // 022 gives 0666 & ~022 = 0644.
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0 || fsync(fd) != 0) return fail(errno);
    // close can report a deferred write error, so it is checked before the rename makes the file
    // visible under path.
    if (close(fd) != 0) {
        error = std::strerror(errno);
        unlink(name.data());
        return false;
    }
    if (std::rename(name.data(), path.c_str()) != 0) {
        error = std::strerror(errno);
        unlink(name.data());
        return false;
    }
    return true;
}

}  // namespace kestrova::cli
