#pragma once

// Runs a piece of a test in a child process, where limits that must not touch the test
// program itself can be set: a file size limit that makes writes fail as on a full disk,
// and the rights of an ordinary user when the tests run as root.

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

namespace kestrova::testing {

struct ChildLimits {
    // Writes past this many bytes of a file fail with EFBIG; negative for no limit.
    long long fileSizeBytes = -1;
    // When the tests run as root, the child becomes the user nobody, so that file
    // permissions apply to it.
    bool unprivileged = false;
};

// The user the child of an unprivileged run becomes.
inline constexpr uid_t kNobody = 65534;

// Sets limits in the calling (child) process; false when they could not be set.
inline bool ApplyChildLimits(const ChildLimits& limits) {
    if (limits.fileSizeBytes >= 0) {
        const rlimit limit{static_cast<rlim_t>(limits.fileSizeBytes),
                           static_cast<rlim_t>(limits.fileSizeBytes)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    }
    if (limits.unprivileged && ::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            return false;
        }
    }
    return true;
}

// Runs body in a forked child under limits and returns the text body returned, or a text
// starting "child:" that says why the child gave none.
inline std::string RunInChild(const std::function<std::string()>& body, const ChildLimits& limits) {
    int channel[2];
    if (::pipe(channel) != 0) return "child: no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "child: no fork";
    if (pid == 0) {
        ::close(channel[0]);
        // A write past the size limit then fails with EFBIG instead of ending the child.
        std::signal(SIGXFSZ, SIG_IGN);
        const std::string result = ApplyChildLimits(limits) ? body() : "child: limits not set";
        std::size_t done = 0;
        while (done < result.size()) {
            const ssize_t n = ::write(channel[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "child: ended by signal " + std::to_string(WTERMSIG(status));
    return result;
}

}  // namespace kestrova::testing
