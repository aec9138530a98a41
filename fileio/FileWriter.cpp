#include "fileio/FileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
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

// Makes a new directory entry durable; a folder that cannot be synced (some network and
// virtual file systems) leaves the file complete, only less certain to survive a crash.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A temporary file beside path, named after it, shortened so that the name stays within
// the 255 bytes a name may have. Returns the descriptor, or -1 with errno set.
int makeTemporaryBeside(const std::string& path, const std::string& folder,
                        std::string& temporary) {
    const std::string base = path.substr(path.find_last_of('/') + 1).substr(0, 200);
    std::string pattern = folder + "/." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) temporary = name.data();
    return fd;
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
    AtomicFileWriter writer;
    if (const WriteResult opened = writer.open(path); !opened.ok) return opened;
    if (const WriteResult written = writer.write(bytes); !written.ok) return written;
    return writer.commit();
}

AtomicFileWriter::~AtomicFileWriter() {
    abandon();
}

void AtomicFileWriter::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

WriteResult AtomicFileWriter::fail(int error) {
    abandon();
    result_ = failure(error);
    return result_;
}

WriteResult AtomicFileWriter::open(const std::string& path) {
    abandon();
    result_ = {};
    if (path.empty()) return fail(ENOENT);
    target_ = finalTarget(path);
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) return fail(errno);
    if (exists && S_ISDIR(existing.st_mode)) return fail(EISDIR);
    if (exists && !S_ISREG(existing.st_mode)) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        return fd_ < 0 ? fail(errno) : result_;
    }
    if (exists) {
        // A file its owner made read-only is not replaced behind their back.
        if (::access(target_.c_str(), W_OK) != 0) return fail(errno);
        if (existing.st_nlink > 1) {
            result_ = failure(
                "it has other names (hard links), which replacing it would leave "
                "holding the old content; save under another name");
            return result_;
        }
    }
    fd_ = makeTemporaryBeside(target_, folderOf(target_), temporary_);
    if (fd_ < 0) return fail(errno);
    const mode_t mode = exists ? (existing.st_mode & 07777) : newFileMode();
    if (::fchmod(fd_, mode) != 0) return fail(errno);
    if (exists) {
        // Only root can give a file away; for anyone else the owner is already right.
        (void)!::fchown(fd_, existing.st_uid, existing.st_gid);
    }
    return result_;
}

WriteResult AtomicFileWriter::write(std::string_view bytes) {
    if (!result_.ok) return result_;
    if (fd_ < 0) return fail(EBADF);
    if (!WriteAll(fd_, bytes)) return fail(errno);
    return result_;
}

WriteResult AtomicFileWriter::commit() {
    if (!result_.ok) return result_;
    if (fd_ < 0) return fail(EBADF);
    if (temporary_.empty()) {
        // A device or a FIFO, written into directly.
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) return fail(errno);
        return result_;
    }
    if (::fsync(fd_) != 0) return fail(errno);
    if (::close(std::exchange(fd_, -1)) != 0) return fail(errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
    temporary_.clear();
    syncFolder(folderOf(target_));
    return result_;
}

}  // namespace kestrova
