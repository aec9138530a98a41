// Which pass a decoded file is: the same content once, a grown or corrected file in place
// of the pass it grew from (which stays as a revision), passes of reused names kept apart,
// and archives of the first schema brought up to date.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ArchiveFixture.h"
#include "TestTimes.h"

namespace kestrova::archive {
namespace {

using testing::kMarch1;

// Lines first..first + count - 1 (from 0) of a text with LF line ends.
std::string lines(const std::string& text, int first, int count) {
    std::istringstream in(text);
    std::string line;
    std::string kept;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i >= first && i < first + count) kept += line + "\n";
    }
    return kept;
}

// A data file decoded as the programs decode it, ready for the archive: path is the file's
// path in the folder /data, name its last part.
PassInput decoded(const std::string& path, const std::string& fileBytes, UnixSeconds time) {
    return testing::DecodedPass(time, std::filesystem::path(path).filename().string(), fileBytes,
                                "/data/" + path);
}

// The next day's pass of a stable satellite: every group's third row (battery voltage,
// cell and structure temperatures) one count higher in three bytes.
std::string nextDay(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::string next;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i % 6 == 2) {
            for (const std::size_t at : {15u, 18u, 21u}) {
                const int byte = std::stoi(line.substr(at, 2), nullptr, 16) + 1;
                static constexpr char kDigits[] = "0123456789ABCDEF";
                line[at] = kDigits[(byte >> 4) & 15];
                line[at + 1] = kDigits[byte & 15];
            }
        }
        next += line + "\n";
    }
    return next;
}

class PassIdentityTest : public ArchiveTest {
protected:
    std::vector<double> spinPeriods(Archive& archive) {
        std::vector<HistoryPoint> points;
        EXPECT_TRUE(archive.history(0, {}, points).ok());
        std::vector<double> values;
        for (const HistoryPoint& point : points) values.push_back(point.value);
        std::sort(values.begin(), values.end());
        return values;
    }

    void removeArchive() const {
        for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(archivePath() + end);
    }
};

