#pragma once

// How kestrova names a club archive: a PostgreSQL connection, as a URI
// (postgresql://host/db) or as libpq's key=value words ("service=kestrova-club").
// Passwords never travel in the address: they belong in libpq's password file
// (~/.pgpass) or service file, so that they appear neither in `ps` nor in a message.

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::club {

// Whether an --archive or KESTROVA_ARCHIVE text names a club rather than a SQLite file:
// a postgresql:// or postgres:// URI, or key=value words starting with a keyword.
[[nodiscard]] bool IsClubAddress(std::string_view text);

// A club address checked for use.
struct ClubAddress {
    std::string connection;  // handed to libpq as it is
    std::string shown;       // for messages: the address as given (it holds no password)
};

// Checks text as a club address. Returns the address, or nothing with error set to a
// sentence for the user: the words cannot be read, or they hold a password (which the
// sentence never repeats).
[[nodiscard]] std::optional<ClubAddress> CheckClubAddress(const std::string& text,
                                                          std::string& error);

// A station's name, its call sign, as the club knows it (its login): letters, digits, '/'
// and '-', 1 to 20 characters.
[[nodiscard]] bool IsStationName(std::string_view name);

}  // namespace kestrova::club
