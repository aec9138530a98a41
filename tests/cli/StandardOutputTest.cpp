#include <gtest/gtest.h>

#include <string>

#include "Fixtures.h"
#include "RunCli.h"

namespace kestrova {
namespace {

using testing::CliOptions;
using testing::CliOutput;
using testing::RunCli;

using testing::kSample;

// Every command that writes to standard output, the help and the version included.
const std::vector<std::vector<std::string>> kWritingCalls = {
    {"report", kSample}, {"bars", kSample, "all"}, {"csv", kSample}, {"--help"}, {"--version"},
};

void expectOutputFailure(const CliOptions& options, const std::string& reason) {
    for (const auto& args : kWritingCalls) {
        SCOPED_TRACE(args.front());
        const auto run = RunCli(args, options);
        EXPECT_EQ(run.exitCode, 74);
        EXPECT_EQ(run.err, "kestrova-cli: cannot write standard output: " + reason + "\n");
    }
}

TEST(StandardOutput, AFullDeviceIsReported) {
    CliOptions options;
    options.output = CliOutput::DevFull;
    expectOutputFailure(options, "No space left on device");
}

TEST(StandardOutput, AClosedOutputIsReported) {
    CliOptions options;
    options.output = CliOutput::Closed;
    expectOutputFailure(options, "Bad file descriptor");
}

// The output stops part way, as on a disk that fills up while the text is written.
TEST(StandardOutput, AnOutputCutShortIsReported) {
    const std::vector<std::string> csvOfManyFiles = {"csv", kSample, kSample, kSample, kSample};
    const auto whole = RunCli(csvOfManyFiles);
    ASSERT_EQ(whole.exitCode, 0);
    ASSERT_GT(whole.out.size(), 2000u);

    CliOptions options;
    options.limits.fileSizeBytes = 1000;
    const auto cut = RunCli(csvOfManyFiles, options);
    EXPECT_EQ(cut.exitCode, 74);
    EXPECT_EQ(cut.err, "kestrova-cli: cannot write standard output: File too large\n");
    EXPECT_EQ(cut.out, whole.out.substr(0, cut.out.size()));
}

TEST(StandardOutput, AnOutputThatFitsExitsZero) {
    const auto whole = RunCli({"report", kSample});
    CliOptions options;
    options.limits.fileSizeBytes = static_cast<long long>(whole.out.size());
    const auto run = RunCli({"report", kSample}, options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, whole.out);
}

}  // namespace
}  // namespace kestrova
