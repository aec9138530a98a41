#pragma once

// The listing of a club's passes (without their groups) as this station last read it, kept
// in a file of the cache folder, so that a reading asks the club only whether anything
// changed since, instead of listing every reception again. A listing is kept with the mark
// of the club it was read from: which club, as it stood (ListingMark::identity), and the
// server's snapshot it was read in, from which the club tells whether it changed since.

#include <string>
#include <string_view>
#include <vector>

#include "club/Club.h"

namespace kestrova::club {

// Where and when a listing was read.
struct ListingMark {
    // The club's own number (a UUID), which names the file it is kept in.
    std::string clubId;
    // The club's number, database, tables and server start together: a club restored from
    // a dump or started from a backup keeps its number but not this.
    std::string identity;
    // The server's snapshot the listing was read in, as PostgreSQL writes a pg_snapshot
    // ("xmin:xmax:xip,...").
    std::string snapshot;
};

// The bytes of a kept listing: mark and passes (their groups and conflicts left out).
[[nodiscard]] std::string EncodeListing(const ListingMark& mark,
                                        const std::vector<ClubPass>& passes);
// The mark and passes of bytes made by EncodeListing; false, with both left in any state,
// when they are not such bytes of this program's layout (another file, a damaged one).
[[nodiscard]] bool DecodeListing(std::string_view bytes, ListingMark& mark,
                                 std::vector<ClubPass>& passes);

// The listings kept in one folder, a file for each club. Nothing is ever required of the
// files: one that cannot be read or written only means the next reading lists the club
// whole.
class ListingCache {
public:
    // folder: the cache folder (that of ValuesCachePath()); empty keeps nothing.
    explicit ListingCache(std::string folder) : folder_(std::move(folder)) {}

    // The listing kept of the club now is (now.clubId and now.identity; now.snapshot is not
    // looked at): its passes, and its mark's snapshot in snapshot. False when none is kept
    // of the club as it stands, or it cannot be read.
    [[nodiscard]] bool find(const ListingMark& now, std::string& snapshot,
                            std::vector<ClubPass>& passes) const;
    // Keeps passes, listed without groups in mark, in place of the club's listing kept
    // before, whole or not at all.
    void keep(const ListingMark& mark, const std::vector<ClubPass>& passes) const;

    // The file the listing of club clubId is kept in; empty for a number that is not a
    // UUID's text, which is no name to make a path of.
    [[nodiscard]] std::string fileOf(std::string_view clubId) const;

private:
    std::string folder_;
};

}  // namespace kestrova::club
