// The parser read against kestrova-cli's commands (the desktop program's are in
// tests/app): every odd form of every option is answered, and the commands are found
// by their place, not by their name alone.

#include <gtest/gtest.h>

#include "OddForms.h"
#include "cli/Commands.h"

namespace kestrova::testing {
namespace {

// Walks every command path of kestrova-cli and every option it takes through each odd form listed
// in OddForms.h.
TEST(ArgumentParser, AnswersEveryOddFormOfEveryKestrovaCliOption) {
    ExpectOddFormsAnswered(cli::CliProgram());
}

// Every command path followed by any two of the collected words must parse without throwing, and
// any usage error must say why.
TEST(ArgumentParser, ThrowsForNoKestrovaCliCommandLine) {
    ExpectNoWordsThrow(cli::CliProgram());
}

// A word naming a command is an operand once a leaf command such as add or report is reached, and
// the word after --archive is its value; with "archive --archive list list" only the second list
// is the command, so no operands are left.
TEST(ArgumentParser, FindsTheCommandsByTheirPlace) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> commands;
        std::vector<std::string> operands;
    } cases[] = {
        {"a file named like a sibling command",
         {"archive", "add", "list"},
         {"kestrova-cli", "archive", "add"},
         {"list"}},
        {"a file named like the command",
         {"archive", "add", "add"},
         {"kestrova-cli", "archive", "add"},
         {"add"}},
        {"a file named like another command",
         {"report", "archive"},
         {"kestrova-cli", "report"},
         {"archive"}},
        {"an archive named like a command",
         {"archive", "--archive", "list", "list"},
         {"kestrova-cli", "archive", "list"},
         {}},
        {"options before the command",
         {"--archive", "kept.sqlite", "history", "SunAmp", "-"},
         {"kestrova-cli", "history"},
         {"SunAmp", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The parsed commands always start with the program's own name.
        const ParsedArguments parsed = cmdline::ParseArguments(cli::CliProgram(), c.args);
        EXPECT_EQ(parsed.outcome, Outcome::Run) << parsed.error;
        EXPECT_EQ(parsed.commands, c.commands);
        EXPECT_EQ(parsed.operands, c.operands);
    }
}

// Unlike history, report does not take --archive, so the option is refused even before the
// command, while report is still found as the command.
TEST(ArgumentParser, RefusesAnOptionBeforeACommandThatDoesNotTakeIt) {
    const ParsedArguments parsed = cmdline::ParseArguments(
        cli::CliProgram(), {"--archive", "kept.sqlite", "report", "pass.txt"});
    EXPECT_EQ(parsed.outcome, Outcome::UsageError);
    EXPECT_EQ(parsed.error, "unknown option \"--archive\"");
    EXPECT_EQ(parsed.commands, (std::vector<std::string>{"kestrova-cli", "report"}));
}

}  // namespace
}  // namespace kestrova::testing
