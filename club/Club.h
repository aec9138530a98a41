#pragma once

// The club archive: the passes of many stations in one PostgreSQL database, each pass
// once with every station's reception of it. This is the one door to the club for the
// command line and the desktop program. Standard library and libpq only.

#include <memory>
#include <string>

#include "club/ClubAddress.h"

namespace kestrova::club {

class PgConnection;

enum class ClubStatus {
    Ok,
    Unreachable,  // no connection (server down, wrong address, login refused)
    NotSetUp,     // the database holds no club archive: init-server was never run
    Refused,      // the login may not do this (a station's role asked a keeper's work)
    Failed,       // anything else: the server's reason is in message
};

struct ClubOutcome {
    ClubStatus status = ClubStatus::Ok;
    // A sentence for the user naming the club and the reason; empty when Ok.
    std::string message;

    bool ok() const { return status == ClubStatus::Ok; }
};

// An open connection to a club. Owns the connection.
class Club {
public:
    // Connects to the club at address; station, when not empty, is the login unless the
    // address names one. Returns nullptr with outcome set when the server cannot be
    // reached; whether a club archive is set up there is learnt by the first use.
    [[nodiscard]] static std::unique_ptr<Club> Connect(const ClubAddress& address,
                                                       const std::string& station,
                                                       ClubOutcome& outcome);
    ~Club();
    Club(const Club&) = delete;
    Club& operator=(const Club&) = delete;

    const ClubAddress& address() const { return address_; }
    // The login, which names this station's receptions.
    const std::string& station() const { return station_; }

    // Runs the club's setup SQL (the shipped club-server.sql) in one transaction: the
    // schema and the roles kestrova_station and kestrova_keeper. Running it again changes
    // nothing. Needs a login that may create roles and tables.
    [[nodiscard]] ClubOutcome initServer(const std::string& setupSql);

private:
    Club(std::unique_ptr<PgConnection> connection, ClubAddress address, std::string station);
    // The outcome of a failed statement, worded for the user.
    ClubOutcome failure(const std::string& doing, const std::string& sqlState,
                        const std::string& reason) const;

    std::unique_ptr<PgConnection> connection_;
    ClubAddress address_;
    std::string station_;
};

}  // namespace kestrova::club
