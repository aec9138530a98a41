#include "decoder/DataFileReader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "decoder/ValueFormat.h"

namespace kestrova {

namespace {

// Where the two characters of columns 0..8 start in a line; column 9 is the line's end.
constexpr std::size_t kCellStart[kColumns - 1] = {0, 3, 6, 9, 12, 15, 18, 21, 24};

LoadedFile refuse(DecodeStatus status, std::string message) {
    LoadedFile result;
    result.outcome.status = status;
    result.outcome.message = std::move(message);
    return result;
}

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

void setRowFromLine(TelemetryStore& store, int row, std::string_view line) {
    for (int column = 0; column < kColumns - 1; ++column) {
        const std::size_t start = kCellStart[column];
        store.TlmData(column, row) =
            start < line.size() ? line.substr(start, 2) : std::string_view();
    }
    const std::size_t lastTwo = line.size() < 2 ? 0 : line.size() - 2;
    store.TlmData(kColumns - 1, row) = line.substr(lastTwo);
}

// The value of a hexadecimal digit of either case; every other character counts 0.
constexpr std::array<std::uint8_t, 256> makeHexDigits() {
    std::array<std::uint8_t, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
    return table;
}
constexpr std::array<std::uint8_t, 256> kHexDigits = makeHexDigits();

int hexDigit(char c) {
    return kHexDigits[static_cast<unsigned char>(c)];
}

// The cells "0" to "255", made at compile time.
constexpr std::array<CellText, 256> makeDecimalCells() {
    std::array<CellText, 256> table{};
    for (int value = 0; value < 256; ++value) {
        char digits[3] = {};
        const int size = value >= 100 ? 3 : value >= 10 ? 2 : 1;
        for (int rest = value, i = size - 1; i >= 0; --i, rest /= 10) {
            digits[i] = static_cast<char>('0' + rest % 10);
        }
        table[static_cast<std::size_t>(value)] =
            std::string_view(digits, static_cast<std::size_t>(size));
    }
    return table;
}
constexpr std::array<CellText, 256> kDecimalCells = makeDecimalCells();

// Reads what fd holds up to its end, refusing more than kMaxDataFileBytes. name is how the
// messages call the input; expectedSize is where the buffer starts.
LoadedFile readToEnd(int fd, const std::string& name, std::size_t expectedSize) {
    LoadedFile result;
    result.bytes.resize(expectedSize);
    std::size_t filled = 0;
    for (;;) {
        // Reading goes on past the limit, so that an input that is longer (a file that grew
        // meanwhile, a pipe) is refused, but stops soon after it.
        if (filled > kMaxDataFileBytes) {
            return refuse(DecodeStatus::TooLarge,
                          "The file " + quoted(name) +
                              " is too large for a telemetry data file (the limit is 1 MiB).");
        }
        if (filled == result.bytes.size()) result.bytes.resize(filled + 4096);
        const ssize_t got = ::read(fd, result.bytes.data() + filled, result.bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Standard input may have been left non-blocking by whoever started us.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{fd, POLLIN, 0};
                ::poll(&ready, 1, -1);
                continue;
            }
            return refuse(DecodeStatus::Unreadable,
                          "Cannot read " + quoted(name) + ": " + std::strerror(errno) + ".");
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    result.bytes.resize(filled);
    return result;
}

// The size check that needs no reading: a regular file's size is known up front.
std::optional<LoadedFile> refuseBySize(const struct stat& info, const std::string& name) {
    if (!S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) <= kMaxDataFileBytes) {
        return std::nullopt;
    }
    return refuse(DecodeStatus::TooLarge,
                  "The file " + quoted(name) + " is too large for a telemetry data file (" +
                      std::to_string(info.st_size) + " bytes; the limit is 1 MiB).");
}

}  // namespace

long long FrameParity(const CellText& cell) {
    const double value = std::nearbyint(NumericValue(cell));
    return static_cast<long long>(std::fmod(value, 2.0));
}

LoadedFile LoadDataFile(const std::string& path) {
    // Non-blocking, so that a named pipe picked by mistake cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return refuse(DecodeStatus::Unreadable,
                      "Cannot open " + quoted(path) + ": " + std::strerror(errno) + ".");
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return refuse(DecodeStatus::Unreadable,
                      "Cannot read " + quoted(path) + ": " + std::strerror(errno) + ".");
    }
    if (S_ISDIR(info.st_mode)) {
        return refuse(DecodeStatus::Unreadable,
                      "Cannot open " + quoted(path) + ": it is a folder, not a data file.");
    }
    if (!S_ISREG(info.st_mode)) {
        return refuse(DecodeStatus::Unreadable,
                      "Cannot open " + quoted(path) + ": it is not a regular file.");
    }
    if (auto refused = refuseBySize(info, path)) return std::move(*refused);
    return readToEnd(fd, path, static_cast<std::size_t>(info.st_size));
}

