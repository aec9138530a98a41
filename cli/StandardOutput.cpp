/*
 * ReserveStandardStreams fills any closed descriptor among 0 to 2 with /dev/null. CheckedOutput is
 * a streambuf that gathers output in a 64 KiB buffer and writes it with WriteAll. It records the
 * errno of the first failed write, drops all output after it, and returns that errno from finish
 * once the buffer is flushed.
 */
#include "cli/StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "fileio/FileWriter.h"

namespace kestrova::cli {

bool ReserveStandardStreams() {
    bool outputOpen = true;
    for (int fd = 0; fd <= 2; ++fd) {
        // F_GETFD fails with EBADF only for a closed descriptor. An open one, or any other
        // failure, is left as it is.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == 1) outputOpen = false;
        const int placeholder = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // open takes the lowest free number, which is fd itself when the lower ones are open. dup2
        // is needed only when it lands elsewhere.
        if (placeholder >= 0 && placeholder != fd) {
            ::dup2(placeholder, fd);
            ::close(placeholder);
        }
    }
    return outputOpen;
}

int CheckedOutput::finish() {
    flushBuffer();
    return error_;
}

void CheckedOutput::flushBuffer() {
    if (used_ == 0) return;
    if (error_ == 0 && !WriteAll(fd_, std::string_view(buffer_.data(), used_))) error_ = errno;
    used_ = 0;
}

CheckedOutput::int_type CheckedOutput::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    xsputn(&c, 1);
    return ch;
}

std::streamsize CheckedOutput::xsputn(const char* bytes, std::streamsize count) {
    const auto size = static_cast<std::size_t>(count);
    // A chunk that does not fit flushes the buffer first. One of 64 KiB or more then goes straight
    // to the descriptor instead of being copied.
    if (used_ + size > buffer_.size()) flushBuffer();
    if (size >= buffer_.size()) {
        if (error_ == 0 && !WriteAll(fd_, std::string_view(bytes, size))) error_ = errno;
    } else {
        std::memcpy(buffer_.data() + used_, bytes, size);
        used_ += size;
    }
    return count;
}

int CheckedOutput::sync() {
    flushBuffer();
    return 0;
}

}  // namespace kestrova::cli
