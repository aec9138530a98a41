// Setting up a club archive on a real server, and what each login may do there.

#include <gtest/gtest.h>

#include "ClubServerFixture.h"
#include "RunCli.h"

namespace kestrova::testing {
namespace {

using club::PgParam;

class ClubSetupTest : public ClubServerTest {
protected:
    void initServer() {
        const CliRun run = RunCli({"archive", "init-server", keeperAddress()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
};

TEST_F(ClubSetupTest, InitServerSetsTheClubUpAndAgainChangesNothing) {
    for (int time = 0; time < 2; ++time) {
        const CliRun run = RunCli({"archive", "init-server", keeperAddress()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "set up the club archive at \"" + keeperAddress() +
                               "\": stations log in as members of kestrova_station, keepers "
                               "of kestrova_keeper\n");
        EXPECT_EQ(run.err, "");
    }
    const club::PgResult schema =
        superuserOfDatabase()->run("SELECT version FROM kestrova.club_schema", {});
    ASSERT_TRUE(schema.ok()) << schema.message();
    ASSERT_EQ(schema.rows(), 1);
    EXPECT_EQ(schema.text(0, 0), "3");
}

TEST_F(ClubSetupTest, AStationsLoginCannotSetTheClubUp) {
    const std::string station = makeStation("DL1AB");
    const CliRun run = RunCli({"archive", "init-server", address() + " user=" + station});
    EXPECT_EQ(run.exitCode, 69);
    EXPECT_NE(run.err.find("kestrova-cli: the club \"" + address() + " user=" + station +
                           "\" refused to set up the club archive to \"" + station + "\": "),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(superuserOfDatabase()->run("SELECT FROM kestrova.pass", {}).ok());
}

TEST_F(ClubSetupTest, AnAddressWithAPasswordIsRefusedBeforeAnyConnection) {
    const CliRun run = RunCli({"archive", "init-server",
                               "postgresql://" + superuser_ + ":Secret42@%2F/" + database_ +
                                   "?host=" + socketFolder_ + "&port=" + port_});
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.err.find("Secret42"), std::string::npos) << run.err;
    EXPECT_FALSE(superuserOfDatabase()->run("SELECT FROM kestrova.pass", {}).ok());
}

TEST_F(ClubSetupTest, SslModeIsHonoured) {
    // The test server speaks no SSL: a club that must be reached over SSL is not reached.
    // (Over a unix socket libpq uses no SSL whatever sslmode says.)
    const CliRun run =
        RunCli({"archive", "init-server",
                "host=127.0.0.1 port=" + port_ + " dbname=" + database_ + " sslmode=require"});
    EXPECT_EQ(run.exitCode, 69);
    EXPECT_NE(run.err.find("cannot be reached"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("SSL"), std::string::npos) << run.err;
}

TEST_F(ClubSetupTest, AnUnreachableServerIsNamedWithTheReason) {
    const CliRun run = RunCli({"archive", "init-server", "host=" + dir_.string() + " dbname=club"});
    EXPECT_EQ(run.exitCode, 69);
    EXPECT_EQ(run.err.rfind("kestrova-cli: the club \"host=" + dir_.string() +
                                " dbname=club\" cannot be reached: ",
                            0),
              0u)
        << run.err;
}

TEST_F(ClubSetupTest, AStationCannotRemoveOrChangeAnotherStationsReception) {
    initServer();
    const std::string first = makeStation("DL1AB");
    const std::string second = makeStation("G4XYZ");
    const std::string keeper = makeStation("KEEPER");
    ASSERT_TRUE(superuserOfDatabase()->run("GRANT kestrova_keeper TO \"" + keeper + "\"").ok());
    const auto firstStation = connectAs(first);
    const auto secondStation = connectAs(second);
    const auto keeperStation = connectAs(keeper);
    ASSERT_TRUE(firstStation && secondStation && keeperStation);

    const club::PgResult pass =
        firstStation->run("INSERT INTO kestrova.pass DEFAULT VALUES RETURNING id", {});
    ASSERT_TRUE(pass.ok()) << pass.message();
    const std::string passId(pass.text(0, 0));
    const std::string groups(60, '\x5a');
    const club::PgResult reception = firstStation->run(
        "INSERT INTO kestrova.reception (pass_id, first_group, received, file_name, groups) "
        "VALUES ($1, 0, 1700000000, 'pass.txt', $2) RETURNING id, station",
        {PgParam::Text(passId), PgParam::Bytes(groups)});
    ASSERT_TRUE(reception.ok()) << reception.message();
    EXPECT_EQ(reception.text(0, 1), first);
    const std::string receptionId(reception.text(0, 0));
    const auto receptionHolds = [&](const std::string& where) {
        const club::PgResult row = keeperStation->run(
            "SELECT station, file_name, groups FROM kestrova.reception WHERE id = $1",
            {PgParam::Text(receptionId)});
        SCOPED_TRACE(where);
        ASSERT_TRUE(row.ok()) << row.message();
        ASSERT_EQ(row.rows(), 1);
        EXPECT_EQ(row.text(0, 0), first);
        EXPECT_EQ(row.text(0, 1), "pass.txt");
        EXPECT_EQ(row.bytes(0, 2), groups);
    };

    // Everyone reads everything.
    const club::PgResult seen = secondStation->run(
        "SELECT station FROM kestrova.reception WHERE id = $1", {PgParam::Text(receptionId)});
    ASSERT_TRUE(seen.ok()) << seen.message();
    EXPECT_EQ(seen.rows(), 1);

    const struct {
        const char* what;
        const char* sql;
    } attempts[] = {
        {"change its file name",
         "UPDATE kestrova.reception SET file_name = 'mine.txt' WHERE id = $1"},
        {"take it over", "UPDATE kestrova.reception SET station = current_user WHERE id = $1"},
        {"remove its pass",
         "DELETE FROM kestrova.pass WHERE id = (SELECT pass_id FROM "
         "kestrova.reception WHERE id = $1)"},
        {"add a reception in its name",
         "INSERT INTO kestrova.reception (pass_id, first_group, station, received, file_name, "
         "groups) SELECT pass_id, 1, station, received, file_name, groups FROM "
         "kestrova.reception WHERE id = $1"},
        {"add a group to it",
         "INSERT INTO kestrova.reception_group (group_bytes, reception_id) VALUES ('x', $1)"},
    };
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        const club::PgResult refused =
            secondStation->run(attempt.sql, {PgParam::Text(receptionId)});
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.sqlState(), "42501") << refused.message();
        receptionHolds(attempt.what);
    }
    // Row-level security hides another station's reception from its removal.
    const club::PgResult removed = secondStation->run(
        "DELETE FROM kestrova.reception WHERE id = $1", {PgParam::Text(receptionId)});
    ASSERT_TRUE(removed.ok()) << removed.message();
    EXPECT_EQ(removed.affectedRows(), 0);
    receptionHolds("remove it");

    // Its own station may remove it, and the keeper the pass.
    const club::PgResult ownRemoval = firstStation->run(
        "DELETE FROM kestrova.reception WHERE id = $1", {PgParam::Text(receptionId)});
    ASSERT_TRUE(ownRemoval.ok()) << ownRemoval.message();
    EXPECT_EQ(ownRemoval.affectedRows(), 1);
    const club::PgResult passRemoval =
        keeperStation->run("DELETE FROM kestrova.pass WHERE id = $1", {PgParam::Text(passId)});
    ASSERT_TRUE(passRemoval.ok()) << passRemoval.message();
    EXPECT_EQ(passRemoval.affectedRows(), 1);
}

}  // namespace
}  // namespace kestrova::testing
