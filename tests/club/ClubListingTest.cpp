// The club's listing kept on the station: listed again only when the club changed since it was
// kept, by any station, in any way, also while it was being listed; a file that cannot be used
// only means listing the club whole; and a club set up before is brought up to date with its
// passes kept.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ClubStations.h"
#include "club/ListingCache.h"
#include "club/PgCalls.h"

namespace kestrova::testing {
namespace {

using club::ClubPass;
using club::ClubReception;
using club::Listed;
using club::ListingCache;
using club::ListingMark;
using club::PgParam;

// A listing as lines to compare: each pass and its receptions, every field listed.
std::string describe(const std::vector<ClubPass>& passes) {
    std::ostringstream text;
    for (const ClubPass& pass : passes) {
        text << "pass " << pass.id << " at " << pass.time << ", " << pass.groupCount << " groups:";
        for (const ClubReception& reception : pass.receptions) {
            text << " [" << reception.id << " " << reception.station << " " << reception.fileName
                 << " at " << reception.time << " @" << reception.firstGroup << "+"
                 << reception.groupCount << " " << std::hash<std::string>()(reception.contentHash)
                 << "]";
        }
        text << "\n";
    }
    return text.str();
}

const ListingMark kMark{"0e6b2a52-8f0e-4c55-9d6e-0d5b1c7a9f31", "the club as it stands",
                        "740:745:741,743"};

// Two passes, of two receptions and of one, as a listing holds them.
std::vector<ClubPass> twoPasses() {
    ClubPass first{7, kMarch, {}, {}, {}, 9};
    first.receptions = {{"DL1AB", kMarch, "a.txt", {}, 0, 11, 6, std::string(32, 'a')},
                        {"G4XYZ", kMarch + 30, "c.txt", {}, 3, 12, 6, std::string(32, 'c')}};
    ClubPass second{8, kMarch + 600, {}, {}, {}, 3};
    second.receptions = {{"DL1AB", kMarch + 600, "b.txt", {}, 0, 13, 3, std::string(32, 'b')}};
    return {first, second};
}

TEST(ClubListingFile, AListingComesBackAsItWasKept) {
    ListingMark mark;
    std::vector<ClubPass> passes;
    ASSERT_TRUE(club::DecodeListing(club::EncodeListing(kMark, twoPasses()), mark, passes));
    EXPECT_EQ(mark.clubId, kMark.clubId);
    EXPECT_EQ(mark.identity, kMark.identity);
    EXPECT_EQ(mark.snapshot, kMark.snapshot);
    EXPECT_EQ(describe(passes), describe(twoPasses()));
    ASSERT_TRUE(club::DecodeListing(club::EncodeListing(kMark, {}), mark, passes));
    EXPECT_TRUE(passes.empty());
}

TEST(ClubListingFile, BytesThatAreNoWholeListingAreNotRead) {
    const std::string good = club::EncodeListing(kMark, twoPasses());
    const std::string noPasses = club::EncodeListing(kMark, {});
    std::vector<ClubPass> reversed = twoPasses();
    std::swap(reversed[0], reversed[1]);
    std::vector<ClubPass> unreceived = twoPasses();
    unreceived[1].receptions.clear();
    std::string anotherLayout = good;
    anotherLayout[anotherLayout.find('\n') - 1] = '2';
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"another layout", anotherLayout},
        {"cut short", good.substr(0, good.size() - 1)},
        {"a byte more", good + "x"},
        {"more passes than bytes",
         noPasses.substr(0, noPasses.size() - 8) + std::string(7, '\xff') + '\x0f'},
        {"no snapshot", club::EncodeListing({kMark.clubId, kMark.identity, "740;745"}, {})},
        {"a pass without receptions", club::EncodeListing(kMark, unreceived)},
        {"passes out of order", club::EncodeListing(kMark, reversed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListingMark mark;
        std::vector<ClubPass> passes;
        EXPECT_FALSE(club::DecodeListing(c.bytes, mark, passes));
    }
}

TEST(ClubListingFile, OnlyAUuidNamesAFile) {
    const ListingCache cache("/cache/kestrova");
    EXPECT_EQ(cache.fileOf(kMark.clubId),
              "/cache/kestrova/club-0e6b2a52-8f0e-4c55-9d6e-0d5b1c7a9f31.listing");
    EXPECT_EQ(cache.fileOf("../../0e6b2a52-8f0e-4c55-9d6e-0d5b1c7a9f"), "");
    EXPECT_EQ(cache.fileOf(""), "");
    EXPECT_EQ(ListingCache("").fileOf(kMark.clubId), "");
}

class ClubListingTest : public ClubStationsTest {
protected:
    // A reading of the club (address() unless told) from its start, as each run of a program
    // makes one, keeping its listing in cache (the test's, unless told); its passes in passes.
    Listed list(std::vector<ClubPass>& passes, const std::string& club = "",
                const ListingCache* cache = nullptr) {
        if (reader_.empty()) reader_ = makeStation("RD1ER");
        std::string error;
        const auto address = club::CheckClubAddress(
            (club.empty() ? this->address() : club) + " user=" + reader_, error);
        EXPECT_TRUE(address) << error;
        club::ClubOutcome outcome;
        const auto opened = club::Club::Connect(*address, "", outcome);
        EXPECT_NE(opened, nullptr) << outcome.message;
        Listed listed = Listed::FromClub;
        if (opened == nullptr) return listed;
        outcome = opened->listPasses(passes, cache != nullptr ? *cache : cache_, listed);
        EXPECT_TRUE(outcome.ok()) << outcome.message;
        return listed;
    }

