/*
 * Turns the club's values into libpq's bound parameters, reads results back in text or binary
 * form, and opens and drives connections. PgParam's array builders write the server's binary array
 * layout through BinaryArray; PgConnection::run and runPrepared hand a statement's PgParam list to
 * libpq through BoundValues, which points into those params for the call's length only. Connect
 * either blocks in libpq or, given a ClubStop, starts the connection and finishes it in
 * finishConnecting, then lets the stop watch the socket until the connection is destroyed. Each
 * connection remembers the statements it has prepared, keyed by the SQL pointer.
 */
#include "club/PgCalls.h"

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>

#include "club/Club.h"
#include "club/LibpqOnDemand.h"

namespace kestrova::club {

namespace {

// Digits and a–f are read as such; anything else is read as an uppercase A–F digit, so callers
// pass hex digits only.
int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return digit - 'A' + 10;
}

// The binary form of a one-dimensional array without nulls: its header, then each
// element's length and bytes, every number big-endian.
class BinaryArray {
public:
    // The header is five big-endian int32s: one dimension, no nulls, the element type, the count,
    // lower bound 1. TextArray({"ab"}) gives these 20 bytes, then 00 00 00 02 'a' 'b': 26 in all.
    BinaryArray(Oid elementType, std::size_t count) {
        putInt32(1);  // dimensions
        putInt32(0);  // no nulls
        putInt32(static_cast<std::int32_t>(elementType));
        putInt32(static_cast<std::int32_t>(count));
        putInt32(1);  // lower bound
    }
    void add(std::string_view element) {
        putInt32(static_cast<std::int32_t>(element.size()));
        bytes_.append(element);
    }
    // Usable on an rvalue only, because it moves the bytes out and leaves the builder empty.
    PgParam param() && { return {std::move(bytes_), true, false}; }

private:
    // Most significant byte first: 258 becomes 00 00 01 02.
    void putInt32(std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes_ += static_cast<char>((bits >> shift) & 0xff);
        }
    }
    std::string bytes_;
};

// The type ids of the server's catalogue (pg_type), fixed since its first release.
constexpr Oid kByteaOid = 17;
constexpr Oid kBigintOid = 20;
constexpr Oid kTextOid = 25;

}  // namespace

std::string PgMessageLine(const char* text) {
    std::string joined;
    std::string_view rest = text != nullptr ? text : "";
    while (!rest.empty()) {
        // find gives npos when no newline is left; the min clamps it so the last line is taken
        // whole.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        // end + 1 also drops the newline; the min keeps remove_prefix in range after the last
        // line.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        // Trims trailing blanks too; find_last_not_of cannot fail here, since first found a
        // non-blank.
        line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
        if (joined.empty()) {
            joined = line;
            continue;
        }
        const auto initial = static_cast<unsigned char>(line.front());
        // After a sentence mark only a space is needed, and the line's first letter is capitalised
        // in place: "done.\nnext" becomes "done. Next". "could not connect\n  Is the server
        // running?" takes the next branch and becomes "could not connect. Is the server running?".
        if (std::string_view(".?!").find(joined.back()) != std::string_view::npos) {
            joined += ' ';
            joined += static_cast<char>(std::toupper(initial));
            line.remove_prefix(1);
        } else if (std::isupper(initial)) {
            joined += ". ";
        } else {
            // A sentence wrapped onto the next line.
            joined += ' ';
        }
        joined += line;
    }
    return joined;
}

PgParam PgParam::BytesArray(const std::vector<std::string_view>& values) {
    BinaryArray array(kByteaOid, values.size());
    for (const std::string_view value : values) array.add(value);
    return std::move(array).param();
}

PgParam PgParam::TextArray(const std::vector<std::string>& values) {
    BinaryArray array(kTextOid, values.size());
    for (const std::string& value : values) array.add(value);
    return std::move(array).param();
}

