#pragma once

// Standard output of kestrova-cli, checked to its end: a script must be able to tell a
// complete output from one cut short by a full disk or a closed descriptor.

#include <array>
#include <streambuf>

namespace kestrova::cli {

// Makes sure descriptors 0, 1 and 2 are open, so that no file the program opens later
// takes the number of a closed standard stream and receives its text. Returns whether
// standard output was open; when it was not, descriptor 1 now leads nowhere.
[[nodiscard]] bool ReserveStandardStreams();

// A buffer that writes to a descriptor and keeps the first failure. After a failure the
// rest of the output is dropped, as it could not arrive whole anyway.
class CheckedOutput : public std::streambuf {
public:
    // fd -1 stands for a closed standard output: every write fails with EBADF.
    explicit CheckedOutput(int fd) : fd_(fd) {}

    // Writes what is buffered and returns the errno of the first failed write, 0 when
    // everything written arrived.
    [[nodiscard]] int finish();

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

private:
    void flushBuffer();

    int fd_;
    int error_ = 0;
    std::array<char, 64 * 1024> buffer_{};
    std::size_t used_ = 0;
};

}  // namespace kestrova::cli
