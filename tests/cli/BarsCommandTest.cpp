#include <gtest/gtest.h>

#include <string>

#include "RunCli.h"
#include "TempFolderTest.h"

namespace kestrova {
namespace {

using testing::ReadFileBytes;
using testing::RunCli;

const std::string kSample = std::string(KESTROVA_FIXTURES) + "/sample12.txt";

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

TEST_F(BarsCommand, AllWritesEveryChannelWithTheShortLabels) {
    const auto run = RunCli({"bars", kSample, "all"});
    EXPECT_EQ(run.exitCode, 0);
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
    const std::string ending =
        " ( Data 9 )    19.5[deg] : ####\r\n"
        " ( Data10 )    86.5[deg] : #################\r\n";
    EXPECT_NE(run.out.find(ending), std::string::npos);
    const std::string last = " ( Data20 )    86.5[deg] : #################\r\n";
    ASSERT_GE(run.out.size(), last.size());
    EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last);
}

TEST_F(BarsCommand, RefusesBadArgumentsAndReportsUnreadableFiles) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {"no channel",
         {"bars", kSample},
         64,
         "kestrova-cli: usage: kestrova-cli bars FILE... CHANNEL\n"},
        {"line graph menu name",
         {"bars", kSample, "ButTemp"},
         64,
         "kestrova-cli: unknown bar graph channel \"ButTemp\"; one of SunAmp, BatAmp, BatAVol, "
         "BatBVol, BusVol, Vol5, Vol_5, Vol10, AnalWatt, DegiWatt, BatTemp, KouTemp1, KouTemp2, "
         "KouTemp3, KouTemp4, SunTemp1, SunTemp2, SunTemp3, DegiTemp, Spin, SunAngle, all\n"},
        {"missing file",
         {"bars", "/nonexistent/data.txt", "all"},
         66,
         "kestrova-cli: Cannot open \"/nonexistent/data.txt\": No such file or directory.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
}  // namespace kestrova
