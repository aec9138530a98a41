#pragma once

// Made-up passes of the satellite as stations receive them, and a club on the test server
// that stations push them to from archives of their own.

#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ClubServerFixture.h"
#include "RunCli.h"
#include "club/Club.h"
#include "club/ClubArchive.h"

namespace kestrova::testing {

// Group n (from 1) of made-up satellite pass p: the first frame starts with an even byte,
// the second with an odd one, and groups differ from each other in most bytes.
inline std::string satelliteGroup(int p, int n) {
    std::string bytes(60, '\0');
    for (int i = 0; i < 60; ++i) {
        std::uint64_t x = static_cast<std::uint64_t>(p) * 1000003u + n * 1009u + i;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
        bytes[i] = static_cast<char>(x ^ (x >> 31));
    }
    bytes[0] = static_cast<char>(bytes[0] & ~1);
    bytes[30] = static_cast<char>(bytes[30] | 1);
    return bytes;
}

inline std::string satelliteGroups(int p, int from, int to) {
    std::string bytes;
    for (int n = from; n <= to; ++n) bytes += satelliteGroup(p, n);
    return bytes;
}

// A data file of groups as a station types it: ten bytes a row.
inline std::string dataFile(const std::string& groups) {
    return club::DataFileTextOf(groups);
}

// A slip in group place (0-based) of groups: two bytes typed wrongly.
inline std::string slipped(std::string groups, int place) {
    groups[place * 60 + 5] ^= 0x20;
    groups[place * 60 + 17] ^= 0x02;
    return groups;
}

// The lines of text whose fields at the given places (0-based, split at sep) are kept.
inline std::string fieldsOf(const std::string& text, const std::vector<int>& kept, char sep = ',') {
    std::istringstream lines(text);
    std::string line;
    std::string result;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields(1);
        for (const char c : line) {
            if (c == sep) {
                fields.emplace_back();
            } else if (c != '\r') {
                fields.back() += c;
            }
        }
        for (const int k : kept)
            result += (k < static_cast<int>(fields.size()) ? fields[k] : "?") + "|";
        result += "\n";
    }
    return result;
}

inline constexpr std::int64_t kMarch = 1773483600;  // 2026-03-14T10:20:00Z

struct Received {
    std::string file;
    std::string groups;
    std::int64_t time;
};

// A club set up on the test server, with the stations' own archives that push to it.
class ClubStationsTest : public ClubServerTest {
protected:
    void SetUp() override {
        ClubServerTest::SetUp();
        initServer(keeperAddress());
    }