PgParam PgParam::NumberArray(const std::vector<std::int64_t>& values) {
    BinaryArray array(kBigintOid, values.size());
    for (const std::int64_t value : values) {
        const auto bits = static_cast<std::uint64_t>(value);
        char bytes[8];
        // Eight bytes, most significant first: 1 becomes seven zero bytes and 01, sent with length
        // 8.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((bits >> (56 - 8 * i)) & 0xff);
        array.add(std::string_view(bytes, sizeof bytes));
    }
    return std::move(array).param();
}

bool PgResult::ok() const {
    const ExecStatusType status = PQresultStatus(result_.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::string PgResult::sqlState() const {
    const char* state = PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE);
    return state != nullptr ? state : "";
}

std::string PgResult::message() const {
    // A null result is what libpq gives when it could not allocate one.
    if (result_ == nullptr) return "out of memory";
    if (const char* primary = PQresultErrorField(result_.get(), PG_DIAG_MESSAGE_PRIMARY)) {
        return PgMessageLine(primary);
    }
    return PgMessageLine(PQresultErrorMessage(result_.get()));
}

std::int64_t PgResult::affectedRows() const {
    const char* count = PQcmdTuples(result_.get());
    // PQcmdTuples gives an empty string for commands that touch no rows, such as CREATE, which
    // reads as 0.
    return count != nullptr && *count != '\0' ? std::stoll(count) : 0;
}

std::int64_t PgResult::number(int row, int column) const {
    // Format 0 is text, a decimal that stoll parses; stoll throws on anything else.
    if (PQfformat(result_.get(), column) == 0) return std::stoll(std::string(text(row, column)));
    // Binary integers are big-endian, two, four or eight bytes, in two's complement.
    const std::string_view bytes = text(row, column);
    // Starting from all ones when the top bit is set sign-extends short integers: FF FE shifts in
    // as ...FFFE, which is -2.
    std::uint64_t bits =
        !bytes.empty() && static_cast<unsigned char>(bytes.front()) >= 0x80 ? ~0ULL : 0;
    for (const char byte : bytes) bits = bits << 8 | static_cast<unsigned char>(byte);
    return static_cast<std::int64_t>(bits);
}

std::string PgResult::bytes(int row, int column) const {
    // In binary form a bytea value is its bytes.
    if (PQfformat(result_.get(), column) != 0) return std::string(text(row, column));
    // bytea's text is "\x" and two hexadecimal digits a byte.
    const std::string_view hex = text(row, column).substr(2);
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(hexValue(hex[2 * i]) * 16 + hexValue(hex[2 * i + 1]));
    }
    return bytes;
}

