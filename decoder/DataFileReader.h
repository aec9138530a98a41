#pragma once

// The first stages of a decode: the data file's bytes into the TlmData grid, the cells
// from hexadecimal to decimal text, and the test and mending of the frame order.
//
// A data file is lines of ten two-digit hexadecimal bytes separated by single spaces
// ("9C 03 63 08 01 5B 00 01 00 00"); six lines make a group of two frames.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/DecodeOutcome.h"
#include "decoder/TlmStore.h"

namespace kestrova {

// A real data file is a few kilobytes; anything larger was picked by mistake.
inline constexpr std::uintmax_t kMaxDataFileBytes = 1024 * 1024;

struct LoadedFile {
    DecodeOutcome outcome;  // Unreadable or TooLarge with a message naming the file
    std::string bytes;      // the whole file when the outcome is Ok
};

// Reads a whole data file. Folders, devices and files over kMaxDataFileBytes are
// refused without reading them.
[[nodiscard]] LoadedFile LoadDataFile(const std::string& path);

// The name that stands for standard input where a data file's path is expected.
inline const std::string kStandardInputName = "-";

// Reads standard input to its end, as LoadDataFile reads a file: the same 1 MiB limit and
// messages, with the input named kStandardInputName. A pipe or terminal is read; a folder
// is refused.
[[nodiscard]] LoadedFile LoadStandardInput();

// Splits the file into lines (a line ends at CR, CR LF or a lone LF), puts the cells of
// the first 120 lines into TlmData rows 0.., sets GroupTotal to lines / 6 rounded half
// to even (held at 32767 for absurdly long files) and returns the raw text: every line
// followed by CR LF. Rows beyond the file's lines are left as they are.
[[nodiscard]] std::string ReadDataFile(std::string_view fileBytes, TelemetryStore& store);

// Rewrites TlmData cells as the decimal text of their two hexadecimal digits, row by row,
// up to the first row whose cell (1, row) is empty. Characters that are not hexadecimal
// digits count 0, so conversion never fails.
void ConvertHexCells(TelemetryStore& store);

// The lowest bit of a frame's first byte as CheckFrameOrder reads it from its cell: the
// cell's numeric value as a whole number, modulo 2 (negative for a negative number).
[[nodiscard]] long long FrameParity(const CellText& cell);

// Why the frame order test failed.
enum class FrameFault {
    None,
    FirstLinesLayout,    // line 1 lacks a single space after its first or second byte
    NoFirstByteOnLine1,  // cell (0, 0) is empty
    NoFirstByteOnLine4,  // cell (0, 3) is empty
    FramesOfOneParity,   // both frames of group `group` start with an even, or an odd, byte
};

struct FrameCheck {
    bool good = true;
    std::string detail;  // where and why the data is in error, when it is
    FrameFault fault = FrameFault::None;
    int group = -1;  // the group being examined when the test failed; -1 when good
    // Bit g is set when the frames of group g were exchanged (it began with the odd frame).
    std::uint32_t exchangedGroups = 0;
};

// Tests the layout of the file's first lines and the frame parity of every group and
// puts the even frame of each group first. On an error both grids are cleared.
[[nodiscard]] FrameCheck CheckFrameOrder(TelemetryStore& store, std::string_view rawText);

// A data file read as the decoder reads it: the raw text and the verdict of the frame test.
struct FramesRead {
    std::string rawText;  // as ReadDataFile returns it, also for a "Data Error"
    FrameCheck frames;
};

// Called once the cells are converted and before the frame test exchanges or clears them,
// with the store and the raw text.
using CellsConverted = std::function<void(const TelemetryStore& store, const std::string& rawText)>;

// The reader's stages in their order, the one way every part of the program reads a data
// file's frames: ReadDataFile, ConvertHexCells, CheckFrameOrder. The store's grids are
// cleared first, so that rows of an earlier, longer file are never read as this file's.
[[nodiscard]] FramesRead ReadFrames(std::string_view fileBytes, TelemetryStore& store,
                                    const CellsConverted& beforeFrameOrder = {});

// The bytes of a group as the decoder reads them: its 60 bytes, even frame first.
inline constexpr std::size_t kGroupBytes = kRowsPerGroup * kColumns;

// Whether group g of a store that ReadFrames filled holds all its 60 bytes (no row or
// byte missing).
[[nodiscard]] bool IsCompleteGroup(const TelemetryStore& store, int g);

// A data file's groups as the decoder reads them (through ReadFrames): the number (from 1)
// and the 60 bytes of every complete group, in file order. A group with rows or bytes
// missing is left out; none at all when the file ends in "Data Error" (framesGood false).
struct DecodedGroup {
    int number = 0;
    std::string bytes;
};
struct DecodedGroups {
    bool framesGood = false;
    std::vector<DecodedGroup> groups;
};
[[nodiscard]] DecodedGroups ReadDecodedGroups(std::string_view fileBytes);

}  // namespace kestrova
