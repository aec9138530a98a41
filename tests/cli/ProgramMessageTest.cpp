#include "cmdline/ProgramMessage.h"

#include <gtest/gtest.h>

namespace kestrova::cmdline {
namespace {

TEST(ProgramMessage, WritesEveryMessageInOneStyle) {
    const struct {
        const char* message;
        const char* expected;
    } cases[] = {
        {"Cannot open \"a.txt\": No such file or directory.",
         "kestrova-cli: cannot open \"a.txt\": No such file or directory\n"},
        {"The file \"a.txt\" is too large.", "kestrova-cli: the file \"a.txt\" is too large\n"},
        {"Data Error: group 2: both frames start with an even byte",
         "kestrova-cli: Data Error: group 2: both frames start with an even byte\n"},
        {"SQLite says no.", "kestrova-cli: SQLite says no\n"},
        {"\"a.txt\" holds only one group.", "kestrova-cli: \"a.txt\" holds only one group\n"},
        {"usage: kestrova-cli report FILE...",
         "kestrova-cli: usage: kestrova-cli report FILE...\n"},
        {"A", "kestrova-cli: A\n"},
        {"", "kestrova-cli: \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ProgramMessage("kestrova-cli", c.message), c.expected);
    }
}

}  // namespace
}  // namespace kestrova::cmdline
