#include "cmdline/ProgramMessage.h"

#include <cctype>

namespace kestrova::cmdline {

namespace {

// "Data Error" is the decoder's own name for a file it refuses, kept as written.
constexpr std::string_view kKeptName = "Data Error";

bool upper(char c) {
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}
bool lower(char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::string ProgramMessage(std::string_view program, std::string_view message) {
    std::string text(message);
    // A sentence's first word ("Cannot", "The") is a capital and lower-case letters; a name
    // such as "SQLite" is not, and "Data Error" stays.
    const bool sentence = text.size() > 1 && upper(text[0]) && lower(text[1]) &&
                          text.compare(0, kKeptName.size(), kKeptName) != 0;
    if (sentence) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (!text.empty() && text.back() == '.' &&
        text.compare(text.size() - std::min<std::size_t>(3, text.size()), 3, "...") != 0) {
        text.pop_back();
    }
    return std::string(program) + ": " + text + "\n";
}

}  // namespace kestrova::cmdline
