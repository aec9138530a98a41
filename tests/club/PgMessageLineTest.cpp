// libpq's messages of several lines told on one, as the programs show them: a hint as a
// sentence of its own, a wrapped sentence whole.

#include <gtest/gtest.h>

#include "club/PgCalls.h"

namespace kestrova::club {
namespace {

// Cases fix the rules by example: null and empty give an empty line; each line of libpq's text
// becomes a sentence, and sentences are joined by a period and a space but the last gets no period
// added; an indented line starting in lowercase continues the sentence before it; a sentence after
// a question mark gets a capital; blank lines and outer spaces go.
TEST(PgMessageLine, MakesEachOfLibpqsLinesASentenceAndJoinsAWrappedOne) {
    const struct {
        const char* name;
        const char* libpq;
        const char* line;
    } cases[] = {
        {"none", nullptr, ""},
        {"empty", "", ""},
        {"one line",
         "could not translate host name \"x.invalid\" to address: Name or service "
         "not known\n",
         "could not translate host name \"x.invalid\" to address: Name or service not known"},
        {"a reason and a hint",
         "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n"
         "\tIs the server running on that host and accepting TCP/IP connections?\n",
         "connection to server at \"127.0.0.1\", port 1 failed: Connection refused. Is the "
         "server running on that host and accepting TCP/IP connections?"},
        {"two addresses tried",
         "connection to server at \"localhost\" (::1), port 1 failed: Connection refused\n"
         "\tIs the server running on that host and accepting TCP/IP connections?\n"
         "connection to server at \"localhost\" (127.0.0.1), port 1 failed: Connection refused\n"
         "\tIs the server running on that host and accepting TCP/IP connections?\n",
         "connection to server at \"localhost\" (::1), port 1 failed: Connection refused. Is the "
         "server running on that host and accepting TCP/IP connections? Connection to server at "
         "\"localhost\" (127.0.0.1), port 1 failed: Connection refused. Is the server running on "
         "that host and accepting TCP/IP connections?"},
        {"a wrapped sentence",
         "server closed the connection unexpectedly\n"
         "\tThis probably means the server terminated abnormally\n"
         "\tbefore or while processing the request.\n",
         "server closed the connection unexpectedly. This probably means the server terminated "
         "abnormally before or while processing the request."},
        {"blank lines and spaces", "  a reason  \n\n \t \n\tHint  \n", "a reason. Hint"},
    };
    for (const auto& one : cases) {
        // Names the failing case in the failure message.
        SCOPED_TRACE(one.name);
        EXPECT_EQ(PgMessageLine(one.libpq), one.line);
    }
}

}  // namespace
}  // namespace kestrova::club
