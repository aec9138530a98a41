#pragma once

// The names a user may call a channel by, the same in every command: the item of the
// bar graph or line graph window's menu ("SunAmp"; the battery cell temperature is
// "BatTemp" in one menu and "ButTemp" in the other, and both are its names), the CSV
// column ("solar_current_mA") and the report's name ("Solar Current"). Letter case is
// ignored.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/ChannelCatalogue.h"

namespace kestrova {

// The channel's names: its menu items (none for GAS-X and GAS-Z, which no window graphs),
// its CSV column, then its report name.
[[nodiscard]] std::vector<std::string_view> NamesOfChannel(const ReportChannel& channel);

// The channel that one of its names calls text, letter case ignored; nullptr for none.
[[nodiscard]] const ReportChannel* FindChannel(std::string_view text);

// The names of the channels for which offered(slot) holds, in report order, one line per
// channel: two spaces, then the names separated by ", ", a report name holding a space in
// double quotes ("  SunAmp, solar_current_mA, \"Solar Current\""). The lines are joined
// by "\n", with no line end after the last.
[[nodiscard]] std::string ChannelNameList(const std::function<bool(int slot)>& offered);

}  // namespace kestrova
