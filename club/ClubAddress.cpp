/*
 * Tells club addresses from file paths, checks them with libpq's own parser, and checks station
 * names. IsClubAddress looks only at the start of the text; CheckClubAddress parses it whole and
 * refuses any address that sets a password, so the text can be shown in messages as it is.
 */
#include "club/ClubAddress.h"

#include <libpq-fe.h>

#include <memory>

namespace kestrova::club {

namespace {

// substr clamps to the text's length, so a text shorter than start compares unequal instead of
// failing.
bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// Lets unique_ptr free the parsed options with PQconninfoFree on every return path.
struct ConnInfoFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

}  // namespace

// Example: "  host = club" passes, blanks around the keyword being skipped; "Host=club" fails on
// the capital, and "dbname" alone fails for want of '='.
bool IsClubAddress(std::string_view text) {
    if (startsWith(text, "postgresql://") || startsWith(text, "postgres://")) return true;
    // key=value words start with a keyword of lower-case letters and underscores.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t keyword = i;
    while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || text[i] == '_')) ++i;
    if (i == keyword) return false;
    while (i < text.size() && text[i] == ' ') ++i;
    return i < text.size() && text[i] == '=';
}

std::optional<ClubAddress> CheckClubAddress(const std::string& text, std::string& error) {
    char* parseError = nullptr;
    const std::unique_ptr<PQconninfoOption, ConnInfoFree> options(
        PQconninfoParse(text.c_str(), &parseError));
    if (options == nullptr) {
        // libpq's reason names the faulty word only, never a password's value.
        error = "the club address cannot be read: " +
                std::string(parseError != nullptr ? parseError : "out of memory");
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        // libpq's message ends in a newline, trimmed above so it closes the sentence; the message
        // itself is then freed with libpq's own call.
        PQfreemem(parseError);
        return std::nullopt;
    }
    // The option array ends with an entry whose keyword is null; a password given in a URI or in
    // key=value words shows as a non-null val.
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        if (std::string_view(option->keyword) == "password" && option->val != nullptr) {
            error =
                "the club address holds a password, which would show in the list of processes "
                "and in messages; put it in the password file ~/.pgpass or in a service file "
                "(~/.pg_service.conf) and leave it out of the address";
            return std::nullopt;
        }
    }
    return ClubAddress{text, text};
}

bool IsStationName(std::string_view name) {
    // Example: "AB1CD-2" passes; an empty name, one of 21 characters, or one holding a space or
    // '_' fails.
    if (name.empty() || name.size() > 20) return false;
    for (const char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '/' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace kestrova::club