    void initServer(const std::string& address) {
        const CliRun run = RunCli({"archive", "init-server", address});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // A station's local archive holding the passes, added by one command; its path.
    std::string localArchive(const std::string& name, const std::vector<Received>& passes) {
        const std::string archive = pathOf(name + ".sqlite");
        std::filesystem::create_directories(dir_ / name);
        std::vector<std::string> args{"archive", "add", "--archive", archive};
        for (const Received& pass : passes) {
            args.push_back((dir_ / name / pass.file).string());
            std::ofstream(args.back()) << dataFile(pass.groups);
            // A pass's time is its file's modification time.
            const timeval times[2] = {{pass.time, 0}, {pass.time, 0}};
            ::utimes(args.back().c_str(), times);
        }
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return archive;
    }

    // The same for many passes, added by one command.
    std::string localArchiveOfMany(const std::string& name, int passes, int groupsEach) {
        const std::string archive = pathOf(name + ".sqlite");
        std::filesystem::create_directories(dir_ / name);
        std::vector<std::string> args{"archive", "add",    "--archive",
                                      archive,   "--time", "2026-03-14T10:20:00Z"};
        for (int p = 1; p <= passes; ++p) {
            args.push_back((dir_ / name / ("pass" + std::to_string(p) + ".txt")).string());
            std::ofstream(args.back()) << dataFile(satelliteGroups(p, 1, groupsEach));
        }
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return archive;
    }

    // Two stations, first_ and second_: the first received passes 1 (groups 1 to 6) and 2,
    // the second groups 4 to 10 of pass 1 and pass 3, each pass ten minutes after the one
    // before.
    void pushTwoStations() {
        first_ = makeStation("DL1AB");
        second_ = makeStation("G4XYZ");
        ASSERT_EQ(push(localArchive("first", {{"a.txt", satelliteGroups(1, 1, 6), kMarch},
                                              {"b.txt", satelliteGroups(2, 1, 3), kMarch + 600}}),
                       first_)
                      .exitCode,
                  0);
        ASSERT_EQ(push(localArchive("second", {{"c.txt", satelliteGroups(1, 4, 10), kMarch + 30},
                                               {"d.txt", satelliteGroups(3, 1, 2), kMarch + 1200}}),
                       second_)
                      .exitCode,
                  0);
    }

    // A second club (secondClub) set up as the first schema's SQL left a club, holding
    // station's reception of groups 1 to 6 of pass 1 (x.txt, kMarch); its address in old.
    void clubOfTheFirstSchema(const std::string& station, std::string& old) {
        clubOfAnOlderSchema("club-server-schema1.sql", station, old);
    }

    // The same, as the kept setup SQL fixture (a file of the fixtures) left a club.
    void clubOfAnOlderSchema(const std::string& fixture, const std::string& station,
                             std::string& old) {
        std::ifstream file(KESTROVA_FIXTURES "/" + fixture);
        std::stringstream setup;
        setup << file.rdbuf();
        old = secondClub();
        std::string error;
        auto keeper = club::PgConnection::Connect(old, superuser_, error);
        ASSERT_NE(keeper, nullptr) << error;
        const club::PgResult made = keeper->run("BEGIN;\n" + setup.str() + "\nCOMMIT;");
        ASSERT_TRUE(made.ok()) << made.message();
        auto sender = club::PgConnection::Connect(old, station, error);
        ASSERT_NE(sender, nullptr) << error;
        const club::PgResult sent = sender->run(
            "WITH p AS (INSERT INTO kestrova.pass DEFAULT VALUES RETURNING id) "
            "INSERT INTO kestrova.reception (pass_id, first_group, received, file_name, groups) "
            "SELECT id, 0, $1, 'x.txt', $2 FROM p",
            {club::PgParam::Number(kMarch), club::PgParam::Bytes(satelliteGroups(1, 1, 6))});
        ASSERT_TRUE(sent.ok()) << sent.message();
    }

    CliRun push(const std::string& archive, const std::string& station,
                const std::string& club = "") {
        return RunCli({"archive", "push", "--archive", archive, "--station", station,
                       club.empty() ? address() : club});
    }

    // The club's passes as a text to compare: per pass, which made-up groups it holds
    // (by their place in the lists given) and its receptions, ids left out.
    std::vector<club::ClubPass> passesOf(const std::string& club) {
        std::string error;
        const auto address = club::CheckClubAddress(club + " user=" + superuser_, error);
        club::ClubOutcome outcome;
        const auto opened = club::Club::Connect(*address, "", outcome);
        EXPECT_NE(opened, nullptr) << outcome.message;
        std::vector<club::ClubPass> passes;
        if (opened == nullptr) return passes;
        outcome = opened->readPasses(passes);
        EXPECT_TRUE(outcome.ok()) << outcome.message;
        return passes;
    }

    // Every pass as "groups of its receptions: station file, ..." lines, sorted, for
    // comparing two clubs whatever the ids.
    std::string stateOf(const std::string& club) {
        std::vector<std::string> lines;
        for (const club::ClubPass& pass : passesOf(club)) {
            std::vector<std::string> receptions;
            for (const club::ClubReception& reception : pass.receptions) {
                receptions.push_back(reception.station + " " + reception.fileName + " @" +
                                     std::to_string(reception.firstGroup));
            }
            std::sort(receptions.begin(), receptions.end());
            std::ostringstream line;
            line << pass.groups.size() / 60 << " groups from "
                 << std::hash<std::string>()(pass.groups) << " conflicts "
                 << pass.conflictGroups.size() << ":";
            for (const std::string& reception : receptions) line << " " << reception;
            lines.push_back(line.str());
        }
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

    std::string first_;
    std::string second_;
};

}  // namespace kestrova::testing
