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
    bool help = false;
    std::vector<std::string> operands;
    std::vector<std::string> values;  // one per option of syntax, in its order
};

// Builds the CLI11 command for syntax, and those of its subcommands that args name, into
// receivers (depth first, so that the parent of a receiver comes before it). A subcommand
// not named cannot be chosen, and building them all would cost kestrova-cli more than
// decoding a file. Help is a switch of our own: the texts are kestrova's, not CLI11's.
void describe(const CommandSyntax& syntax, CLI::App& app, const std::vector<std::string>& args,
              std::vector<std::unique_ptr<Receiver>>& receivers) {
    auto& receiver = *receivers.emplace_back(std::make_unique<Receiver>());
    receiver.syntax = &syntax;
    receiver.app = &app;
    receiver.values.resize(syntax.options.size());
    app.set_help_flag();
    app.allow_extras();
    app.add_flag("-h,--help", receiver.help);
    for (std::size_t i = 0; i < syntax.options.size(); ++i) {
        const OptionSyntax& option = syntax.options[i];
        if (option.value.empty()) {
            app.add_flag(std::string(option.name))->disable_flag_override();
        } else {
            app.add_option(std::string(option.name), receiver.values[i])
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        }
    }
    if (syntax.subcommands.empty()) {
        app.add_option("operands", receiver.operands);
        return;
    }
    for (const CommandSyntax& subcommand : syntax.subcommands) {
        if (std::find(args.begin(), args.end(), subcommand.name) == args.end()) continue;
        CLI::App* sub = app.add_subcommand(std::string(subcommand.name));
        // An option of a command may stand after its subcommand too; the program's own
        // (--version) stand before the command.
        sub->fallthrough(app.get_parent() != nullptr);
        describe(subcommand, *sub, args, receivers);
    }
}

// "--opt=" is an empty value, which CLI11 would take from the next argument instead.
std::vector<std::string> splitEmptyValues(const std::vector<std::string>& args) {
    std::vector<std::string> split;
    for (const std::string& arg : args) {
        if (arg.size() > 3 && arg.compare(0, 2, "--") == 0 && arg.back() == '=' &&
            arg.find('=') == arg.size() - 1) {
            split.push_back(arg.substr(0, arg.size() - 1));
            split.emplace_back();
        } else {
            split.push_back(arg);
        }
    }
    return split;
}

bool looksLikeOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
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

// The syntaxes of the commands named, the program's first.
std::vector<const CommandSyntax*> chainOf(const CommandSyntax& program,
                                          const std::vector<std::string>& commands) {
    std::vector<const CommandSyntax*> chain{&program};
    for (std::size_t i = 1; i < commands.size(); ++i) {
        for (const CommandSyntax& sub : chain.back()->subcommands) {
            if (sub.name == commands[i]) {
                chain.push_back(&sub);
                break;
            }
        }
    }
    return chain;
}

std::string article(std::string_view word) {
    const bool vowel =
        !word.empty() && std::string_view("AEIOU").find(word[0]) != std::string_view::npos;
    return vowel ? "an " : "a ";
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
    std::vector<std::string> options = splitEmptyValues({args.begin(), end});
    const std::vector<std::string> afterEnd(end == args.end() ? end : end + 1, args.end());

    CLI::App app("", std::string(program.name));
    std::vector<std::unique_ptr<Receiver>> receivers;
    describe(program, app, options, receivers);

    ParsedArguments parsed;
    std::string wrongValue;
    try {
        std::reverse(options.begin(), options.end());
        app.parse(options);
    } catch (const CLI::ArgumentMismatch& error) {
        // The one error left with extras allowed: an option without its value ("--time: 1
        // required TEXT missing"), or a switch with one ("strict was given a disallowed
        // flag override").
        const std::string what = error.what();
        wrongValue = what.substr(0, what.find_first_of(": "));
        if (wrongValue.compare(0, 2, "--") != 0) wrongValue.insert(0, "--");
    }

    // The chosen commands: each one parsed below the last.
    std::vector<const CommandSyntax*> chain;
    std::vector<const Receiver*> chosen;
    bool help = false;
    for (const auto& receiver : receivers) {
        if (receiver->app != &app && !receiver->app->parsed()) continue;
        if (!chosen.empty() && receiver->app->get_parent() != chosen.back()->app) continue;
        chosen.push_back(receiver.get());
        chain.push_back(receiver->syntax);
        parsed.commands.emplace_back(receiver->syntax->name);
        help = help || receiver->help;
        for (std::size_t i = 0; i < receiver->syntax->options.size(); ++i) {
            const OptionSyntax& option = receiver->syntax->options[i];
            if (receiver->app->get_option(std::string(option.name))->count() > 0) {
                parsed.values[std::string(option.name)] = receiver->values[i];
            }
        }
    }
    const Receiver& last = *chosen.back();
    parsed.operands = last.operands;
    parsed.operands.insert(parsed.operands.end(), afterEnd.begin(), afterEnd.end());

    if (help) {
        parsed.outcome = ParsedArguments::Outcome::Help;
        return parsed;
    }
    std::vector<std::string> extras = app.remaining(true);
    if (const auto unknown = std::find_if(extras.begin(), extras.end(), looksLikeOption);
        unknown != extras.end()) {
        parsed.outcome = ParsedArguments::Outcome::UsageError;
        parsed.error = "unknown option \"" + *unknown + "\"";
        return parsed;
    }
    if (!wrongValue.empty()) {
        const OptionSyntax* option = findOption(chain, wrongValue);
        const std::string_view value = option != nullptr ? option->value : "VALUE";
        parsed.outcome = ParsedArguments::Outcome::UsageError;
        parsed.error = value.empty() ? wrongValue + " takes no value"
                                     : wrongValue + " needs " + article(value) + std::string(value);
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
