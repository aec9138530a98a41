#pragma once

// Reads what a FIFO receives while a piece of a test runs. The test holds the FIFO's
// writing end open itself, so the reader waits for the program under test instead of
// seeing the end at once, and a program that never opens the FIFO cannot hang the test.

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

namespace kestrova::testing {

inline std::string ReadFifoDuring(const std::string& fifo, const std::function<void()>& body) {
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int heldWriteEnd = ::open(fifo.c_str(), O_WRONLY);
    if (readEnd < 0 || heldWriteEnd < 0) return "no fifo";
    ::fcntl(readEnd, F_SETFL, 0);
    std::string received;
    std::thread reader([&] {
        char buffer[65536];
        for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, n);
    });
    body();
    ::close(heldWriteEnd);
    reader.join();
    ::close(readEnd);
    return received;
}

}  // namespace kestrova::testing
