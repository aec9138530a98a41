#include "cmdline/ArgumentParser.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <memory>

namespace kestrova::cmdline {

namespace {

constexpr std::string_view kEndOfOptions = "--";

// What CLI11 fills for one command of the table.
struct Receiver {
    const CommandSyntax* syntax = nullptr;
    CLI::App* app = nullptr;
    CLI::Option* help = nullptr;
    std::vector<CLI::Option*> options;  // one per option of syntax, in its order
    std::vector<std::string> values;    // their values, likewise
    std::vector<std::string> operands;
};

bool looksLikeOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

bool isHelp(std::string_view name) {
    return name == "-h" || name == "--help";
}

std::string article(std::string_view word) {
    const bool vowel =
        !word.empty() && std::string_view("AEIOU").find(word[0]) != std::string_view::npos;
    return vowel ? "an " : "a ";
}

const OptionSyntax* findOption(const std::vector<const CommandSyntax*>& chain,
                               std::string_view name) {
    for (const CommandSyntax* syntax : chain) {
        for (const OptionSyntax& option : syntax->options) {
            if (option.name == name) return &option;
        }
    }
    return nullptr;
}

// The option of that name of syntax or of any command below it.
const OptionSyntax* findBelow(const CommandSyntax& syntax, std::string_view name) {
    if (const OptionSyntax* option = findOption({&syntax}, name)) return option;
    for (const CommandSyntax& sub : syntax.subcommands) {
        if (const OptionSyntax* option = findBelow(sub, name)) return option;
    }
    return nullptr;
}

const CommandSyntax* findSubcommand(const CommandSyntax& syntax, std::string_view name) {
    for (const CommandSyntax& sub : syntax.subcommands) {
        if (sub.name == name) return &sub;
    }
    return nullptr;
}

// The options in force at the end of chain: those of the commands named, and the
// program's own only before any command.
std::vector<const CommandSyntax*> optionScope(const std::vector<const CommandSyntax*>& chain) {
    if (chain.size() == 1) return chain;
    return {chain.begin() + 1, chain.end()};
}

// The words before "--" as read against the tables, before CLI11 sees them.
struct Layout {
    std::vector<const CommandSyntax*> chain;  // the commands named, the program first
    std::vector<std::string> words;           // what CLI11 reads
    std::string valueError;                   // the first option with a wrong value, or empty
};

// Finds the commands named (the first word at each level; a word after one that names no
// command is no command either, so an operand is never taken for one) and checks every
// option's value as the tables describe it: a switch takes none, another option exactly
// one. An option of a command given before the command is moved after it, where CLI11
// reads it as that command's own.
Layout layOut(const CommandSyntax& program, const std::vector<std::string>& args) {
    Layout layout{{&program}, {}, {}};
    std::vector<std::string> early;
    bool commandsEnded = false;
    const auto fail = [&layout](std::string error) {
        if (layout.valueError.empty()) layout.valueError = std::move(error);
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!looksLikeOption(arg)) {
            const CommandSyntax* sub =
                commandsEnded ? nullptr : findSubcommand(*layout.chain.back(), arg);
            if (sub != nullptr) {
                layout.chain.push_back(sub);
            } else {
                commandsEnded = true;
            }
            layout.words.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionSyntax* option =
            isHelp(name) ? nullptr : findOption(optionScope(layout.chain), name);
        const bool beforeItsCommand = option == nullptr && !isHelp(name) &&
                                      layout.chain.size() == 1 &&
                                      (option = findBelow(program, name)) != nullptr;
        std::vector<std::string>& into = beforeItsCommand ? early : layout.words;
        const bool isSwitch = isHelp(name) || (option != nullptr && option->value.empty());
        if (option == nullptr && !isSwitch) {
            into.push_back(arg);  // unknown: CLI11 leaves it over and it is named
        } else if (isSwitch) {
            if (equals == std::string::npos) {
                into.push_back(arg);
            } else {
                fail(name + " takes no value");
            }
        } else if (equals == std::string::npos &&
                   (i + 1 == args.size() || looksLikeOption(args[i + 1]))) {
            fail(name + " needs " + article(option->value) + std::string(option->value));
        } else {
            const std::string value =
                equals != std::string::npos ? arg.substr(equals + 1) : args[++i];
            // Joined, so that CLI11 takes a value that names a command ("--archive list") or
            // starts with a dash; an empty one apart, as CLI11 takes "--opt=" to want the
            // next word.
            if (value.empty()) {
                into.push_back(name);
                into.emplace_back();
            } else {
                into.push_back(name + "=" + value);
            }
        }
    }
    layout.words.insert(layout.words.end(), early.begin(), early.end());
    return layout;
}

// Builds the CLI11 command for each command of chain, each the subcommand of the one
// before, into receivers. Only the commands named are built: one not named cannot be
// chosen, and building them all would cost kestrova-cli more than decoding a file. Help is
// a switch of our own: the texts are kestrova's, not CLI11's.
void describe(const std::vector<const CommandSyntax*>& chain, CLI::App& program,
              std::vector<std::unique_ptr<Receiver>>& receivers) {
    CLI::App* app = &program;
    for (std::size_t level = 0; level < chain.size(); ++level) {
        const CommandSyntax& syntax = *chain[level];
        if (level > 0) {
            app = app->add_subcommand(std::string(syntax.name));
            // An option of a command may stand after its subcommand too; the program's own
            // (--version) stand before the command.
            app->fallthrough(level > 1);
        }
        auto& receiver = *receivers.emplace_back(std::make_unique<Receiver>());
        receiver.syntax = &syntax;
        receiver.app = app;
        receiver.values.resize(syntax.options.size());
        app->set_help_flag();
        app->allow_extras();
        receiver.help = app->add_flag("-h,--help");
        for (std::size_t i = 0; i < syntax.options.size(); ++i) {
            const std::string name(syntax.options[i].name);
            receiver.options.push_back(
                syntax.options[i].value.empty()
                    ? app->add_flag(name)
                    : app->add_option(name, receiver.values[i])
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast));
        }
        if (syntax.subcommands.empty()) app->add_option("operands", receiver.operands);
    }
}

// The syntaxes of the commands named, the program's first.
std::vector<const CommandSyntax*> chainOf(const CommandSyntax& program,
                                          const std::vector<std::string>& commands) {
    std::vector<const CommandSyntax*> chain{&program};
    for (std::size_t i = 1; i < commands.size(); ++i) {
        if (const CommandSyntax* sub = findSubcommand(*chain.back(), commands[i])) {
            chain.push_back(sub);
        }
    }
    return chain;
}

}  // namespace