LoadedFile LoadStandardInput() {
    // A pipe or a terminal is what standard input usually is, so only a folder is refused.
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0) {
        return refuse(DecodeStatus::Unreadable, "Cannot read " + quoted(kStandardInputName) + ": " +
                                                    std::strerror(errno) + ".");
    }
    if (S_ISDIR(info.st_mode)) {
        return refuse(DecodeStatus::Unreadable, "Cannot open " + quoted(kStandardInputName) +
                                                    ": it is a folder, not a data file.");
    }
    if (auto refused = refuseBySize(info, kStandardInputName)) return std::move(*refused);
    const std::size_t expected = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0;
    return readToEnd(STDIN_FILENO, kStandardInputName, expected);
}

std::string ReadDataFile(std::string_view fileBytes, TelemetryStore& store) {
    std::string rawText;
    rawText.reserve(fileBytes.size() + fileBytes.size() / 16 + 8);
    long long lineCount = 0;

    // The next CR and the next LF at or after pos, each found once, so that a file with
    // only one kind of line end is still read in one pass.
    const std::size_t size = fileBytes.size();
    const auto findFrom = [&](std::size_t from, char c) {
        const void* hit =
            from < size ? std::memchr(fileBytes.data() + from, c, size - from) : nullptr;
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - fileBytes.data())
                   : size;
    };
    std::size_t nextCr = findFrom(0, '\r');
    std::size_t nextLf = findFrom(0, '\n');

    // Lines that end in CR LF stand in the raw text as they stand in the file, so a run
    // of them is copied in one piece.
    std::size_t runStart = 0;
    std::size_t pos = 0;
    while (pos < size) {
        if (nextCr < pos) nextCr = findFrom(pos, '\r');
        if (nextLf < pos) nextLf = findFrom(pos, '\n');
        const std::size_t end = std::min(nextCr, nextLf);
        const std::string_view line = fileBytes.substr(pos, end - pos);
        const bool crLf = end == nextCr && end + 1 == nextLf && nextLf < size;
        if (!crLf) {
            rawText.append(fileBytes.substr(runStart, end - runStart)).append("\r\n");
            runStart = end + 1;
        }
        if (lineCount < kRows) setRowFromLine(store, static_cast<int>(lineCount), line);
        ++lineCount;
        pos = end + (crLf ? 2 : 1);
    }
    if (runStart < size) rawText.append(fileBytes.substr(runStart));

    const std::optional<std::int16_t> groups =
        RoundHalfEven16(static_cast<double>(lineCount) / kRowsPerGroup);
    store.GroupTotal = groups ? *groups : INT16_MAX;
    return rawText;
}

