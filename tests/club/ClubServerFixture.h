#pragma once

// A test fixture with a database of its own on the throwaway PostgreSQL server that the
// ctest fixture ClubServer starts (test-server.sh), and logins made for its stations.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>

#include "TempFolderTest.h"
#include "club/PgCalls.h"

namespace kestrova::testing {

class ClubServerTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // The values decoded from a club's groups are cached in the test's folder, not the
        // user's, for the programs the test runs too.
        ::setenv("XDG_CACHE_HOME", pathOf("cache").c_str(), 1);
        std::ifstream state(KESTROVA_CLUB_SERVER_STATE);
        ASSERT_TRUE(std::getline(state, socketFolder_) && std::getline(state, superuser_) &&
                    std::getline(state, port_))
            << "no test server: run the club tests through ctest, whose fixture ClubServer "
               "starts it";
        static std::atomic<int> made{0};
        suffix_ = std::to_string(::getpid()) + "x" + std::to_string(made++);
        database_ = "club" + suffix_;
        std::string error;
        auto server = club::PgConnection::Connect(
            "host=" + socketFolder_ + " port=" + port_ + " dbname=postgres", superuser_, error);
        ASSERT_NE(server, nullptr) << error;
        // Names made by the test itself, not values from outside: no parameter can stand
        // for a name in CREATE DATABASE.
        const club::PgResult created = server->run("CREATE DATABASE " + database_);
        ASSERT_TRUE(created.ok()) << created.message();
    }

    void TearDown() override {
        std::string error;
        if (auto server = club::PgConnection::Connect(
                "host=" + socketFolder_ + " port=" + port_ + " dbname=postgres", superuser_,
                error)) {
            server->run("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
            server->run("DROP DATABASE IF EXISTS " + database_ + "b WITH (FORCE)");
        }
        ::unsetenv("XDG_CACHE_HOME");
        TempFolderTest::TearDown();
    }

    // A second database of the test, for a second club: its address, no login in it.
    std::string secondClub() {
        std::string error;
        auto server = club::PgConnection::Connect(
            "host=" + socketFolder_ + " port=" + port_ + " dbname=postgres", superuser_, error);
        EXPECT_NE(server, nullptr) << error;
        if (server == nullptr) return "";
        const club::PgResult created = server->run("CREATE DATABASE " + database_ + "b");
        EXPECT_TRUE(created.ok()) << created.message();
        return "host=" + socketFolder_ + " port=" + port_ + " dbname=" + database_ + "b";
    }

    // The test's database on the server, as kestrova names a club; no login in it.
    std::string address() const {
        return "host=" + socketFolder_ + " port=" + port_ + " dbname=" + database_;
    }
    // The same, logged in as the server's superuser, who may set the club up.
    std::string keeperAddress() const { return address() + " user=" + superuser_; }

    // A station's login name, unique to this test, made a member of role.
    std::string makeStation(const std::string& call, const std::string& role = "kestrova_station") {
        const std::string name = call + "-" + suffix_;
        // The club's roles belong to the whole server: a test that logs a station in before
        // any club was set up on it makes them as the club's set-up does.
        const club::PgResult group =
            superuserOfDatabase()->run("DO $$ BEGIN CREATE ROLE " + role +
                                       " NOLOGIN; EXCEPTION WHEN duplicate_object OR "
                                       "unique_violation THEN NULL; END $$");
        EXPECT_TRUE(group.ok()) << group.message();
        const club::PgResult made =
            superuserOfDatabase()->run("CREATE ROLE \"" + name + "\" LOGIN IN ROLE " + role);
        EXPECT_TRUE(made.ok()) << made.message();
        return name;
    }

    // A connection to the test's database as login.
    std::unique_ptr<club::PgConnection> connectAs(const std::string& login) {
        std::string error;
        auto connection = club::PgConnection::Connect(address(), login, error);
        EXPECT_NE(connection, nullptr) << error;
        return connection;
    }

    std::unique_ptr<club::PgConnection> superuserOfDatabase() { return connectAs(superuser_); }

    std::string socketFolder_;
    std::string superuser_;
    std::string port_;  // also on 127.0.0.1, where the server takes no login
    std::string suffix_;
    std::string database_;
};

}  // namespace kestrova::testing
