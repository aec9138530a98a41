#pragma once

// Every odd form of every option of a program's command line, read by the parser: each
// must be answered (help, a usage error that says why, or a command to run), never throw,
// and a value option must hold exactly one value.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cmdline/ArgumentParser.h"

namespace kestrova::testing {

using cmdline::CommandSyntax;
using cmdline::OptionSyntax;
using cmdline::ParsedArguments;
using Outcome = ParsedArguments::Outcome;

// The command words of every command of program, the program itself ({}) first.
inline void CommandPaths(const CommandSyntax& syntax, std::vector<std::string> path,
                         std::vector<std::vector<std::string>>& paths) {
    paths.push_back(path);
    for (const CommandSyntax& sub : syntax.subcommands) {
        std::vector<std::string> below = path;
        below.emplace_back(sub.name);
        CommandPaths(sub, below, paths);
    }
}

// The options a command line ending in path takes: those of its commands (the program's
// own only when no command is named).
inline std::vector<OptionSyntax> OptionsOf(const CommandSyntax& program,
                                           const std::vector<std::string>& path) {
    std::vector<OptionSyntax> options;
    if (path.empty()) options = program.options;
    const CommandSyntax* syntax = &program;
    for (const std::string& word : path) {
        for (const CommandSyntax& sub : syntax->subcommands) {
            if (sub.name == word) syntax = &sub;
        }
        options.insert(options.end(), syntax->options.begin(), syntax->options.end());
    }
    return options;
}

inline std::vector<std::string> Joined(std::vector<std::string> words,
                                       const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

inline std::string Shown(const std::vector<std::string>& args) {
    std::string shown;
    for (const std::string& arg : args) shown += " [" + arg + "]";
    return shown;
}

// The outcome of a command line that is to run as far as its options go: a command with
// subcommands still wants one.
inline Outcome Runs(const CommandSyntax& program, const std::vector<std::string>& path) {
    const CommandSyntax* syntax = &program;
    for (const std::string& word : path) {
        for (const CommandSyntax& sub : syntax->subcommands) {
            if (sub.name == word) syntax = &sub;
        }
    }
    return syntax->subcommands.empty() ? Outcome::Run : Outcome::UnknownCommand;
}

inline ParsedArguments Parse(const CommandSyntax& program, const std::vector<std::string>& args) {
    SCOPED_TRACE(std::string(program.name) + Shown(args));
    ParsedArguments parsed;
    EXPECT_NO_THROW(parsed = cmdline::ParseArguments(program, args));
    return parsed;
}

inline void ExpectUsageError(const CommandSyntax& program, const std::vector<std::string>& args,
                             const std::string& error) {
    const ParsedArguments parsed = Parse(program, args);
    EXPECT_EQ(parsed.outcome, Outcome::UsageError) << Shown(args);
    EXPECT_EQ(parsed.error, error) << Shown(args);
}

inline void ExpectValue(const CommandSyntax& program, const std::vector<std::string>& path,
                        const std::vector<std::string>& args, const std::string& option,
                        const std::string& value) {
    const ParsedArguments parsed = Parse(program, args);
    EXPECT_EQ(parsed.outcome, Runs(program, path)) << Shown(args) << ": " << parsed.error;
    EXPECT_EQ(parsed.value(option), value) << Shown(args);
    EXPECT_EQ(parsed.commands.size(), path.size() + 1) << Shown(args);
}

// Each option of each command of program, in every odd form.
inline void ExpectOddFormsAnswered(const CommandSyntax& program) {
    std::vector<std::vector<std::string>> paths;
    CommandPaths(program, {}, paths);
    for (const std::vector<std::string>& path : paths) {
        const auto line = [&path](const std::vector<std::string>& more) {
            return Joined(path, more);
        };
        for (const std::string help : {"--help", "-h"}) {
            for (const std::string value : {"x", "", "true", "1"}) {
                ExpectUsageError(program, line({help + "=" + value}), help + " takes no value");
            }
            EXPECT_EQ(Parse(program, line({help, help})).outcome, Outcome::Help);
            EXPECT_EQ(Parse(program, line({help, "--bogus"})).outcome, Outcome::Help);
        }
        for (const OptionSyntax& option : OptionsOf(program, path)) {
            const std::string name(option.name);
            if (option.value.empty()) {
                for (const std::string value : {"x", "", "true", "1", "no"}) {
                    ExpectUsageError(program, line({name + "=" + value}), name + " takes no value");
                }
                const ParsedArguments twice = Parse(program, line({name, name}));
                EXPECT_NE(twice.outcome, Outcome::UsageError) << name << ": " << twice.error;
                EXPECT_TRUE(twice.has(name)) << name;
                continue;
            }
            const std::string needs =
                name + " needs " +
                (std::string("AEIOU").find(option.value[0]) == std::string::npos ? "a " : "an ") +
                std::string(option.value);
            ExpectUsageError(program, line({name}), needs);
            ExpectUsageError(program, line({name, "--help=x"}), needs);
            for (const auto& twice :
                 std::vector<std::vector<std::string>>{{name, "a", name, "b"},
                                                       {name + "=a", name + "=b"},
                                                       {name + "=a", name + "=a"},
                                                       {name + "=", name + "="},
                                                       {name, "a", name + "="}}) {
                ExpectUsageError(program, line(twice), name + " can be given only once");
            }
            ExpectValue(program, path, line({name + "="}), name, "");
            ExpectValue(program, path, line({name, ""}), name, "");
            ExpectValue(program, path, line({name, "a=b"}), name, "a=b");
            ExpectValue(program, path, line({name + "=-x"}), name, "-x");
            ExpectValue(program, path, line({name, "-"}), name, "-");
            // A value that names a command is a value.
            const std::string command = program.subcommands.empty()
                                            ? std::string("x")
                                            : std::string(program.subcommands.front().name);
            ExpectValue(program, path, line({name, command}), name, command);
            if (!path.empty()) {
                // Before the command, as after it.
                ExpectValue(program, path, Joined({name, "a"}, path), name, "a");
                ExpectValue(program, path, Joined({name + "="}, path), name, "");
                ExpectUsageError(program, Joined({name, "a"}, line({name, "b"})),
                                 name + " can be given only once");
            }
        }
    }
}

// Every command line of each command followed by two words from odd words, the command
// names and every option's forms is answered without throwing, and a usage error says why.
inline void ExpectNoWordsThrow(const CommandSyntax& program) {
    std::vector<std::string> words = {"",  "-",  "--",  "---", "--=", "-=",  "=",
                                      "x", "-x", "-hx", "-h",  "-h=", "--h", "--help=--"};
    std::vector<std::vector<std::string>> paths;
    CommandPaths(program, {}, paths);
    for (const std::vector<std::string>& path : paths) {
        if (!path.empty()) words.push_back(path.back());
        for (const OptionSyntax& option : OptionsOf(program, path)) {
            const std::string name(option.name);
            for (const std::string& form : {name, name + "=", name + "=x"}) {
                if (std::find(words.begin(), words.end(), form) == words.end()) {
                    words.push_back(form);
                }
            }
        }
    }
    for (const std::vector<std::string>& path : paths) {
        for (const std::string& a : words) {
            for (const std::string& b : words) {
                const std::vector<std::string> args = Joined(path, {a, b});
                const ParsedArguments parsed = Parse(program, args);
                if (parsed.outcome == Outcome::UsageError) {
                    EXPECT_FALSE(parsed.error.empty()) << Shown(args);
                }
            }
        }
    }
}

}  // namespace kestrova::testing