bool ParsedArguments::has(std::string_view option) const {
    return values.find(option) != values.end();
}

std::optional<std::string> ParsedArguments::value(std::string_view option) const {
    const auto found = values.find(option);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

ParsedArguments ParseArguments(const CommandSyntax& program, const std::vector<std::string>& args) {
    // "--" is handled here rather than by CLI11, which treats it differently inside a
    // subcommand: everything after it is an operand of the chosen command.
    const auto end = std::find(args.begin(), args.end(), kEndOfOptions);
    Layout layout = layOut(program, {args.begin(), end});
    const std::vector<std::string> afterEnd(end == args.end() ? end : end + 1, args.end());

    CLI::App app("", std::string(program.name));
    std::vector<std::unique_ptr<Receiver>> receivers;
    describe(layout.chain, app, receivers);

    ParsedArguments parsed;
    std::string valueError = std::move(layout.valueError);
    try {
        std::reverse(layout.words.begin(), layout.words.end());
        app.parse(layout.words);
    } catch (const CLI::ParseError& error) {
        // The words were checked against the tables above; this is CLI11 refusing what
        // they let through.
        if (valueError.empty()) valueError = error.what();
    }

    bool help = false;
    for (const auto& receiver : receivers) {
        parsed.commands.emplace_back(receiver->syntax->name);
        help = help || receiver->help->count() > 0;
        for (std::size_t i = 0; i < receiver->options.size(); ++i) {
            const std::size_t given = receiver->options[i]->count();
            if (given == 0) continue;
            const OptionSyntax& option = receiver->syntax->options[i];
            parsed.values[std::string(option.name)] = receiver->values[i];
            if (given > 1 && !option.value.empty() && valueError.empty()) {
                valueError = std::string(option.name) + " can be given only once";
            }
        }
    }
    const Receiver& last = *receivers.back();
    parsed.operands = last.operands;
    parsed.operands.insert(parsed.operands.end(), afterEnd.begin(), afterEnd.end());

    std::vector<std::string> extras = app.remaining(true);
    if (const auto unknown = std::find_if(extras.begin(), extras.end(), looksLikeOption);
        unknown != extras.end()) {
        // An option of another command, its value joined above, goes by its name.
        const std::string name = unknown->substr(0, unknown->find('='));
        parsed.unknownOption = findBelow(program, name) != nullptr ? name : *unknown;
    }
    if (help) {
        parsed.outcome = ParsedArguments::Outcome::Help;
        return parsed;
    }
    if (!parsed.unknownOption.empty()) {
        parsed.outcome = ParsedArguments::Outcome::UsageError;
        parsed.error = "unknown option \"" + parsed.unknownOption + "\"";
        return parsed;
    }
    if (!valueError.empty()) {
        parsed.outcome = ParsedArguments::Outcome::UsageError;
        parsed.error = std::move(valueError);
        return parsed;
    }
    if (!last.syntax->subcommands.empty()) {
        // Words that name no subcommand are left over; "--" and what follows too.
        extras.insert(extras.end(), afterEnd.begin(), afterEnd.end());
        parsed.outcome = ParsedArguments::Outcome::UnknownCommand;
        parsed.error = extras.empty() ? "" : extras.front();
        parsed.operands.clear();
    }
    return parsed;
}

std::vector<std::string> ArgumentsOf(const CommandSyntax& program, const ParsedArguments& parsed) {
    const std::vector<const CommandSyntax*> chain = chainOf(program, parsed.commands);
    std::vector<std::string> args;
    for (const auto& [name, value] : parsed.values) {
        const OptionSyntax* option = findOption(chain, name);
        args.push_back(option != nullptr && option->value.empty() ? name : name + "=" + value);
    }
    args.emplace_back(kEndOfOptions);
    args.insert(args.end(), parsed.operands.begin(), parsed.operands.end());
    return args;
}

const CommandSyntax& ChosenCommand(const CommandSyntax& program, const ParsedArguments& parsed) {
    return *chainOf(program, parsed.commands).back();
}

std::string UsageLine(const CommandSyntax& program, const ParsedArguments& parsed) {
    std::string line;
    std::string options;
    const std::vector<const CommandSyntax*> chain = chainOf(program, parsed.commands);
    for (const CommandSyntax* syntax : chain) {
        (line += line.empty() ? "" : " ") += syntax->name;
        if (syntax == &program && chain.size() > 1) continue;
        std::string own;
        for (const OptionSyntax& option : syntax->options) {
            own += " [" + std::string(option.name);
            if (!option.value.empty()) (own += ' ') += option.value;
            own += ']';
        }
        // The options of the innermost command first.
        options.insert(0, own);
    }
    const CommandSyntax& syntax = *chain.back();
    if (!syntax.subcommands.empty()) {
        line += " COMMAND";
    } else if (!syntax.operands.empty()) {
        (line += ' ') += syntax.operands;
    }
    return line + options;
}

std::string CommandHelp(const CommandSyntax& program, const ParsedArguments& parsed) {
    const std::vector<const CommandSyntax*> chain = chainOf(program, parsed.commands);
    const CommandSyntax& syntax = *chain.back();
    std::string help = "Usage: " + UsageLine(program, parsed) + "\n";
    if (!syntax.summary.empty()) {
        std::string summary(syntax.summary);
        summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
        (help += summary) += ".\n";
    }
    const auto row = [&help](std::string left, std::string_view text) {
        left.resize(std::max<std::size_t>(left.size() + 2, 24), ' ');
        ((help += "  ") += left) += text;
        help += '\n';
    };
    if (!syntax.subcommands.empty()) {
        help += "\nCommands:\n";
        for (const CommandSyntax& sub : syntax.subcommands) {
            row(std::string(sub.name) + " " + std::string(sub.operands), sub.summary);
        }
    }
    help += "\nOptions:\n";
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (*it == &program && chain.size() > 1) continue;
        for (const OptionSyntax& option : (*it)->options) {
            std::string left(option.name);
            if (!option.value.empty()) (left += ' ') += option.value;
            row(left, option.help);
        }
    }
    row("-h, --help", "show this help and exit");
    return help;
}

}  // namespace kestrova::cmdline
