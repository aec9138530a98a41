// report and bars over several files: each decoded file's text after its "==> FILE <=="
// line, failures on standard error, the others still written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "RunCli.h"
#include "TempFolderTest.h"

namespace kestrova {
namespace {

using testing::ReadFileBytes;
using testing::RunCli;

using testing::kFixtures;

class Batch : public testing::TempFolderTest {};

TEST_F(Batch, SeparatesTheFilesOfReportAndBars) {
    const std::string sample = ReadFileBytes(kFixtures + "/sample12.txt");
    const std::string report = ReadFileBytes(kFixtures + "/sample12.report");
    const std::string bars =
        "Battery Current (# -20mA)\r\n"
        "\r\n"
        " ( Data 1 )  -118.4[mA] : ######\r\n"
        " ( Data 2 )  -118.4[mA] : ######\r\n";
    const std::string a = write("a.txt", sample);
    const std::string b = write("b.txt", sample);
    const std::string empty = write("empty.txt", "");
    const std::string bad = write("bad.txt", testing::WithBadFrameOrder(sample));
    const std::string missing = (dir_ / "missing.txt").string();
    const std::string badError =
        "kestrova-cli: \"" + bad + "\": Data Error: group 1: both frames start with an even byte\n";
    const std::string missingError =
        "kestrova-cli: cannot open \"" + missing + "\": No such file or directory\n";
    auto header = [](const std::string& path) { return "==> " + path + " <==\r\n"; };

    const struct {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {"two reports", {"report", a, b}, 0, header(a) + report + header(b) + report, ""},
        {"an empty report between",
         {"report", a, empty, b},
         0,
         header(a) + report + header(empty) + header(b) + report,
         ""},
        {"the same file twice", {"report", a, a}, 0, header(a) + report + header(a) + report, ""},
        {"a bad file skipped", {"report", bad, a}, 65, header(a) + report, badError},
        {"two bar graphs", {"bars", a, b, "BatAmp"}, 0, header(a) + bars + header(b) + bars, ""},
        {"a missing file skipped",
         {"bars", a, missing, "BatAmp"},
         66,
         header(a) + bars,
         missingError},
        {"no file decodes", {"bars", bad, missing, "all"}, 66, "", badError + missingError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
}  // namespace kestrova