namespace {

// Makes the connection libpq started, waiting on its socket in short steps so that stop is
// heeded and the deadline kept. Returns false with the reason in error.
bool finishConnecting(PGconn* connection, ClubStop& stop, int timeoutSeconds, std::string& error) {
    constexpr int kStepMs = 100;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // A connection just started wants to write first, so the first wait is for POLLOUT.
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (polling != PGRES_POLLING_OK) {
        if (polling == PGRES_POLLING_FAILED) {
            error = PgMessageLine(PQerrorMessage(connection));
            return false;
        }
        pollfd socket{PQsocket(connection),
                      static_cast<short>(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        int ready = 0;
        while (ready == 0) {
            if (stop.stopped()) {
                error = "stopped";
                return false;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                error = "no answer in " + std::to_string(timeoutSeconds) + " seconds";
                return false;
            }
            // poll returns 0 after each 100 ms step, so stop and the deadline are checked again;
            // readiness or an error (-1) leaves the loop, and PQconnectPoll then says how things
            // stand.
            ready = ::poll(&socket, 1, kStepMs);
        }
        polling = PQconnectPoll(connection);
    }
    return true;
}

}  // namespace

std::unique_ptr<PgConnection> PgConnection::Connect(const std::string& address,
                                                    const std::string& user, std::string& error,
                                                    ClubStop* stop, int timeoutSeconds) {
    // The address is expanded as dbname; a user it names wins over the one given here.
    const char* keywords[] = {"user", "dbname", "application_name", nullptr};
    const char* values[] = {user.empty() ? nullptr : user.c_str(), address.c_str(), "kestrova",
                            nullptr};
    // Without a stop, libpq blocks until it connects or fails. With one, the connection only
    // starts here, and finishConnecting completes it.
    PGconn* connection = stop == nullptr ? PQconnectdbParams(keywords, values, 1)
                                         : PQconnectStartParams(keywords, values, 1);
    if (connection == nullptr) {
        error = LibpqTrouble();
        if (error.empty()) error = "out of memory";
        return nullptr;
    }
    // On the nonblocking path, CONNECTION_BAD right after the start means it failed at once, and
    // finishConnecting is skipped.
    bool made = stop == nullptr ? PQstatus(connection) == CONNECTION_OK
                                : PQstatus(connection) != CONNECTION_BAD &&
                                      finishConnecting(connection, *stop, timeoutSeconds, error);
    // A stop that cannot watch the socket counts as stopped, and the connection is closed below.
    if (made && stop != nullptr && !stop->watch(PQsocket(connection))) {
        made = false;
        error = "stopped";
    }
    if (!made) {
        // finishConnecting may already have set the reason; otherwise libpq's own is used.
        if (error.empty()) error = PgMessageLine(PQerrorMessage(connection));
        PQfinish(connection);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<PgConnection>(new PgConnection(connection, stop));
}

PgConnection::~PgConnection() {
    // Before the socket closes, so that a stop never shuts down a socket reused since.
    if (stop_ != nullptr) stop_->unwatch();
    PQfinish(connection_);
}

PgResult PgConnection::run(const std::string& sql) {
    // PQexec takes several statements in one text; the result is that of the last.
    return PgResult(PQexec(connection_, sql.c_str()));
}

namespace {

// Holds pointers into the params' strings, so params must outlive the libpq call. A null entry
// sends SQL's null; libpq reads the lengths for binary values only.
struct BoundValues {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    explicit BoundValues(const std::vector<PgParam>& params) {
        for (const PgParam& param : params) {
            values.push_back(param.null ? nullptr : param.value.data());
            lengths.push_back(static_cast<int>(param.value.size()));
            formats.push_back(param.binary ? 1 : 0);
        }
    }
};

}  // namespace

PgResult PgConnection::runPrepared(const char* sql, const std::vector<PgParam>& params) {
    // Keyed by pointer: the same literal finds its entry, while equal text at another address is
    // prepared again under a new name.
    auto known = prepared_.find(sql);
    if (known == prepared_.end()) {
        // Entries are never removed, so the count makes each name new on this connection:
        // kestrova_0, then kestrova_1.
        const std::string name = "kestrova_" + std::to_string(prepared_.size());
        PgResult prepared(PQprepare(connection_, name.c_str(), sql, 0, nullptr));
        // A failed prepare is not remembered, so the next call prepares it again.
        if (!prepared.ok()) return prepared;
        known = prepared_.emplace(sql, name).first;
    }
    const BoundValues bound(params);
    return PgResult(PQexecPrepared(connection_, known->second.c_str(),
                                   static_cast<int>(params.size()), bound.values.data(),
                                   bound.lengths.data(), bound.formats.data(), 0));
}

PgResult PgConnection::run(const char* sql, const std::vector<PgParam>& params, PgResults results) {
    const BoundValues bound(params);
    // With no parameter types given, the server infers each from the statement, as in $1::text.
    return PgResult(PQexecParams(connection_, sql, static_cast<int>(params.size()), nullptr,
                                 bound.values.data(), bound.lengths.data(), bound.formats.data(),
                                 results == PgResults::Binary ? 1 : 0));
}

}  // namespace kestrova::club
