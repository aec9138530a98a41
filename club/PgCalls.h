#pragma once

// The club's thin layer over libpq: a connection, a result, and statements whose values
// always travel as bound parameters, never inside the SQL text. Only the club's own
// files include it. A libpq call new to the club goes into LibpqOnDemand.cpp too (the
// link names a missing one).

#include <libpq-fe.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::club {

class ClubStop;

// libpq's message, of one line or several, as one line. libpq words a reason, then on an
// indented line a hint that begins a sentence of its own without a full stop before it, and
// wraps a long sentence onto indented lines: a line that begins with a capital becomes a
// sentence of its own, one that does not goes on the sentence before. Without a full stop
// at its end, as libpq's own one-line messages are.
[[nodiscard]] std::string PgMessageLine(const char* text);

// One bound value: text, bytes sent as they are (bytea), or SQL's null.
struct PgParam {
    std::string value;
    bool binary = false;
    bool null = false;

    static PgParam Text(std::string text) { return {std::move(text), false, false}; }
    static PgParam Number(std::int64_t number) { return {std::to_string(number), false, false}; }
    static PgParam Bytes(std::string bytes) { return {std::move(bytes), true, false}; }
    static PgParam Null() { return {"", false, true}; }
    // Arrays travel in the server's binary array form, one element after another, so that
    // no element needs quoting: bytea[], text[] and bigint[].
    static PgParam BytesArray(const std::vector<std::string_view>& values);
    static PgParam TextArray(const std::vector<std::string>& values);
    static PgParam NumberArray(const std::vector<std::int64_t>& values);
};

// The form a statement's values come back in: text, or the server's binary form, which
// needs no parsing and carries bytea as the bytes themselves (half the size of their text).
enum class PgResults { Text, Binary };

// A statement's result, cleared when it goes. Values come in either form (PgResults); the
// accessors read both.
class PgResult {
public:
    explicit PgResult(PGresult* result) : result_(result) {}

    // A command or query that succeeded.
    bool ok() const;
    // The five-character SQLSTATE of a failure ("40001" for a serialization failure).
    std::string sqlState() const;
    // The server's or libpq's reason for a failure, one line.
    std::string message() const;

    int rows() const { return PQntuples(result_.get()); }
    // The rows an INSERT, UPDATE or DELETE touched.
    std::int64_t affectedRows() const;
    bool isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    std::string_view text(int row, int column) const {
        return {PQgetvalue(result_.get(), row, column),
                static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
    }
    // An integer (smallint, integer or bigint).
    std::int64_t number(int row, int column) const;
    // A bytea value.
    std::string bytes(int row, int column) const;

private:
    struct Clear {
        void operator()(PGresult* result) const { PQclear(result); }
    };
    std::unique_ptr<PGresult, Clear> result_;
};

// One connection to the server, closed when it goes.
class PgConnection {
public:
    // Connects with libpq's words or URI; user, when not empty, is the login unless the
    // address names one. Returns nullptr with libpq's reason in error. With stop, gives up
    // when stopped or after timeoutSeconds without being let in, and stop then wakes the
    // connection's waits on the server.
    [[nodiscard]] static std::unique_ptr<PgConnection> Connect(const std::string& address,
                                                               const std::string& user,
                                                               std::string& error,
                                                               ClubStop* stop = nullptr,
                                                               int timeoutSeconds = 0);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // SQL of the program's own, without values; may hold several statements.
    PgResult run(const std::string& sql);
    // One statement with its values bound to $1, $2, ...
    PgResult run(const char* sql, const std::vector<PgParam>& params,
                 PgResults results = PgResults::Text);
    // The same for a statement run again and again: the server plans it once per
    // connection. sql must stay the same text for the connection's life.
    PgResult runPrepared(const char* sql, const std::vector<PgParam>& params);

    // Whether the connection broke (the server stopped, the network dropped).
    bool broken() const { return PQstatus(connection_) == CONNECTION_BAD; }

private:
    PgConnection(PGconn* connection, ClubStop* stop) : connection_(connection), stop_(stop) {}
    PGconn* connection_;
    ClubStop* stop_;
    // The statements prepared on this connection, by their text, with their names.
    std::map<const char*, std::string> prepared_;
};

}  // namespace kestrova::club
