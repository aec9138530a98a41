/*
 * Tests ParseCommandLine, HelpText and VersionText with GoogleTest. Most cases are tables of
 * arguments paired with the expected action, file, archive, limits or error, and each runs under
 * SCOPED_TRACE so that a failure names its case. They pin down precedence, -- ending the options,
 * options placed after the file, values joined by =, and the opening lines of the help and version
 * texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OddForms.h"
#include "app/CommandLine.h"
#include "kestrova/Version.h"

namespace kestrova::app {
namespace {

using Action = StartRequest::Action;

// After -- every word is a name, even --help or -h, and a lone - is a name too. Help wins over a
// file.
TEST(ParseCommandLine, ReadsAtMostOneFileAndAnswersHelpAndVersion) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Action action;
        std::string file;
        std::string error;
    };
    // On a usage error the file comes back empty even when one was given. Version still wins over
    // an unknown option placed before it.
    const Case cases[] = {
        {"nothing", {}, Action::Run, "", ""},
        {"a file", {"pass.txt"}, Action::Run, "pass.txt", ""},
        {"a file with a space",
         {"/home/ham/KS-41 passes/pass 1.txt"},
         Action::Run,
         "/home/ham/KS-41 passes/pass 1.txt",
         ""},
        {"help", {"--help"}, Action::Help, "", ""},
        {"short help", {"-h"}, Action::Help, "", ""},
        {"help wins over a file", {"pass.txt", "--help"}, Action::Help, "", ""},
        {"version", {"--version"}, Action::Version, "", ""},
        {"a file that looks like an option", {"--", "--help"}, Action::Run, "--help", ""},
        {"a lone dash is a name", {"-"}, Action::Run, "-", ""},
        {"unknown option",
         {"--bogus", "pass.txt"},
         Action::UsageError,
         "",
         "unknown option \"--bogus\""},
        {"two files", {"a.txt", "b.txt"}, Action::UsageError, "", "only one FILE can be opened"},
        {"an unknown short option",
         {"pass.txt", "-x"},
         Action::UsageError,
         "",
         "unknown option \"-x\""},
        {"help after the end of the options is a name", {"--", "-h"}, Action::Run, "-h", ""},
        {"version wins over an unknown option", {"-x", "--version"}, Action::Version, "", ""},
        {"help given a value", {"--help=x"}, Action::UsageError, "", "--help takes no value"},
        {"version given a value",
         {"--version=1"},
         Action::UsageError,
         "",
         "--version takes no value"},
        {"history given a value",
         {"--history=yes", "pass.txt"},
         Action::UsageError,
         "",
         "--history takes no value"},
        {"two archives",
         {"--archive=a.sqlite", "pass.txt", "--archive", "b.sqlite"},
         Action::UsageError,
         "",
         "--archive can be given only once"},
        {"an empty archive",
         {"--archive=", "pass.txt"},
         Action::UsageError,
         "",
         "--archive needs a path; an empty one names no archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StartRequest request = ParseCommandLine(c.args);
        EXPECT_EQ(request.action, c.action);
        EXPECT_EQ(request.file, c.file);
        EXPECT_EQ(request.error, c.error);
    }
}

TEST(ParseCommandLine, ReadsTheArchiveAndHistoryOptions) {
    StartRequest request =
        ParseCommandLine({"--archive", "/data/kept.sqlite", "--history", "pass.txt"});
    EXPECT_EQ(request.action, Action::Run);
    EXPECT_EQ(request.archive, "/data/kept.sqlite");
    EXPECT_TRUE(request.history);
    EXPECT_EQ(request.file, "pass.txt");

    request = ParseCommandLine({"pass.txt"});
    EXPECT_EQ(request.archive, "");
    // With no --limits the value is nullopt rather than an empty string, unlike archive, which
    // stays empty.
    EXPECT_EQ(request.limits, std::nullopt);
    EXPECT_FALSE(request.history);

    request = ParseCommandLine({"pass.txt", "--limits=/data/limits.toml"});
    EXPECT_EQ(request.action, Action::Run);
    EXPECT_EQ(request.limits, "/data/limits.toml");
    EXPECT_EQ(request.file, "pass.txt");

    // --archive as the last word has no value and gets its own message, different from that of the
    // empty --archive= case.
    request = ParseCommandLine({"--archive"});
    EXPECT_EQ(request.action, Action::UsageError);
    EXPECT_EQ(request.error, "--archive needs a PATH");
}

// Three orderings of the same options must give the same request.
TEST(ParseCommandLine, TakesOptionsAfterTheFileAndWithTheirValueJoined) {
    const struct {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"options after the file", {"pass.txt", "--history", "--archive", "/data/kept.sqlite"}},
        {"--archive=PATH", {"--history", "--archive=/data/kept.sqlite", "pass.txt"}},
        {"a file after the end of the options",
         {"--archive=/data/kept.sqlite", "--history", "--", "pass.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StartRequest request = ParseCommandLine(c.args);
        EXPECT_EQ(request.action, Action::Run);
        EXPECT_EQ(request.archive, "/data/kept.sqlite");
        EXPECT_TRUE(request.history);
        EXPECT_EQ(request.file, "pass.txt");
    }
}

// Both checks from OddForms.h run over DesktopProgram().
TEST(ParseCommandLine, AnswersEveryOddFormOfEveryOption) {
    testing::ExpectOddFormsAnswered(DesktopProgram());
    testing::ExpectNoWordsThrow(DesktopProgram());
}

// Qt takes its own options (-platform NAME) only once it starts; until then a wrong
// command line that holds an unknown option may still be right.
TEST(ParseCommandLine, TellsWhetherAnOptionMayBeQts) {
    // -platform is reported even though --help=x is the error. A known option given a value, or a
    // second file, reports no unknown option, so those errors cannot be Qt's.
    EXPECT_EQ(ParseCommandLine({"-platform", "offscreen", "--help=x"}).unknownOption, "-platform");
    EXPECT_EQ(ParseCommandLine({"--history=x"}).unknownOption, "");
    EXPECT_EQ(ParseCommandLine({"pass.txt", "more.txt"}).unknownOption, "");
}

TEST(HelpText, NamesTheFileArgumentAndTheOptionsForTheManualPage) {
    const std::string help = HelpText();
    EXPECT_EQ(
        help.rfind("Usage: kestrova [--archive PATH] [--limits FILE] [--history] [FILE]\n", 0), 0u);
    EXPECT_NE(help.find("  --archive PATH "), std::string::npos);
    EXPECT_NE(help.find("  --limits FILE "), std::string::npos);
    EXPECT_NE(help.find("  --version "), std::string::npos);
    EXPECT_EQ(VersionText().rfind("kestrova " KESTROVA_VERSION
                                  "\nCopyright (C) 2026 The kestrova developers\n"
                                  "License GPL-3.0-or-later: ",
                                  0),
              0u);
}

}  // namespace
}  // namespace kestrova::app
