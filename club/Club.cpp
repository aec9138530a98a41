#include "club/Club.h"

#include "club/PgCalls.h"

namespace kestrova::club {

Club::Club(std::unique_ptr<PgConnection> connection, ClubAddress address, std::string station)
    : connection_(std::move(connection)),
      address_(std::move(address)),
      station_(std::move(station)) {}

Club::~Club() = default;

std::unique_ptr<Club> Club::Connect(const ClubAddress& address, const std::string& station,
                                    ClubOutcome& outcome) {
    std::string reason;
    auto connection = PgConnection::Connect(address.connection, station, reason);
    if (connection == nullptr) {
        outcome = {ClubStatus::Unreachable,
                   "the club \"" + address.shown + "\" cannot be reached: " + reason};
        return nullptr;
    }
    const PgResult login = connection->run("SELECT current_user", {});
    if (!login.ok()) {
        outcome = {ClubStatus::Unreachable,
                   "the club \"" + address.shown + "\" cannot be reached: " + login.message()};
        return nullptr;
    }
    // The club's statements are small, but the planner's guesses for the joins of passes
    // are not, and compiling them (JIT) would take a second each time.
    const PgResult quick = connection->run("SET jit = off");
    if (!quick.ok()) {
        outcome = {ClubStatus::Unreachable,
                   "the club \"" + address.shown + "\" cannot be reached: " + quick.message()};
        return nullptr;
    }
    outcome = {};
    return std::unique_ptr<Club>(
        new Club(std::move(connection), address, std::string(login.text(0, 0))));
}

ClubOutcome Club::failure(const std::string& doing, const std::string& sqlState,
                          const std::string& reason) const {
    const std::string club = "the club \"" + address_.shown + "\"";
    // 42501: insufficient privilege; 3F000 and 42P01: no such schema or table.
    if (sqlState == "42501") {
        return {ClubStatus::Refused,
                club + " refused " + doing + " to \"" + station_ + "\": " + reason};
    }
    if (sqlState == "3F000" || sqlState == "42P01") {
        return {ClubStatus::NotSetUp, club +
                                          " holds no club archive; its keeper sets it up "
                                          "with kestrova-cli archive init-server"};
    }
    if (connection_->broken()) {
        return {ClubStatus::Unreachable, club + " cannot be reached: " + reason};
    }
    return {ClubStatus::Failed, club + " failed " + doing + ": " + reason};
}

ClubOutcome Club::initServer(const std::string& setupSql) {
    PgResult result = connection_->run("BEGIN;\n" + setupSql + "\nCOMMIT;");
    if (!result.ok()) {
        const ClubOutcome outcome =
            failure("to set up the club archive", result.sqlState(), result.message());
        connection_->run("ROLLBACK");
        return outcome;
    }
    return {};
}

}  // namespace kestrova::club
