// Prints the tables of kestrova-cli's bash completion, as bash assignments to the
// associative arrays the completion declares, taken from the program's own command table
// and channel catalogue at build time: a command added there completes without a change
// to the completion.
//
// Usage: kestrova-completion-tables
//
// A command is known by its path of names ("kestrova-cli archive add"):
//   subcommands[PATH]  its subcommands
//   options[PATH]      the options it takes (also those of the commands above it) and --help
//   operands[PATH]     what each operand is: files, channels or none ("files... channels")
//   channels[PATH]     the channel names it takes (names holding no space)
//   values[OPTION]     what an option's value is: files, channels or none

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/Commands.h"
#include "decoder/ChannelNames.h"

namespace {

using kestrova::cli::ChannelsTaken;
using kestrova::cmdline::CommandSyntax;

// What completes an operand or option value named so: the names of files for a path,
// channel names for a channel, nothing for a number, a time or a date.
std::string_view kindOf(std::string_view valueName) {
    std::string_view bare = valueName.substr(0, valueName.find("..."));
    if (bare == "FILE" || bare == "OUT" || bare == "DEST" || bare == "PATH") return "files";
    if (bare == "CHANNEL" || bare == "X") return "channels";
    return "none";
}

std::string operandKinds(std::string_view operands) {
    std::istringstream words{std::string(operands)};
    std::string word;
    std::string kinds;
    while (words >> word) {
        if (!kinds.empty()) kinds += ' ';
        kinds += kindOf(word);
        if (word.size() > 3 && word.compare(word.size() - 3, 3, "...") == 0) kinds += "...";
    }
    return kinds;
}

std::string channelNames(ChannelsTaken taken) {
    std::string names;
    for (const kestrova::ReportChannel& channel : kestrova::ReportChannels()) {
        if (!kestrova::cli::TakesChannel(taken, channel)) continue;
        for (std::string_view name : kestrova::NamesOfChannel(channel)) {
            if (name.find(' ') != std::string_view::npos) continue;
            if (!names.empty()) names += ' ';
            names += name;
        }
    }
    if (taken == ChannelsTaken::BarGraphsOrAll)
        names += " " + std::string(kestrova::cli::kAllChannelsWord);
    return names;
}

void assign(std::string_view array, std::string_view key, std::string_view value) {
    std::cout << array << "[\"" << key << "\"]=\"" << value << "\"\n";
}

// Prints the tables of command and its subcommands; inherited are the options of the
// commands above it.
void printCommand(const CommandSyntax& command, const std::string& path, std::string inherited,
                  ChannelsTaken channels, std::map<std::string_view, std::string_view>& values) {
    std::string options = inherited;
    for (const auto& option : command.options) {
        options += option.name;
        options += ' ';
        if (!option.value.empty()) values[option.name] = kindOf(option.value);
    }
    assign("options", path, options + "--help");
    if (!command.subcommands.empty()) {
        std::string names;
        for (const CommandSyntax& sub : command.subcommands) {
            if (!names.empty()) names += ' ';
            names += sub.name;
        }
        assign("subcommands", path, names);
    }
    assign("operands", path, operandKinds(command.operands));
    if (channels != ChannelsTaken::None) assign("channels", path, channelNames(channels));
    for (const CommandSyntax& sub : command.subcommands) {
        printCommand(sub, path + " " + std::string(sub.name), options, channels, values);
    }
}

}  // namespace

int main() {
    const CommandSyntax& program = kestrova::cli::CliProgram();
    std::map<std::string_view, std::string_view> values;
    std::string topOptions;
    for (const auto& option : program.options) topOptions += " " + std::string(option.name);
    assign("options", program.name, topOptions.substr(1) + " --help");
    std::string names;
    for (const kestrova::cli::Command& command : kestrova::cli::AllCommands()) {
        if (!names.empty()) names += ' ';
        names += command.syntax.name;
        printCommand(command.syntax,
                     std::string(program.name) + " " + std::string(command.syntax.name), "",
                     command.channels, values);
    }
    assign("subcommands", program.name, names);
    for (const auto& [option, kind] : values) assign("values", option, kind);
    std::cout.flush();
    return std::cout ? 0 : 74;
}
