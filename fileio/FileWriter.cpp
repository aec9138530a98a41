#include "fileio/FileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kestrova {

namespace {

WriteResult failure(int error) {
    return {false, std::strerror(error)};
}

WriteResult failure(std::string reason) {
    return {false, std::move(reason)};
}

std::string folderOf(const std::string& path);

// The file a path finally names: a symbolic link's target, followed link by link, so that
// saving through a link replaces or makes what it points to instead of the link itself. A
// link to nothing yet names the file to make. After 40 links (a loop) the last name is
// returned, and the system's refusal to open it tells why.
std::string finalTarget(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link);
        if (length <= 0 || static_cast<std::size_t>(length) == sizeof link) return target;
        const std::string pointsAt(link, static_cast<std::size_t>(length));
        target = pointsAt.front() == '/' ? pointsAt : folderOf(target) + "/" + pointsAt;
    }
    return target;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

WriteResult writeInto(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failure(errno);
    const bool written = WriteAll(fd, bytes);
    const int writeError = errno;
    if (::close(fd) != 0 && written) return failure(errno);
    if (!written) return failure(writeError);
    return {};
}

// Makes a new directory entry durable; a folder that cannot be synced (some network and
// virtual file systems) leaves the file complete, only less certain to survive a crash.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

WriteResult replaceRegularFile(const std::string& path, std::string_view bytes,
                               const struct stat* existing) {
    const std::string folder = folderOf(path);
    // The temporary name is the file's own, shortened so that it stays within the 255
    // bytes a name may have.
    const std::string base = path.substr(path.find_last_of('/') + 1).substr(0, 200);
    std::string temporary = folder + "/." + base + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return failure(errno);
    temporary = name.data();

    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return failure(error);
    };
    const mode_t mode = existing != nullptr ? (existing->st_mode & 07777) : newFileMode();
    if (::fchmod(fd, mode) != 0) return abandon(errno);
    if (existing != nullptr) {
        // Only root can give a file away; for anyone else the owner is already right.
        (void)!::fchown(fd, existing->st_uid, existing->st_gid);
    }
    if (!WriteAll(fd, bytes)) return abandon(errno);
    if (::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure(error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure(error);
    }
    syncFolder(folder);
    return {};
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty()) return failure(ENOENT);
    const std::string target = finalTarget(path);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) != 0) {
        if (errno != ENOENT) return failure(errno);
        return replaceRegularFile(target, bytes, nullptr);
    }
    if (S_ISDIR(existing.st_mode)) return failure(EISDIR);
    if (!S_ISREG(existing.st_mode)) return writeInto(target, bytes);
    // A file its owner made read-only is not replaced behind their back.
    if (::access(target.c_str(), W_OK) != 0) return failure(errno);
    if (existing.st_nlink > 1) {
        return failure(
            "it has other names (hard links), which replacing it would leave "
            "holding the old content; save under another name");
    }
    return replaceRegularFile(target, bytes, &existing);
}

}  // namespace kestrova
