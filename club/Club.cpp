/*
 * Opens a connection to a club and words each failure of its statements as a ClubOutcome for the
 * user. Connect makes the libpq connection, reads the login name back from the server and turns
 * JIT off before handing back a Club; a failed step gives nullptr with an Unreachable or Stopped
 * outcome. ClubStop is shared with another thread: stop() sets its flag and shuts down whichever
 * socket watch() registered, so a wait on the server returns.
 */
#include "club/Club.h"

#include <sys/socket.h>

#include "club/PgCalls.h"

namespace kestrova::club {

// The flag and the shutdown happen under the mutex that watch() takes, so a socket is either
// registered before this runs and gets shut down, or watch() sees stopped_ and refuses it.
void ClubStop::stop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
}

// Returns false without registering when stop() already ran, so the caller can give up instead of
// waiting where no later stop() would reach it.
bool ClubStop::watch(int socket) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return false;
    socket_ = socket;
    return true;
}

// Clears the socket so that a later stop() shuts down nothing the connection has finished with.
void ClubStop::unwatch() {
    const std::lock_guard<std::mutex> lock(mutex_);
    socket_ = -1;
}

Club::Club(std::unique_ptr<PgConnection> connection, ClubAddress address, std::string station,
           ClubStop* stop)
    : connection_(std::move(connection)),
      address_(std::move(address)),
      station_(std::move(station)),
      stop_(stop) {}

Club::~Club() = default;

std::unique_ptr<Club> Club::Connect(const ClubAddress& address, const std::string& station,
                                    ClubOutcome& outcome, ClubStop* stop) {
    // A failure after stop() was called is reported as Stopped, since the stop is what cut the
    // work short; otherwise Unreachable carries libpq's or the server's reason.
    const auto unreachable = [&](const std::string& reason) {
        outcome = stop != nullptr && stop->stopped()
                      ? ClubOutcome{ClubStatus::Stopped,
                                    "the work at the club \"" + address.shown + "\" was stopped"}
                      : ClubOutcome{ClubStatus::Unreachable, "the club \"" + address.shown +
                                                                 "\" cannot be reached: " + reason};
        return nullptr;
    };
    std::string reason;
    auto connection =
        PgConnection::Connect(address.connection, station, reason, stop, kStoppableConnectSeconds);
    if (connection == nullptr) return unreachable(reason);
    // The login is read back from the server, so station_ is the role actually in use, also when
    // the address names a login other than station.
    const PgResult login = connection->run("SELECT current_user", {});
    if (!login.ok()) return unreachable(login.message());
    // The club's statements are small, but the planner's guesses for the joins of passes
    // are not, and compiling them (JIT) would take a second each time.
    const PgResult quick = connection->run("SET jit = off");
    if (!quick.ok()) return unreachable(quick.message());
    outcome = {};
    return std::unique_ptr<Club>(
        new Club(std::move(connection), address, std::string(login.text(0, 0)), stop));
}

// The stop check comes first, so a statement cut short by stop() reads as Stopped whatever
// SQLSTATE it failed with; other failures on a broken connection become Unreachable.
ClubOutcome Club::failure(const std::string& doing, const std::string& sqlState,
                          const std::string& reason) const {
    const std::string club = "the club \"" + address_.shown + "\"";
    if (stop_ != nullptr && stop_->stopped()) return stoppedOutcome();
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
    // 42703: no such column, which a club set up by an older kestrova lacks.
    if (sqlState == "42703") {
        return {ClubStatus::NotSetUp, club +
                                          " was set up by an older kestrova; its keeper brings "
                                          "it up to date with kestrova-cli archive init-server"};
    }
    if (connection_->broken()) {
        return {ClubStatus::Unreachable, club + " cannot be reached: " + reason};
    }
    return {ClubStatus::Failed, club + " failed " + doing + ": " + reason};
}

ClubOutcome Club::stoppedOutcome() const {
    return {ClubStatus::Stopped, "the work at the club \"" + address_.shown + "\" was stopped"};
}

ClubOutcome Club::initServer(const std::string& setupSql) {
    // The outcome is worded before ROLLBACK, so it carries the setup's own error; the ROLLBACK
    // only ends the failed transaction, and its result is not looked at.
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
