#pragma once

// The command-line parser of kestrova and kestrova-cli: both programs describe their
// commands, options and operands as tables, and this reads a command line against them,
// with the conventions of command-line programs: "--" ends the options, an option may
// stand before or after the operands, "--opt=VALUE" and "--opt VALUE" are the same, an
// option of a command also holds before it and after its subcommand ("--archive PATH archive
// list", "archive --archive PATH list" and "archive list --archive PATH"), and "-h" or
// "--help" asks for help at any level.
// Plain C++: answering --help needs no display, and kestrova-cli loads no Qt.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::cmdline {

struct OptionSyntax {
    std::string_view name;   // "--archive"
    std::string_view value;  // what the value is, for messages and help ("PATH"); empty for
                             // a switch that takes none
    std::string_view help;   // one line for the command's --help
};

struct CommandSyntax {
    std::string_view name;      // "report"; the program's name for the outermost command
    std::string_view operands;  // "FILE...", for the usage line
    std::string_view summary;   // one line for --help
    std::vector<OptionSyntax> options = {};
    std::vector<CommandSyntax> subcommands = {};  // none: the command takes operands
};

struct ParsedArguments {
    enum class Outcome {
        Run,             // run commands.back() with the operands and option values
        Help,            // -h or --help was given: show the help of commands.back()
        UsageError,      // error says what is wrong with the command line
        UnknownCommand,  // a command with subcommands got none, or an unknown one (error
                         // holds its name, or is empty when none was given)
    };
    Outcome outcome = Outcome::Run;
    // The chosen commands, outermost (the program) first: {"kestrova-cli", "archive", "add"}.
    std::vector<std::string> commands;
    std::vector<std::string> operands;
    std::map<std::string, std::string, std::less<>> values;  // option name -> value ("" for
                                                             // a switch)
    std::string error;
    // The first word that looks like an option and is none of the chosen commands', whatever
    // the outcome; empty when there is none. The desktop program leaves it to Qt, whose
    // options (-platform) it does not know.
    std::string unknownOption;

    [[nodiscard]] bool has(std::string_view option) const;
    [[nodiscard]] std::optional<std::string> value(std::string_view option) const;
};

// Reads args (without the program's name) against program. Help wins over every error,
// then an unknown option ("unknown option "-x""), then a wrong value: a switch given one
// ("--strict takes no value"), an option without one ("--time needs an ISO8601") or given
// twice ("--time can be given only once"). An option of a command may also stand before
// the command ("--archive PATH archive list"). Never throws.
[[nodiscard]] ParsedArguments ParseArguments(const CommandSyntax& program,
                                             const std::vector<std::string>& args);

// The command that parsed.commands names in program, or program itself.
[[nodiscard]] const CommandSyntax& ChosenCommand(const CommandSyntax& program,
                                                 const ParsedArguments& parsed);

// "kestrova-cli archive add FILE... [--time ISO8601]": the usage of the chosen command.
[[nodiscard]] std::string UsageLine(const CommandSyntax& program, const ParsedArguments& parsed);

// The --help of a command: its usage line, summary, subcommands and options.
[[nodiscard]] std::string CommandHelp(const CommandSyntax& program, const ParsedArguments& parsed);

// The arguments of the chosen command that read back as parsed: each option given as
// "--opt=VALUE" (a switch alone), then "--" and the operands. For handing the command on
// to another program.
[[nodiscard]] std::vector<std::string> ArgumentsOf(const CommandSyntax& program,
                                                   const ParsedArguments& parsed);

}  // namespace kestrova::cmdline