    // The club's listing read whole now, by its keeper.
    std::string listedNow(const std::string& club = "") {
        return describe(passesOf(club.empty() ? address() : club));
    }

    // Sends groups as station's reception of a pass, file name file.
    void send(const std::string& station, const std::string& file, const std::string& groups,
              std::int64_t time, const std::string& club = "") {
        std::string error;
        const auto address = club::CheckClubAddress(
            (club.empty() ? this->address() : club) + " user=" + station, error);
        ASSERT_TRUE(address) << error;
        club::ClubOutcome outcome;
        const auto opened = club::Club::Connect(*address, "", outcome);
        ASSERT_NE(opened, nullptr) << outcome.message;
        club::PushCounts counts;
        outcome = opened->push({{time, file, groups}}, counts);
        ASSERT_TRUE(outcome.ok()) << outcome.message;
    }

    // The file the test's cache keeps the club's listing in.
    std::string listingFile() {
        const club::PgResult id = superuserOfDatabase()->run("SELECT id::text FROM kestrova.club");
        EXPECT_TRUE(id.ok() && id.rows() == 1) << id.message();
        return id.ok() && id.rows() == 1 ? cache_.fileOf(id.text(0, 0)) : "";
    }

    const ListingCache cache_{pathOf("cache")};
    std::string reader_;
};

TEST_F(ClubListingTest, AnUnchangedClubIsListedOnceThenReadFromTheCache) {
    pushTwoStations();
    std::vector<ClubPass> first;
    EXPECT_EQ(list(first), Listed::FromClub);
    EXPECT_EQ(describe(first), listedNow());
    ASSERT_EQ(first.size(), 3u);
    std::vector<ClubPass> again;
    EXPECT_EQ(list(again), Listed::FromCache);
    EXPECT_EQ(describe(again), describe(first));

    // Sending what the club holds and taking back what it never held change nothing.
    ASSERT_NO_FATAL_FAILURE(send(first_, "a.txt", satelliteGroups(1, 1, 6), kMarch));
    const club::PgResult none =
        connectAs(second_)->run("DELETE FROM kestrova.reception WHERE file_name = 'never.txt'", {});
    ASSERT_TRUE(none.ok()) << none.message();
    std::vector<ClubPass> third;
    EXPECT_EQ(list(third), Listed::FromCache);
    EXPECT_EQ(describe(third), describe(first));
}

TEST_F(ClubListingTest, EveryChangeOfTheClubIsSeenByTheNextListing) {
    pushTwoStations();
    const std::string third = makeStation("EA3QRP");
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"another station's new pass",
         [&] { send(third, "e.txt", satelliteGroups(4, 1, 5), kMarch + 1800); }},
        {"a reception joining a pass",
         [&] { send(third, "f.txt", satelliteGroups(2, 2, 5), kMarch + 620); }},
        {"a station taking back its reception",
         [&] {
             const club::PgResult taken = connectAs(second_)->run(
                 "DELETE FROM kestrova.reception WHERE file_name = 'd.txt'", {});
             ASSERT_TRUE(taken.ok() && taken.affectedRows() == 1) << taken.message();
         }},
        {"the keeper removing a pass",
         [&] {
             const club::PgResult removed = superuserOfDatabase()->run(
                 "DELETE FROM kestrova.pass WHERE id = "
                 "(SELECT pass_id FROM kestrova.reception WHERE file_name = 'b.txt')",
                 {});
             ASSERT_TRUE(removed.ok() && removed.affectedRows() == 1) << removed.message();
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        std::vector<ClubPass> before;
        list(before);
        ASSERT_NO_FATAL_FAILURE(c.change());
        std::vector<ClubPass> after;
        EXPECT_EQ(list(after), Listed::FromClub);
        EXPECT_EQ(describe(after), listedNow());
        EXPECT_NE(describe(after), describe(before));
    }
}

TEST_F(ClubListingTest, AChangeCommittedWhileTheClubIsListedIsSeenByTheNextListing) {
    pushTwoStations();
    // A station's transaction that added a pass, still open while the club is listed.
    const auto late = connectAs(first_);
    ASSERT_TRUE(late->run("BEGIN").ok());
    const club::PgResult sent = late->run(
        "WITH p AS (INSERT INTO kestrova.pass DEFAULT VALUES RETURNING id) "
        "INSERT INTO kestrova.reception (pass_id, first_group, received, file_name, groups) "
        "SELECT id, 0, $1, 'late.txt', $2 FROM p",
        {PgParam::Number(kMarch + 3600), PgParam::Bytes(satelliteGroups(5, 1, 4))});
    ASSERT_TRUE(sent.ok()) << sent.message();
    // Another station's push begun after it commits first: the open one is older than any
    // change the listing sees.
    ASSERT_NO_FATAL_FAILURE(
        send(makeStation("EA3QRP"), "e.txt", satelliteGroups(4, 1, 5), kMarch + 1800));
    std::vector<ClubPass> during;
    EXPECT_EQ(list(during), Listed::FromClub);
    EXPECT_EQ(during.size(), 4u);
    std::vector<ClubPass> unchanged;
    EXPECT_EQ(list(unchanged), Listed::FromCache);

    ASSERT_TRUE(late->run("COMMIT").ok());
    std::vector<ClubPass> after;
    EXPECT_EQ(list(after), Listed::FromClub);
    EXPECT_EQ(after.size(), 5u);
    EXPECT_EQ(describe(after), listedNow());
}

TEST_F(ClubListingTest, AClubCopiedIntoAnotherDatabaseIsListedThereAnew) {
    pushTwoStations();
    std::vector<ClubPass> original;
    list(original);
    // The copy keeps the club's number and its changes, as a restored dump would.
    const std::string copy = address() + "b";
    std::string error;
    const auto server = club::PgConnection::Connect(
        "host=" + socketFolder_ + " port=" + port_ + " dbname=postgres", superuser_, error);
    ASSERT_NE(server, nullptr) << error;
    const club::PgResult copied =
        server->run("CREATE DATABASE " + database_ + "b TEMPLATE " + database_);
    ASSERT_TRUE(copied.ok()) << copied.message();
    ASSERT_NO_FATAL_FAILURE(send(first_, "e.txt", satelliteGroups(4, 1, 5), kMarch + 1800));
    std::vector<ClubPass> grown;
    EXPECT_EQ(list(grown), Listed::FromClub);
    ASSERT_EQ(grown.size(), 4u);

    std::vector<ClubPass> ofCopy;
    EXPECT_EQ(list(ofCopy, copy), Listed::FromClub);
    EXPECT_EQ(describe(ofCopy), describe(original));
    EXPECT_EQ(describe(ofCopy), listedNow(copy));
}

TEST_F(ClubListingTest, AListingFileThatCannotBeUsedLeavesTheClubListedWhole) {
    pushTwoStations();
    std::vector<ClubPass> first;
    list(first);
    const std::string file = listingFile();
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    ListingMark mark;
    std::vector<ClubPass> kept;
    {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        ASSERT_TRUE(club::DecodeListing(bytes, mark, kept));
    }
    ListingMark refused = mark;
    refused.snapshot = "9:3:";
    const struct {
        const char* name;
        std::function<void()> spoil;
        Listed next;  // where the reading after the one that finds it spoilt lists from
    } cases[] = {
        {"damaged", [&] { std::ofstream(file, std::ios::binary) << "kestrova club listing 1\n"; },
         Listed::FromCache},
        {"a snapshot the server refuses",
         [&] { std::ofstream(file, std::ios::binary) << club::EncodeListing(refused, kept); },
         Listed::FromCache},
        {"a folder in its place",
         [&] {
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
         },
         Listed::FromClub},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        std::vector<ClubPass> passes;
        EXPECT_EQ(list(passes), Listed::FromClub);
        EXPECT_EQ(describe(passes), describe(first));
        EXPECT_EQ(list(passes), c.next);
        EXPECT_EQ(describe(passes), describe(first));
    }

    // A cache folder that cannot be made: the club is listed every time.
    const ListingCache nowhere(write("not-a-folder", "") + "/cache");
    for (int time = 0; time < 2; ++time) {
        std::vector<ClubPass> passes;
        EXPECT_EQ(list(passes, "", &nowhere), Listed::FromClub);
        EXPECT_EQ(describe(passes), describe(first));
    }
}

TEST_F(ClubListingTest, AClubOfTheSecondSchemaSetUpAgainKeepsItsPassesAndIsThenKeptListed) {
    const std::string station = makeStation("DL1AB");
    std::string old;
    ASSERT_NO_FATAL_FAILURE(clubOfAnOlderSchema("club-server-schema2.sql", station, old));
    ASSERT_NO_FATAL_FAILURE(send(station, "y.txt", satelliteGroups(1, 5, 9), kMarch + 60, old));
    ASSERT_NO_FATAL_FAILURE(send(station, "z.txt", satelliteGroups(2, 1, 3), kMarch + 600, old));
    // Read as it is, it keeps no changes: it is listed whole every time.
    std::vector<ClubPass> before;
    EXPECT_EQ(list(before, old), Listed::FromClub);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0].groupCount, 9);
    std::vector<ClubPass> again;
    EXPECT_EQ(list(again, old), Listed::FromClub);
    EXPECT_EQ(describe(again), describe(before));

    initServer(old + " user=" + superuser_);
    std::string error;
    const auto keeper = club::PgConnection::Connect(old, superuser_, error);
    ASSERT_NE(keeper, nullptr) << error;
    const club::PgResult schema = keeper->run("SELECT version FROM kestrova.club_schema", {});
    ASSERT_TRUE(schema.ok() && schema.rows() == 1) << schema.message();
    EXPECT_EQ(schema.text(0, 0), "3");
    std::vector<ClubPass> upgraded;
    EXPECT_EQ(list(upgraded, old), Listed::FromClub);
    EXPECT_EQ(describe(upgraded), describe(before));
    EXPECT_EQ(list(upgraded, old), Listed::FromCache);
    EXPECT_EQ(describe(upgraded), describe(before));

    ASSERT_NO_FATAL_FAILURE(send(station, "w.txt", satelliteGroups(3, 1, 2), kMarch + 1200, old));
    std::vector<ClubPass> after;
    EXPECT_EQ(list(after, old), Listed::FromClub);
    EXPECT_EQ(after.size(), 3u);
    EXPECT_EQ(describe(after), listedNow(old));
}

}  // namespace
}  // namespace kestrova::testing
