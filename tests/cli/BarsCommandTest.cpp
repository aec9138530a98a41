/*
 * Runs the bars command on the sample fixture and compares its text output, with CR LF line ends.
 * The tests check channel aliases, the "all" listing with short unit labels, the numbering of
 * twenty groups, and refused arguments along with their exit codes.
 */
#include <gtest/gtest.h>

#include <string>

#include "Fixtures.h"
#include "GraphedChannelList.h"
#include "RunCli.h"
#include "TempFolderTest.h"

namespace kestrova {
namespace {

using testing::ReadFileBytes;
using testing::RunCli;

using testing::kSample;

// Adds nothing to the temporary folder; the folder serves TwentyGroupsGiveTwentyLines' write().
class BarsCommand : public testing::TempFolderTest {};

TEST_F(BarsCommand, WritesTheChannelBarGraphOfTheSample) {
    const auto run = RunCli({"bars", kSample, "BatAmp"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "Battery Current (# -20mA)\r\n"
              "\r\n"
              " ( Data 1 )  -118.4[mA] : ######\r\n"
              " ( Data 2 )  -118.4[mA] : ######\r\n");
    EXPECT_EQ(run.err, "");
}

// A channel goes by its menu item in either window, its CSV column or its report name, in
// any letter case.
TEST_F(BarsCommand, TakesAChannelByAnyOfItsNames) {
    // The outputs for the menu names are the references; each alias below must reproduce one of
    // them byte for byte, "ButTemp" included.
    const std::string batteryCurrent = RunCli({"bars", kSample, "BatAmp"}).out;
    const std::string cellTemperature = RunCli({"bars", kSample, "BatTemp"}).out;
    const struct {
        const char* name;
        const std::string& expected;
    } cases[] = {
        {"battery_current_mA", batteryCurrent},
        {"Battery Current", batteryCurrent},
        {"BATAMP", batteryCurrent},
        {"ButTemp", cellTemperature},
        {"battery_cell_temp_C", cellTemperature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = RunCli({"bars", kSample, c.name});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.expected);
    }
    // 27 is the 25-character title plus CR LF. Checking the titles shows the two references are
    // distinct graphs and not two equal failures.
    EXPECT_EQ(batteryCurrent.substr(0, 27), "Battery Current (# -20mA)\r\n");
    EXPECT_EQ(cellTemperature.substr(0, 27), "Battery Cell Temp. (# 1C)\r\n");
}

TEST_F(BarsCommand, AllWritesEveryChannelWithTheShortLabels) {
    const auto run = RunCli({"bars", kSample, "all"});
    EXPECT_EQ(run.exitCode, 0);
    // Only the start and end of the "all" output are checked. Here units are shortened, for
    // example "[d]" where the single-channel graph writes "[deg]".
    const std::string opening =
        "Solar Current (# 50mA)\r\n"
        " ( Data 1 )  1235.3[mA] : #########################\r\n"
        " ( Data 2 )   892.2[mA] : ##################\r\n"
        "\r\n";
    EXPECT_EQ(run.out.substr(0, opening.size()), opening);
    const std::string ending =
        "\r\n"
        "Spin Period (# 1sec)\r\n"
        " ( Data 1 ) 25274.0[ms] : #########################\r\n"
        " ( Data 2 ) 19078.0[ms] : ###################\r\n"
        "\r\n"
        "Sun Angle (# 5deg)\r\n"
        " ( Data 1 )    19.5 [d] : ####\r\n"
        " ( Data 2 )    86.5 [d] : #################\r\n";
    ASSERT_GE(run.out.size(), ending.size());
    EXPECT_EQ(run.out.substr(run.out.size() - ending.size()), ending);
}

TEST_F(BarsCommand, TwentyGroupsGiveTwentyLines) {
    // The sample's two groups ten times over.
    std::string twenty;
    for (int i = 0; i < 10; ++i) twenty += ReadFileBytes(kSample);
    const std::string path = write("20.txt", twenty);
    const auto run = RunCli({"bars", path, "SunAngle"});
    EXPECT_EQ(run.exitCode, 0);
    // Numbers below 10 are padded ("Data 9"); two digits fill the space ("Data10").
    const std::string ending =
        " ( Data 9 )    19.5[deg] : ####\r\n"
        " ( Data10 )    86.5[deg] : #################\r\n";
    EXPECT_NE(run.out.find(ending), std::string::npos);
    const std::string last = " ( Data20 )    86.5[deg] : #################\r\n";
    ASSERT_GE(run.out.size(), last.size());
    EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last);
}

TEST_F(BarsCommand, RefusesBadArgumentsAndReportsUnreadableFiles) {
    // Bad arguments give 64, and a file that cannot be opened gives 66 with the system's error
    // text.
    testing::ExpectFailures({
        {"no channel",
         {"bars", kSample},
         64,
         "kestrova-cli: usage: kestrova-cli bars FILE... CHANNEL\n"},
        {"channel without a bar graph",
         {"bars", kSample, "GAS-X"},
         64,
         "kestrova-cli: no bar graph of channel \"GAS-X\"; one of\n" +
             testing::kGraphedChannelList + "  all (every channel)\n"},
        {"missing file",
         {"bars", "/nonexistent/data.txt", "all"},
         66,
         "kestrova-cli: cannot open \"/nonexistent/data.txt\": No such file or directory\n"},
    });
}

}  // namespace
}  // namespace kestrova
