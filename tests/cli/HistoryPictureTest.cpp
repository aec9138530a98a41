// history writing a picture: the format by the name's end, a failed write reported.

#include <gtest/gtest.h>

#include <string>

#include "RunCli.h"
#include "TempFolderTest.h"

namespace kestrova {
namespace {

using testing::ReadFileBytes;
using testing::RunCli;

class HistoryPicture : public testing::TempFolderTest {};

TEST_F(HistoryPicture, WritesPngOrBmpByTheNamesEnd) {
    const std::string archive = pathOf("archive.sqlite");
    const std::string a =
        write("a.txt", ReadFileBytes(std::string(KESTROVA_FIXTURES) + "/sample12.txt"));
    ASSERT_EQ(RunCli({"archive", "add", a, "--archive", archive, "--time", "2026-03-01"}).exitCode,
              0);

    const std::string png = pathOf("voltage.PNG");
    testing::CliRun run = RunCli({"history", "battery_voltage_V", png, "--archive", archive});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string pngBytes = ReadFileBytes(png);
    ASSERT_GE(pngBytes.size(), 24u);
    EXPECT_EQ(pngBytes.substr(0, 8), "\x89PNG\r\n\x1a\n");

    const std::string bmp = pathOf("voltage.bmp");
    run =
        RunCli({"history", "battery_voltage_V", "--from", "2026-01-01", bmp, "--archive", archive});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(bmp).substr(0, 2), "BM");

    run = RunCli(
        {"history", "battery_voltage_V", pathOf("no/such/folder.png"), "--archive", archive});
    EXPECT_EQ(run.exitCode, 73);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kestrova
