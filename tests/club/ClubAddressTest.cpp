#include "club/ClubAddress.h"

#include <gtest/gtest.h>

namespace kestrova::club {
namespace {

TEST(ClubAddressTest, ToldApartFromArchiveFiles) {
    const struct {
        const char* text;
        bool club;
    } cases[] = {
        {"postgresql://club.example.org/ks41", true},
        {"postgres://club.example.org/ks41", true},
        {"service=kestrova-club", true},
        {"host=/run/postgresql dbname=club", true},
        {" dbname = club", true},
        {"archive.sqlite", false},
        {"/home/me/archive.sqlite", false},
        {"./service=x.sqlite", false},
        {"Service=x", false},
        {"=x", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsClubAddress(c.text), c.club);
    }
}

TEST(ClubAddressTest, AnAddressWithAPasswordIsRefusedWithoutRepeatingIt) {
    for (const char* text : {"postgresql://dl1ab:Secret42@club.example.org/ks41",
                             "postgresql://club.example.org/ks41?password=Secret42",
                             "host=club.example.org password=Secret42 dbname=ks41",
                             "service=kestrova-club password='Secret42'"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(CheckClubAddress(text, error));
        EXPECT_NE(error.find("~/.pgpass"), std::string::npos) << error;
        EXPECT_EQ(error.find("Secret42"), std::string::npos) << error;
    }
}

TEST(ClubAddressTest, AnAddressWithoutPasswordIsUsedAsGiven) {
    for (const char* text : {"postgresql://dl1ab@club.example.org:5433/ks41?sslmode=verify-full",
                             "service=kestrova-club", "host=/tmp dbname=club sslmode=disable"}) {
        SCOPED_TRACE(text);
        std::string error;
        const auto address = CheckClubAddress(text, error);
        ASSERT_TRUE(address) << error;
        EXPECT_EQ(address->connection, text);
        EXPECT_EQ(address->shown, text);
    }
}

TEST(ClubAddressTest, WordsLibpqCannotReadAreNamed) {
    std::string error;
    EXPECT_FALSE(CheckClubAddress("host=club colour=blue", error));
    EXPECT_EQ(error, "the club address cannot be read: invalid connection option \"colour\"");
}

TEST(ClubAddressTest, StationNamesAreCallSigns) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"DL1AB", true},
        {"dl1ab", true},
        {"PA/DL1AB-2", true},
        {"", false},
        {"DL1 AB", false},
        {"DL1AB\"", false},
        {"DL1AB;", false},
        {"ÄB1CD", false},
        {"ABCDEFGHIJKLMNOPQRST", true},
        {"ABCDEFGHIJKLMNOPQRSTU", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsStationName(c.name), c.valid);
    }
}

}  // namespace
}  // namespace kestrova::club
