/*
 * Turns the TOML text of a limits file into a LimitSet, and finds, loads and saves that file.
 * ReadLimits hands each top-level key to readChannel, which gathers that channel's table or array
 * of tables for readTable; readTable fills a ChannelLimits and ends with checkOrder. The first
 * Fault stops the read and becomes an Invalid result that carries the file and the line.
 * LoadLimitsFile and SaveLimitsFile both go through ReadLimits, one before returning and the other
 * before writing.
 */
#include "limits/LimitsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <toml++/toml.h>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "decoder/ChannelNames.h"
#include "fileio/FileWriter.h"

namespace kestrova::limits {

namespace {

// The first four names must stay in the order of readTable's bound pointers, red_low to red_high,
// because a key's index here picks the bound it sets.
constexpr std::array<std::string_view, 6> kKeys = {"red_low",  "yellow_low",  "yellow_high",
                                                   "red_high", "persistence", "since"};

// A fault of the file, at a line.
struct Fault {
    int line = 0;
    std::string message;
};

int lineOf(const toml::source_region& region) {
    return static_cast<int>(region.begin.line);
}

std::string inQuotes(std::string_view text) {
    return '"' + std::string(text) + '"';
}

// A date gives the start of its UTC day. A date-time also adds its clock time and takes away its
// offset, so 12:00 at +02:00 (120 minutes) comes out at 10:00 UTC. The month goes in less one, so
// March (3) goes in as 2. A string or a bare time gives nullopt.
std::optional<UnixSeconds> timeOf(const toml::node& node) {
    if (const auto* date = node.as_date()) {
        const toml::date& day = date->get();
        return UtcDayStart(day.year, day.month - 1, day.day);
    }
    if (const auto* dateTime = node.as_date_time()) {
        const toml::date_time& when = dateTime->get();
        const UnixSeconds seconds =
            UtcDayStart(when.date.year, when.date.month - 1, when.date.day) +
            when.time.hour * 3600 + when.time.minute * 60 + when.time.second;
        // A time without an offset is UTC, as every time kestrova reads.
        return when.offset ? seconds - when.offset->minutes * 60 : seconds;
    }
    return std::nullopt;
}

// Only integers and finite floats count, so nan, inf, strings and booleans are refused.
std::optional<double> numberOf(const toml::node& node) {
    if (const auto* integer = node.as_integer()) return static_cast<double>(integer->get());
    if (const auto* real = node.as_floating_point()) {
        if (std::isfinite(real->get())) return real->get();
    }
    return std::nullopt;
}

// Bounds in the order they must stand, lowest first, with their names.
struct NamedBound {
    std::string_view name;
    const std::optional<double>* value;
    int line;
};

// Red outside yellow, and every low bound below every high one.
std::optional<Fault> checkOrder(const ChannelLimits& limits, const std::array<int, 4>& lines) {
    // Every pair with i before j is tried, with indexes 0 and 1 as the low side. Red_low 11.5 over
    // yellow_low 11.2 fails as a same-side pair. Yellow_low 12 with yellow_high 12 fails as a
    // cross pair, since equal is not below. A missing bound is never compared.
    const std::array<NamedBound, 4> bounds = {{{"red_low", &limits.redLow, lines[0]},
                                               {"yellow_low", &limits.yellowLow, lines[1]},
                                               {"yellow_high", &limits.yellowHigh, lines[2]},
                                               {"red_high", &limits.redHigh, lines[3]}}};
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        for (std::size_t j = i + 1; j < bounds.size(); ++j) {
            const NamedBound& lower = bounds[i];
            const NamedBound& upper = bounds[j];
            if (!*lower.value || !*upper.value) continue;
            const bool sameSide = (i < 2) == (j < 2);
            // Bounds of one side may meet (the tighter one then never shows); a low bound
            // must stay below a high one, or a value could be low and high at once.
            const bool wrong =
                sameSide ? **lower.value > **upper.value : **lower.value >= **upper.value;
            if (!wrong) continue;
            const std::string relation = sameSide ? " is above " : " is not below ";
            std::string why = sameSide ? ": red must lie outside yellow" : "";
            // The fault points at the later of the two keys.
            return Fault{std::max(lower.line, upper.line),
                         std::string(lower.name) + ' ' + NumberText(**lower.value) + relation +
                             std::string(upper.name) + ' ' + NumberText(**upper.value) + why};
        }
    }
    return std::nullopt;
}

// One table of the channel slot; fills limits or returns the fault.
std::optional<Fault> readTable(const toml::table& table, std::string_view channelName, int slot,
                               ChannelLimits& limits) {
    // Reset, so that bounds left out stay missing and persistence stays 1, whatever the object
    // held before.
    limits = ChannelLimits{};
    limits.slot = slot;
    limits.line = lineOf(table.source());
    std::array<int, 4> boundLines{};
    std::array<std::optional<double>*, 4> bounds = {&limits.redLow, &limits.yellowLow,
                                                    &limits.yellowHigh, &limits.redHigh};
    for (const auto& [key, node] : table) {
        const int line = lineOf(key.source());
        const std::string_view name = key.str();
        const auto known = std::find(kKeys.begin(), kKeys.end(), name);
        if (known == kKeys.end()) {
            return Fault{line, "unknown key " + inQuotes(name) + " in " + inQuotes(channelName) +
                                   "; one of red_low, yellow_low, yellow_high, red_high, "
                                   "persistence, since"};
        }
        const auto index = static_cast<std::size_t>(known - kKeys.begin());
        // Red_low gives index 0 and sets redLow; yellow_high gives 2 and sets yellowHigh.
        if (index < bounds.size()) {
            const std::optional<double> value = numberOf(node);
            if (!value) return Fault{line, std::string(name) + " is not a number"};
            *bounds[index] = value;
            boundLines[index] = line;
        } else if (name == "persistence") {
            // Only a TOML integer is taken, so 2.0 is refused just as 0 is.
            const auto* groups = node.as_integer();
            if (groups == nullptr || groups->get() < 1 || groups->get() > kMaxGroups) {
                return Fault{line, "persistence is not a whole number of groups from 1 to " +
                                       std::to_string(kMaxGroups)};
            }
            limits.persistence = static_cast<int>(groups->get());
        } else {
            limits.since = timeOf(node);
            if (!limits.since) {
                return Fault{line, "since is not a date (since = 2024-03-01)"};
            }
        }
    }
    // Order is checked once every key is in, since the bounds may come in any order.
    return checkOrder(limits, boundLines);
}

// Every table of the channel that key names, into limits.
std::optional<Fault> readChannel(const toml::key& key, const toml::node& node, LimitSet& limits) {
    const int line = lineOf(key.source());
    const std::string_view name = key.str();
    const ReportChannel* channel = FindChannel(name);
    if (channel == nullptr) return Fault{line, "unknown channel " + inQuotes(name)};
    // [name] gives one table and [[name]] gives one per element. A plain value such as name = 11.5
    // is a fault.
    std::vector<const toml::table*> tables;
    if (const auto* table = node.as_table()) {
        tables.push_back(table);
    } else if (node.is_array_of_tables()) {
        for (const toml::node& element : *node.as_array()) tables.push_back(element.as_table());
    } else {
        return Fault{line, "the limits of " + inQuotes(name) + " go in a table: [" +
                               std::string(name) + "]"};
    }
    for (const toml::table* table : tables) {
        ChannelLimits channelLimits;
        if (auto fault = readTable(*table, name, channel->slot, channelLimits)) return fault;
        // A missing since counts as one value, so two tables without a since clash too. withSince
        // finds the table already kept so the message can cite its line.
        if (!limits.add(channelLimits)) {
            const ChannelLimits* first = limits.withSince(channel->slot, channelLimits.since);
            return Fault{channelLimits.line,
                         "a second table of " + inQuotes(name) +
                             (channelLimits.since ? " since " + FormatIsoTime(*channelLimits.since)
                                                  : std::string(" with no since")) +
                             " (the first is at line " + std::to_string(first->line) + ")"};
        }
    }
    return std::nullopt;
}

LimitsResult invalid(const std::string& fileName, const Fault& fault) {
    LimitsResult result;
    result.status = LimitsResult::Status::Invalid;
    result.message = fileName + ':' + std::to_string(fault.line) + ": error: " + fault.message;
    return result;
}

LimitsResult unreadable(const std::string& path, const std::string& reason) {
    LimitsResult result;
    result.status = LimitsResult::Status::Unreadable;
    result.message = "cannot read the limits file " + inQuotes(path) + ": " + reason;
    return result;
}

// An unset variable reads as empty, so callers treat unset and empty alike.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

// A syntax error gives toml++'s own description at its line, and no channel is read.
LimitsResult ReadLimits(std::string_view text, const std::string& fileName) {
    toml::table document;
    try {
        document = toml::parse(text, fileName);
    } catch (const toml::parse_error& error) {
        return invalid(fileName, {lineOf(error.source()), std::string(error.description())});
    }
    LimitsResult result;
    // The first fault returns a fresh result, so a refused file never yields part of its limits.
    for (const auto& [key, node] : document) {
        if (auto fault = readChannel(key, node, result.limits)) return invalid(fileName, *fault);
    }
    return result;
}

LimitsResult LoadLimitsFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return unreadable(path, std::strerror(errno));
    struct stat info {};
    std::string text;
    std::string reason;
    // fstat on the open descriptor checks the very file being read. Folders, devices and files
    // above kMaxLimitsFileBytes are refused unread.
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
    } else if (static_cast<std::size_t>(info.st_size) > kMaxLimitsFileBytes) {
        reason = "larger than 1 MiB";
    } else {
        // A read is retried after a signal. An error keeps its reason, and a read of 0 (a file
        // that shrank, for example) stops early; resize(done) then drops the unfilled tail.
        text.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) reason = std::strerror(errno);
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        text.resize(done);
    }
    ::close(fd);
    // The descriptor is closed on every path after a successful open.
    if (!reason.empty()) return unreadable(path, reason);
    return ReadLimits(text, path);
}

