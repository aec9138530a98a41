#pragma once

// How the archive knows a pass: by its decoded content, read again from its raw text, with
// a hash to find the candidates and a rule for a pass typed in again with corrections.

#include <string>
#include <string_view>
#include <vector>

namespace kestrova::archive {

// A hash of a pass's content (64-bit FNV-1a, 16 hexadecimal digits). Equal contents have
// equal hashes; the archive compares the contents themselves before calling two passes
// the same.
[[nodiscard]] std::string ContentHash(const std::string& content);

// What identifies a pass (see addPasses), read from the raw text of a decoded file.
struct PassContent {
    // Every complete group's 60 bytes, even frame first; the raw text itself when it holds
    // no complete group.
    std::string bytes;
    std::vector<int> completeGroups;  // their numbers, 1-based
};
[[nodiscard]] PassContent ReadPassContent(const std::string& rawText);

// Whether one pass's groups repeat the other's at the same places, as far as both go,
// each group equal or corrected in at most kCorrectedBytes bytes. The contents are
// PassContent::bytes.
[[nodiscard]] bool RepeatsGroups(std::string_view earlier, std::string_view later);

}  // namespace kestrova::archive
