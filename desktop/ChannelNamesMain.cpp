// Prints the names a command line may give each channel (menu items and CSV columns, the
// names without spaces), separated by spaces, for the shell completion written at build
// time.
//
// Usage: kestrova-channel-names

#include <iostream>
#include <string_view>

#include "decoder/ChannelNames.h"

int main() {
    const char* separator = "";
    for (const kestrova::ReportChannel& channel : kestrova::ReportChannels()) {
        for (std::string_view name : kestrova::NamesOfChannel(channel)) {
            if (name.find(' ') != std::string_view::npos) continue;
            std::cout << separator << name;
            separator = " ";
        }
    }
    std::cout << '\n';
    return std::cout ? 0 : 74;
}