SavedLimits SaveLimitsFile(std::string_view text, const std::string& path) {
    // Because the text is checked first, a refused text never touches the disk.
    LimitsResult read = ReadLimits(text, path);
    if (!read.ok()) return {false, read.message, {}};
    const auto unwritable = [&](const std::string& reason) {
        return SavedLimits{
            false, "cannot write the limits file " + inQuotes(path) + ": " + reason, {}};
    };
    // The size is checked after the parse, so an oversized text that also has a fault reports the
    // fault.
    if (text.size() > kMaxLimitsFileBytes) return unwritable("larger than 1 MiB");
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // A bare file name has no parent folder, so nothing is made.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) return unwritable(error.message());
    if (const WriteResult written = WriteFileAtomically(path, text); !written.ok) {
        return unwritable(written.reason);
    }
    return {true, {}, std::move(read.limits)};
}

// An empty --limits value or an empty variable falls through. Example: with KESTROVA_LIMITS unset,
// XDG_CONFIG_HOME=rel and HOME=/h, the result is Default /h/.config/kestrova/limits.toml, because
// a relative XDG_CONFIG_HOME is passed over.
LimitsPlace FindLimitsFile(const std::optional<std::string>& fromCommandLine) {
    if (fromCommandLine && !fromCommandLine->empty()) {
        return {LimitsPlace::Source::CommandLine, *fromCommandLine};
    }
    if (std::string path = variable("KESTROVA_LIMITS"); !path.empty()) {
        return {LimitsPlace::Source::Variable, path};
    }
    constexpr const char* kInConfig = "/kestrova/limits.toml";
    if (const std::string config = variable("XDG_CONFIG_HOME");
        !config.empty() && config.front() == '/') {
        return {LimitsPlace::Source::Default, config + kInConfig};
    }
    if (const std::string home = variable("HOME"); !home.empty()) {
        return {LimitsPlace::Source::Default, home + "/.config" + kInConfig};
    }
    return {};
}

FoundLimits LoadFoundLimits(const std::optional<std::string>& fromCommandLine) {
    FoundLimits found;
    found.place = FindLimitsFile(fromCommandLine);
    if (found.place.source == LimitsPlace::Source::None) return found;
    // Only the default place may be absent: ENOENT sets missing and keeps the empty Ok result.
    // Other stat failures, and missing files named by --limits or the variable, reach
    // LoadLimitsFile and come back Unreadable.
    if (found.place.source == LimitsPlace::Source::Default) {
        struct stat info {};
        if (::stat(found.place.path.c_str(), &info) != 0 && errno == ENOENT) {
            found.missing = true;
            return found;
        }
    }
    found.result = LoadLimitsFile(found.place.path);
    return found;
}

}  // namespace kestrova::limits