TEST_F(PassIdentityTest, KnowsAPassByWhatItDecodesTo) {
    const std::string sample = fixture("sample12.txt");  // two groups
    const std::string first = lines(sample, 0, 6);
    const std::string second = lines(sample, 6, 6);
    std::string reformatted;  // lower case, LF for CR LF, blank lines at the end
    for (const char c : sample) {
        if (c != '\r')
            reformatted += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    reformatted += "\n\n";
    std::string typo = sample;
    typo.replace(typo.find("C4 88"), 2, "C5");  // one byte of the second group
    std::string twoTypos = sample;
    twoTypos.replace(twoTypos.find("C4 88"), 5, "C5 89");

    struct Case {
        const char* name;
        std::vector<PassInput> before;
        PassInput then;
        bool isNew;
        std::size_t replaced;
        std::vector<std::string> passes;
        std::vector<double> spinPeriods;
    };
    const std::vector<double> both = {19078.0, 25274.0};
    const Case cases[] = {
        {"identical",
         {decoded("a.txt", sample, kMarch1)},
         decoded("a.txt", sample, kMarch1 + 60),
         false,
         0,
         {"a.txt"},
         both},
        {"reformatted",
         {decoded("a.txt", sample, kMarch1)},
         decoded("a.txt", reformatted, kMarch1 + 60),
         false,
         0,
         {"a.txt"},
         both},
        {"reformatted, under another name",
         {decoded("a.txt", sample, kMarch1)},
         decoded("copy.txt", reformatted, kMarch1 + 60),
         false,
         0,
         {"a.txt"},
         both},
        {"grown",
         {decoded("a.txt", first, kMarch1)},
         decoded("a.txt", sample, kMarch1 + 600),
         true,
         1,
         {"a.txt"},
         both},
        {"corrected",
         {decoded("a.txt", typo, kMarch1)},
         decoded("a.txt", sample, kMarch1 + 600),
         true,
         1,
         {"a.txt"},
         both},
        {"corrected in two bytes and grown",
         {decoded("a.txt", lines(twoTypos, 0, 12), kMarch1)},
         decoded("a.txt", sample + second, kMarch1 + 600),
         true,
         1,
         {"a.txt"},
         {19078.0, 19078.0, 25274.0}},
        {"a new pass in a reused name",
         {decoded("a.txt", first, kMarch1)},
         decoded("a.txt", second, kMarch1 + 86400),
         true,
         0,
         {"a.txt", "a.txt"},
         both},
        {"grown, in another folder",
         {decoded("day1/a.txt", first, kMarch1)},
         decoded("day2/a.txt", sample, kMarch1 + 600),
         true,
         0,
         {"a.txt", "a.txt"},
         {19078.0, 25274.0, 25274.0}},
        {"corrected, in another folder",
         {decoded("day1/a.txt", typo, kMarch1)},
         decoded("day2/a.txt", sample, kMarch1 + 600),
         true,
         0,
         {"a.txt", "a.txt"},
         {19078.0, 19078.0, 25274.0, 25274.0}},
        {"a shorter copy, in the same file",
         {decoded("a.txt", sample, kMarch1)},
         decoded("a.txt", first, kMarch1 + 600),
         false,
         0,
         {"a.txt"},
         both},
        {"an older copy, in another folder",
         {decoded("new/a.txt", sample, kMarch1)},
         decoded("old/a.txt", first, kMarch1 - 600),
         false,
         0,
         {"a.txt"},
         both},
        {"the same path written differently",
         {decoded("day1/../a.txt", first, kMarch1)},
         decoded("./a.txt", sample, kMarch1 + 600),
         true,
         1,
         {"a.txt"},
         both},
        {"grown under another name",
         {decoded("a.txt", first, kMarch1)},
         decoded("b.txt", sample, kMarch1 + 600),
         true,
         0,
         {"a.txt", "b.txt"},
         {19078.0, 25274.0, 25274.0}},
        {"grown into a pass already there under another name",
         {decoded("b.txt", sample, kMarch1), decoded("a.txt", first, kMarch1)},
         decoded("a.txt", sample, kMarch1 + 600),
         false,
         1,
         {"b.txt"},
         both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeArchive();
        auto archive = open();
        add(*archive, c.before);
        std::vector<AddedPass> added;
        ASSERT_TRUE(archive->addPasses({c.then}, added).ok());
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].isNew, c.isNew);
        EXPECT_EQ(added[0].replacedIds.size(), c.replaced);
        EXPECT_EQ(fileNames(*archive), c.passes);
        EXPECT_EQ(spinPeriods(*archive), c.spinPeriods);
    }
}

