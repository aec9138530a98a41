// The cache of values decoded from a club's groups: found by content alone, emptied for
// another decoder, and in memory wherever its file cannot be used, leaving that file alone.

#include "archive/ValuesCache.h"

#include <gtest/gtest.h>

#include <fstream>

#include "SqliteFile.h"
#include "TempFolderTest.h"
#include "TestFiles.h"

namespace kestrova::testing {
namespace {

using archive::Cached;
using archive::CachedValues;
using archive::GroupRecord;
using archive::ValuesCache;

// Groups whose channel c holds base + c + g / 8 in group g (from 0), the last channel
// nothing in the second group, and the first a value no whole thousandths give.
std::vector<GroupRecord> recordsFrom(double base, int count) {
    std::vector<GroupRecord> groups(static_cast<std::size_t>(count));
    for (int g = 0; g < count; ++g) {
        GroupRecord& group = groups[static_cast<std::size_t>(g)];
        group.number = g + 1;
        for (int c = 0; c < archive::kArchiveChannelCount; ++c) {
            group.values[static_cast<std::size_t>(c)] = base + c + g / 8.0;
        }
    }
    groups[0].values[0] = 1.0 / 3.0;
    if (count > 1) groups[1].values[archive::kArchiveChannelCount - 1].reset();
    return groups;
}

class ValuesCacheTest : public TempFolderTest {
protected:
    std::string cachePath() const { return pathOf("cache/kestrova/values.sqlite"); }
};

TEST_F(ValuesCacheTest, KeepsWhatEachContentDecodedToAcrossOpenings) {
    const std::vector<int> channels{archive::kArchiveChannelCount - 1, 0, 5};
    {
        auto cache = ValuesCache::Open(cachePath(), "decoder 1");
        EXPECT_FALSE(cache->inMemory());
        cache->add("pass A", recordsFrom(10, 3));
        cache->add("pass B", {});
        cache->keepAdded();
    }
    auto cache = ValuesCache::Open(cachePath(), "decoder 1");
    CachedValues found;
    ASSERT_EQ(cache->find("pass A", channels, found), Cached::Values);
    ASSERT_EQ(found.groupCount, 3);
    const std::vector<GroupRecord> kept = recordsFrom(10, 3);
    ASSERT_EQ(found.values.size(), 9u);
    for (std::size_t c = 0; c < channels.size(); ++c) {
        for (std::size_t g = 0; g < 3; ++g) {
            SCOPED_TRACE(c * 3 + g);
            EXPECT_EQ(found.values[c * 3 + g],
                      kept[g].values[static_cast<std::size_t>(channels[c])]);
        }
    }
    EXPECT_EQ(cache->find("pass A", {}, found), Cached::Values);
    EXPECT_EQ(found.groupCount, 3);
    EXPECT_TRUE(found.values.empty());
    EXPECT_EQ(cache->find("pass B", channels, found), Cached::DoesNotDecode);
    EXPECT_EQ(cache->find("pass C", channels, found), Cached::Nothing);
    // A key is the whole content: one that only begins alike is another.
    EXPECT_EQ(cache->find("pass", channels, found), Cached::Nothing);
}

TEST_F(ValuesCacheTest, AnotherDecoderFindsNothingOfWhatThisOneKept) {
    {
        auto cache = ValuesCache::Open(cachePath(), "decoder 1");
        cache->add("pass A", recordsFrom(10, 2));
        cache->keepAdded();
    }
    CachedValues found;
    auto other = ValuesCache::Open(cachePath(), "decoder 2");
    EXPECT_FALSE(other->inMemory());
    EXPECT_EQ(other->find("pass A", {0}, found), Cached::Nothing);
    other->add("pass A", recordsFrom(20, 2));
    other->keepAdded();
    other.reset();
    auto first = ValuesCache::Open(cachePath(), "decoder 1");
    EXPECT_EQ(first->find("pass A", {0}, found), Cached::Nothing);
}

TEST_F(ValuesCacheTest, AnEntryThatCannotBeReadBackIsDecodedAgain) {
    {
        auto cache = ValuesCache::Open(cachePath(), "decoder 1");
        cache->add("pass A", recordsFrom(10, 2));
        cache->keepAdded();
    }
    {
        SqliteFile file(cachePath());
        file.run("UPDATE channel_values SET vals = x'0005' WHERE channel = 3");
    }
    auto cache = ValuesCache::Open(cachePath(), "decoder 1");
    CachedValues found;
    EXPECT_EQ(cache->find("pass A", {0, 3}, found), Cached::Nothing);
    cache->add("pass A", recordsFrom(10, 2));
    cache->keepAdded();
    EXPECT_EQ(cache->find("pass A", {0, 3}, found), Cached::Values);
    EXPECT_EQ(found.values[2], 13.0);
}

TEST_F(ValuesCacheTest, APlaceItCannotUseGivesACacheInMemoryAndStaysAsItWas) {
    write("a file", "not a folder");
    {
        SqliteFile other(pathOf("other.sqlite"));
        other.run("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('kept')");
    }
    write("garbage.sqlite", std::string(4096, 'x'));
    const std::string before[] = {ReadFileBytes(pathOf("other.sqlite")),
                                  ReadFileBytes(pathOf("garbage.sqlite"))};
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"no place", ""},
        {"a file for its folder", pathOf("a file/values.sqlite")},
        {"another program's database", pathOf("other.sqlite")},
        {"not a database", pathOf("garbage.sqlite")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cache = ValuesCache::Open(c.path, "decoder 1");
        EXPECT_TRUE(cache->inMemory());
        CachedValues found;
        EXPECT_EQ(cache->find("pass A", {0}, found), Cached::Nothing);
        cache->add("pass A", recordsFrom(10, 2));
        cache->keepAdded();
        ASSERT_EQ(cache->find("pass A", {1}, found), Cached::Values);
        EXPECT_EQ(found.values, (std::vector<std::optional<double>>{11.0, 11.125}));
    }
    EXPECT_EQ(ReadFileBytes(pathOf("other.sqlite")), before[0]);
    EXPECT_EQ(ReadFileBytes(pathOf("garbage.sqlite")), before[1]);
}

TEST_F(ValuesCacheTest, AFileAnotherProgramHoldsTooLongLeavesTheValuesInMemory) {
    {
        auto cache = ValuesCache::Open(cachePath(), "decoder 1");
        cache->add("pass A", recordsFrom(10, 2));
        cache->keepAdded();
    }
    auto cache = ValuesCache::Open(cachePath(), "decoder 1");
    SqliteFile writer(cachePath());
    writer.run("BEGIN IMMEDIATE");
    cache->add("pass B", recordsFrom(20, 2));
    cache->keepAdded();
    EXPECT_TRUE(cache->inMemory());
    CachedValues found;
    ASSERT_EQ(cache->find("pass B", {0}, found), Cached::Values);
    EXPECT_EQ(found.values, (std::vector<std::optional<double>>{1.0 / 3.0, 20.125}));
    writer.run("ROLLBACK");
}

}  // namespace
}  // namespace kestrova::testing
