#include "RunCli.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace kestrova::testing {

namespace {

std::string readAndRemove(const std::string& path) {
    std::string bytes = ReadFileBytes(path);
    std::remove(path.c_str());
    return bytes;
}

// Opens path as descriptor fd in the child; false when it cannot.
bool openAs(int fd, const char* path, int flags) {
    const int opened = ::open(path, flags, 0600);
    if (opened < 0) return false;
    if (opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
    }
    return true;
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, const CliOptions& options) {
    return RunProgram(KESTROVA_CLI, args, options);
}

CliRun RunProgram(const std::string& path, const std::vector<std::string>& args,
                  const CliOptions& options) {
    const std::string stem = "/tmp/kestrova-cli-test-" + std::to_string(::getpid());
    const std::string outPath = stem + ".out";
    const std::string errPath = stem + ".err";

    std::vector<std::string> argvStrings{path};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    if (options.input && ::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    if (options.input && options.inputNonBlocking) ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);

    CliRun run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int created = O_WRONLY | O_CREAT | O_TRUNC;
        const bool inputReady =
            options.input ? ::dup2(pipeEnds[0], 0) == 0 : openAs(0, "/dev/null", O_RDONLY);
        bool ready = inputReady && openAs(2, errPath.c_str(), created);
        switch (options.output) {
            case CliOutput::Captured:
                ready = ready && openAs(1, outPath.c_str(), created);
                break;
            case CliOutput::DevFull:
                ready = ready && openAs(1, "/dev/full", O_WRONLY);
                break;
            case CliOutput::Closed:
                ::close(1);
                break;
        }
        if (ready && ApplyChildLimits(options.limits)) ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    if (options.input) {
        ::close(pipeEnds[0]);
        // A child that refuses the input closes the pipe: the write then fails with EPIPE
        // instead of ending the test with SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        const std::string& input = *options.input;
        for (std::size_t written = 0; pid > 0 && written < input.size();) {
            // Small writes, so that a fast reader finds the pipe empty now and then.
            const std::size_t chunk = std::min<std::size_t>(input.size() - written, 512);
            const ssize_t n = ::write(pipeEnds[1], input.data() + written, chunk);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        ::close(pipeEnds[1]);
    }
    if (pid > 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.out = readAndRemove(outPath);
    run.err = readAndRemove(errPath);
    return run;
}

void ExpectFailures(const std::vector<CliFailure>& cases, ErrMatch match,
                    const std::function<CliRun(const std::vector<std::string>&)>& run) {
    for (const CliFailure& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun result = run ? run(c.args) : RunCli(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, "");
        if (match == ErrMatch::Whole) {
            EXPECT_EQ(result.err, c.err);
        } else {
            EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        }
    }
}

}  // namespace kestrova::testing