TEST_F(PassIdentityTest, KeepsTheNextDaysPassOfAStableSatelliteUnderTheSameName) {
    const std::string sample = fixture("sample12.txt");
    const std::string day1 = sample + sample + sample;  // six groups
    const std::string day2 = nextDay(day1);
    struct Case {
        const char* name;
        std::string first;
        std::string then;
        std::string bytes;
        std::size_t keptBeside;
    };
    const Case cases[] = {
        {"in one folder", "pass.txt", "pass.txt", day2, 0},
        {"in two folders", "day1/pass.txt", "day2/pass.txt", day2, 0},
        // Two groups of a few bytes each could as well be a correction typed in every group.
        {"too short to tell, in one folder", "pass.txt", "pass.txt", nextDay(sample), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeArchive();
        auto archive = open();
        const std::string firstBytes = c.keptBeside > 0 ? sample : day1;
        add(*archive, {decoded(c.first, firstBytes, kMarch1)});
        std::vector<AddedPass> added;
        ASSERT_TRUE(archive->addPasses({decoded(c.then, c.bytes, kMarch1 + 86400)}, added).ok());
        ASSERT_EQ(added.size(), 1u);
        EXPECT_TRUE(added[0].isNew);
        EXPECT_TRUE(added[0].replacedIds.empty());
        EXPECT_EQ(added[0].keptBeside.size(), c.keptBeside);
        EXPECT_EQ(fileNames(*archive), (std::vector<std::string>{"pass.txt", "pass.txt"}));
    }
}

TEST_F(PassIdentityTest, KeepsWhatItSupersedesAsARevisionThatRestoreBringsBack) {
    const std::string sample = fixture("sample12.txt");
    auto archive = open();
    std::vector<AddedPass> added;
    ASSERT_TRUE(archive
                    ->addPasses({decoded("a.txt", lines(sample, 0, 6), kMarch1),
                                 decoded("a.txt", sample, kMarch1 + 600)},
                                added)
                    .ok());
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1].replacedIds, std::vector<std::int64_t>{1});
    EXPECT_EQ(spinPeriods(*archive), (std::vector<double>{19078.0, 25274.0}));

    std::vector<PassSummary> passes;
    ASSERT_TRUE(archive->listPasses({}, passes).ok());
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].id, 2);
    EXPECT_EQ(passes[0].replaces, 1);
    EXPECT_EQ(passes[0].filePath, "/data/a.txt");
    ASSERT_TRUE(archive->listPasses({}, passes, Listing::WithRevisions).ok());
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].id, 1);
    EXPECT_EQ(passes[0].supersededBy, 2);
    EXPECT_EQ(passes[1].supersededBy, 0);

    Restored restored;
    ASSERT_TRUE(archive->restorePass(1, restored).ok());
    EXPECT_TRUE(restored.found);
    EXPECT_FALSE(restored.wasCurrent);
    EXPECT_EQ(restored.supersededId, 2);
    EXPECT_EQ(spinPeriods(*archive), std::vector<double>{25274.0});
    ASSERT_TRUE(archive->listPasses({}, passes, Listing::WithRevisions).ok());
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].supersededBy, 0);
    EXPECT_EQ(passes[1].supersededBy, 1);

    ASSERT_TRUE(archive->restorePass(1, restored).ok());
    EXPECT_TRUE(restored.wasCurrent);
    ASSERT_TRUE(archive->restorePass(2, restored).ok());
    EXPECT_EQ(restored.supersededId, 1);
    ASSERT_TRUE(archive->restorePass(7, restored).ok());
    EXPECT_FALSE(restored.found);

    // A removed pass takes nothing else with it: its revision is restored alone.
    bool removed = false;
    ASSERT_TRUE(archive->removePass(2, removed).ok());
    ASSERT_TRUE(archive->listPasses({}, passes).ok());
    EXPECT_TRUE(passes.empty());
    ASSERT_TRUE(archive->restorePass(1, restored).ok());
    EXPECT_EQ(restored.supersededId, 0);
    EXPECT_EQ(spinPeriods(*archive), std::vector<double>{25274.0});
}

TEST_F(PassIdentityTest, BringsARevisionBackWhenASlipIsPutRightAgain) {
    const std::string sample = fixture("sample12.txt");
    std::string slipped = sample;
    slipped.replace(slipped.find("C4 88"), 2, "C5");
    auto archive = open();
    std::vector<AddedPass> added;
    ASSERT_TRUE(
        archive
            ->addPasses({decoded("a.txt", sample, kMarch1), decoded("a.txt", slipped, kMarch1 + 60),
                         decoded("a.txt", sample, kMarch1 + 120)},
                        added)
            .ok());
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[1].replacedIds, std::vector<std::int64_t>{1});
    EXPECT_FALSE(added[2].isNew);
    EXPECT_EQ(added[2].id, 1);
    EXPECT_EQ(added[2].replacedIds, std::vector<std::int64_t>{2});
    std::vector<PassSummary> passes;
    ASSERT_TRUE(archive->listPasses({}, passes).ok());
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].id, 1);

    // The same content from another file leaves the current pass as it is.
    ASSERT_TRUE(archive->addPasses({decoded("b.txt", slipped, kMarch1)}, added).ok());
    EXPECT_EQ(added[0].id, 2);
    EXPECT_TRUE(added[0].replacedIds.empty());
    ASSERT_TRUE(archive->listPasses({}, passes).ok());
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].id, 1);
}