void ConvertHexCells(TelemetryStore& store) {
    for (int row = 0; row < kRows; ++row) {
        if (store.TlmData(1, row).empty()) return;
        for (int column = 0; column < kColumns; ++column) {
            CellText& cell = store.TlmData(column, row);
            const int high = cell.empty() ? 0 : hexDigit(cell.front());
            const int low = cell.empty() ? 0 : hexDigit(cell.back());
            cell = kDecimalCells[static_cast<std::size_t>(16 * high + low)];
        }
    }
}

FrameCheck CheckFrameOrder(TelemetryStore& store, std::string_view rawText) {
    FrameCheck result;
    const auto fail = [&store, &result](FrameFault fault, int group, std::string detail) {
        store.clearGrids();
        result.good = false;
        result.fault = fault;
        result.group = group;
        result.detail = std::move(detail);
        return result;
    };

    for (int g = 0; g < kMaxGroups; ++g) {
        const int first = GroupRow(g, 0);
        const int second = GroupRow(g, 3);
        if (store.TlmData(1, first).empty() && store.TlmData(2, first + 1).empty()) break;

        // The first and fourth lines carry the layout every line must have; their faults
        // are named first, since they also upset the parity test.
        if (rawText.size() < 6 || rawText[2] != ' ' || rawText[5] != ' ') {
            return fail(FrameFault::FirstLinesLayout, g,
                        "line 1: a byte is not followed by a single space");
        }
        if (store.TlmData(0, 0).empty()) {
            return fail(FrameFault::NoFirstByteOnLine1, g, "line 1: the first byte is missing");
        }
        if (store.TlmData(0, 3).empty()) {
            return fail(FrameFault::NoFirstByteOnLine4, g, "line 4: the first byte is missing");
        }

        const long long p0 = FrameParity(store.TlmData(0, first));
        const long long p3 = FrameParity(store.TlmData(0, second));
        if (p0 == p3) {
            return fail(FrameFault::FramesOfOneParity, g,
                        "group " + std::to_string(g + 1) + ": both frames start with an " +
                            (p0 == 0 ? "even" : "odd") + " byte");
        }

        if (p0 == 1) {
            result.exchangedGroups |= std::uint32_t{1} << g;
            for (int k = 0; k < 3; ++k) {
                for (int column = 0; column < kColumns; ++column) {
                    std::swap(store.TlmData(column, first + k), store.TlmData(column, second + k));
                }
            }
        }
    }
    return result;
}

FramesRead ReadFrames(std::string_view fileBytes, TelemetryStore& store,
                      const CellsConverted& beforeFrameOrder) {
    store.clearGrids();
    FramesRead read;
    read.rawText = ReadDataFile(fileBytes, store);
    ConvertHexCells(store);
    if (beforeFrameOrder) beforeFrameOrder(store, read.rawText);
    read.frames = CheckFrameOrder(store, read.rawText);
    return read;
}

bool IsCompleteGroup(const TelemetryStore& store, int g) {
    for (int k = 0; k < kRowsPerGroup; ++k) {
        for (int column = 0; column < kColumns; ++column) {
            if (store.TlmData(column, GroupRow(g, k)).empty()) return false;
        }
    }
    return true;
}

DecodedGroups ReadDecodedGroups(std::string_view fileBytes) {
    TelemetryStore store;
    DecodedGroups decoded;
    decoded.framesGood = ReadFrames(fileBytes, store).frames.good;
    if (!decoded.framesGood) return decoded;
    for (int g = 0; store.hasGroup(g); ++g) {
        if (!IsCompleteGroup(store, g)) continue;
        DecodedGroup group{g + 1, {}};
        group.bytes.reserve(kGroupBytes);
        for (int k = 0; k < kRowsPerGroup; ++k) {
            for (int column = 0; column < kColumns; ++column) {
                int value = 0;
                for (const char digit : store.TlmData(column, GroupRow(g, k)).view()) {
                    value = value * 10 + (digit - '0');
                }
                group.bytes += static_cast<char>(value);
            }
        }
        decoded.groups.push_back(std::move(group));
    }
    return decoded;
}

}  // namespace kestrova