TEST_F(PassIdentityTest, RefusesAPassWithoutACompleteGroup) {
    auto archive = open();
    std::vector<AddedPass> added;
    ASSERT_TRUE(
        archive
            ->addPasses({decoded("part.txt", lines(fixture("sample12.txt"), 0, 4), kMarch1)}, added)
            .ok());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added[0].refused);
    EXPECT_FALSE(added[0].isNew);
    EXPECT_TRUE(fileNames(*archive).empty());
}

TEST_F(PassIdentityTest, LeavesGroupsWithRowsMissingOutOfTheHistory) {
    // Ten lines: the second group lacks its last two rows.
    const PassInput pass = decoded("partial.txt", lines(fixture("sample12.txt"), 0, 10), kMarch1);
    ASSERT_EQ(pass.groups.size(), 2u);
    auto archive = open();
    add(*archive, {pass});
    std::vector<PassSummary> passes;
    ASSERT_TRUE(archive->listPasses({}, passes).ok());
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].groupCount, 1);
    EXPECT_EQ(spinPeriods(*archive), std::vector<double>{25274.0});
    // The raw text stays whole, for the analysis window.
    PassSummary summary;
    std::string rawText;
    bool found = false;
    ASSERT_TRUE(archive->passText(passes[0].id, summary, rawText, found).ok());
    EXPECT_EQ(rawText, pass.rawText);
}

TEST_F(PassIdentityTest, NeverGivesAnIdTwice) {
    auto archive = open();
    std::vector<AddedPass> added;
    ASSERT_TRUE(
        archive->addPasses({pass(kMarch1, "a.txt", 14.0), pass(kMarch1, "b.txt", 13.0)}, added)
            .ok());
    bool removed = false;
    ASSERT_TRUE(archive->removePass(added[1].id, removed).ok());
    ASSERT_TRUE(removed);
    archive.reset();
    archive = open();
    ASSERT_TRUE(archive->addPasses({pass(kMarch1, "c.txt", 12.0)}, added).ok());
    EXPECT_EQ(added[0].id, 3);
}

TEST_F(PassIdentityTest, BringsAnArchiveOfTheFirstSchemaUpToDate) {
    // Pass 1: sample12.txt; pass 2: its first ten lines, stored with two groups. SQLite's
    // statistics tables, which sqlite3's ANALYZE adds, do not make it another program's.
    runSql(fixture("archive-schema1.sql") + "ANALYZE;");
    auto archive = open();
    ASSERT_NE(archive, nullptr);

    std::vector<PassSummary> passes;
    ASSERT_TRUE(archive->listPasses({}, passes).ok());
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].id, 1);
    EXPECT_EQ(passes[0].groupCount, 2);
    EXPECT_EQ(passes[1].id, 2);
    EXPECT_EQ(passes[1].groupCount, 1);
    EXPECT_EQ(spinPeriods(*archive), (std::vector<double>{19078.0, 25274.0, 25274.0}));

    // Its passes are known by content now: the sample in lower case is already there.
    std::string lower = fixture("sample12.txt");
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::vector<AddedPass> added;
    ASSERT_TRUE(archive->addPasses({decoded("lower.txt", lower, kMarch1)}, added).ok());
    EXPECT_FALSE(added[0].isNew);
    EXPECT_EQ(added[0].id, 1);

    bool removed = false;
    ASSERT_TRUE(archive->removePass(2, removed).ok());
    ASSERT_TRUE(archive->addPasses({pass(kMarch1, "new.txt", 14.0)}, added).ok());
    EXPECT_EQ(added[0].id, 3);
    archive.reset();

    EXPECT_EQ(queryRows("SELECT (SELECT application_id FROM pragma_application_id),"
                        " (SELECT user_version FROM pragma_user_version)"),
              std::vector<std::string>{std::to_string(kApplicationId) + "|" +
                                       std::to_string(kSchemaVersion)});
}

}  // namespace
}  // namespace kestrova::archive
