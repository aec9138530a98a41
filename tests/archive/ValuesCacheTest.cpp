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
using archive::ValuesCache;

// Every channel's values of count groups: channel c holds base + c + g / 8 in group g (from
// 0), the last channel nothing in the second group, and the first a value no whole
// thousandths give.
CachedValues valuesFrom(double base, int count) {
    // Values are laid out channel by channel, so channel c's group g sits at index c * count + g.
    // valuesFrom(10, 2) gives channel 1 the values 11 and 11.125.
    CachedValues decoded;
    decoded.groupCount = count;
    for (int c = 0; c < archive::kArchiveChannelCount; ++c) {
        for (int g = 0; g < count; ++g) {
            decoded.values.push_back(base + c + g / 8.0);
        }
    }
    // Channel 0's first group is set to a value with no exact thousandths, so the round trip must
    // keep the full double.
    decoded.values[0] = 1.0 / 3.0;
    if (count > 1) {
        // This is the last channel's second group, left empty so that an empty value is stored and
        // read back as empty.
        decoded.values[static_cast<std::size_t>((archive::kArchiveChannelCount - 1) * count + 1)]
            .reset();
    }
    return decoded;
}

// The numbers 0 to kArchiveChannelCount - 1, used for adding a pass with every channel.
std::vector<int> allChannels() {
    std::vector<int> channels;
    for (int c = 0; c < archive::kArchiveChannelCount; ++c) channels.push_back(c);
    return channels;
}

class ValuesCacheTest : public TempFolderTest {
protected:
    std::string cachePath() const { return pathOf("cache/kestrova/values.sqlite"); }
};

TEST_F(ValuesCacheTest, KeepsWhatEachContentDecodedToAcrossOpenings) {
    // The last channel, the first and a middle one, asked out of order to check that values come
    // back in the order asked.
    const std::vector<int> channels{archive::kArchiveChannelCount - 1, 0, 5};
    {
        auto cache = ValuesCache::Open(cachePath(), "decoder 1");
        EXPECT_FALSE(cache->inMemory());
        cache->add("pass A", allChannels(), valuesFrom(10, 3));
        // Adding with no values records that this content did not decode, which find reports as
        // DoesNotDecode.
        cache->add("pass B", allChannels(), {});
        // keepAdded before the scope ends, so the reopening below finds what the first cache kept.
        cache->keepAdded();
    }
    auto cache = ValuesCache::Open(cachePath(), "decoder 1");
    CachedValues found;
    ASSERT_EQ(cache->find("pass A", channels, found), Cached::Values);
    ASSERT_EQ(found.groupCount, 3);
    const CachedValues kept = valuesFrom(10, 3);
    ASSERT_EQ(found.values.size(), 9u);
    for (std::size_t c = 0; c < channels.size(); ++c) {
        for (std::size_t g = 0; g < 3; ++g) {
            SCOPED_TRACE(c * 3 + g);
            // Found values follow the order of channels: index c * 3 + g holds channel
            // channels[c]'s group g.
            EXPECT_EQ(found.values[c * 3 + g],
                      kept.values[static_cast<std::size_t>(channels[c]) * 3 + g]);
        }
    }
    // Asking for no channels still reports Values with the group count, but gives no values.
    EXPECT_EQ(cache->find("pass A", {}, found), Cached::Values);
    EXPECT_EQ(found.groupCount, 3);
    EXPECT_TRUE(found.values.empty());
    EXPECT_EQ(cache->find("pass B", channels, found), Cached::DoesNotDecode);
    EXPECT_EQ(cache->find("pass C", channels, found), Cached::Nothing);
    // A key is the whole content: one that only begins alike is another.
    EXPECT_EQ(cache->find("pass", channels, found), Cached::Nothing);
}

TEST_F(ValuesCacheTest, EachChannelIsKeptOnItsOwn) {
    auto cache = ValuesCache::Open(cachePath(), "decoder 1");
    CachedValues decoded;
    decoded.groupCount = 2;
    decoded.values = {1.5, 2.5};
    // Only channel 4 is added, so asking for channel 4 together with 7 gives Nothing.
    cache->add("pass A", {4}, decoded);
    cache->keepAdded();
    CachedValues found;
    ASSERT_EQ(cache->find("pass A", {4}, found), Cached::Values);
    EXPECT_EQ(found.values, decoded.values);
    EXPECT_EQ(cache->find("pass A", {4, 7}, found), Cached::Nothing);
    decoded.values = {7.5, 8.5};
    cache->add("pass A", {7}, decoded);
    cache->keepAdded();
    ASSERT_EQ(cache->find("pass A", {7, 4}, found), Cached::Values);
    // Channel 7's two values come before channel 4's, in the order the channels were asked.
    EXPECT_EQ(found.values, (std::vector<std::optional<double>>{7.5, 8.5, 1.5, 2.5}));
}

TEST_F(ValuesCacheTest, AnotherDecoderFindsNothingOfWhatThisOneKept) {
    {
        auto cache = ValuesCache::Open(cachePath(), "decoder 1");
        cache->add("pass A", allChannels(), valuesFrom(10, 2));
        cache->keepAdded();
    }
    CachedValues found;
    auto other = ValuesCache::Open(cachePath(), "decoder 2");
    EXPECT_FALSE(other->inMemory());
    // A cache opened for another decoder finds nothing kept under the first one.
    EXPECT_EQ(other->find("pass A", {0}, found), Cached::Nothing);
    other->add("pass A", allChannels(), valuesFrom(20, 2));
    other->keepAdded();
    other.reset();
    auto first = ValuesCache::Open(cachePath(), "decoder 1");
    // Decoder 2's opening and adding leave nothing for decoder 1 to find, not even its own earlier
    // entry.
    EXPECT_EQ(first->find("pass A", {0}, found), Cached::Nothing);
}

TEST_F(ValuesCacheTest, AnEntryThatCannotBeReadBackIsDecodedAgain) {
    {
        auto cache = ValuesCache::Open(cachePath(), "decoder 1");
        cache->add("pass A", allChannels(), valuesFrom(10, 2));
        cache->keepAdded();
    }
    {
        SqliteFile file(cachePath());
        // Only channel 3's stored bytes are overwritten; channel 0 is left as it was.
        file.run("UPDATE channel_values SET vals = x'0005' WHERE channel = 3");
    }
    auto cache = ValuesCache::Open(cachePath(), "decoder 1");
    CachedValues found;
    // One unreadable channel makes the whole entry Nothing, so the content will be decoded again.
    EXPECT_EQ(cache->find("pass A", {0, 3}, found), Cached::Nothing);
    cache->add("pass A", allChannels(), valuesFrom(10, 2));
    cache->keepAdded();
    EXPECT_EQ(cache->find("pass A", {0, 3}, found), Cached::Values);
    // Index 2 is channel 3's first group (channels {0, 3}, two groups each): 10 + 3 + 0 / 8 = 13.
    EXPECT_EQ(found.values[2], 13.0);
}

TEST_F(ValuesCacheTest, APlaceItCannotUseGivesACacheInMemoryAndStaysAsItWas) {
    // A plain file named "a file" stands where the folder for one case's path must be made.
    write("a file", "not a folder");
    {
        SqliteFile other(pathOf("other.sqlite"));
        other.run("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('kept')");
    }
    // 4096 bytes of 'x', a file that cannot be read as a database.
    write("garbage.sqlite", std::string(4096, 'x'));
    // These bytes are kept so that the end of the test can show that neither file was touched.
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
        // Each of the four paths must give a working cache that lives in memory.
        auto cache = ValuesCache::Open(c.path, "decoder 1");
        EXPECT_TRUE(cache->inMemory());
        CachedValues found;
        EXPECT_EQ(cache->find("pass A", {0}, found), Cached::Nothing);
        cache->add("pass A", allChannels(), valuesFrom(10, 2));
        cache->keepAdded();
        ASSERT_EQ(cache->find("pass A", {1}, found), Cached::Values);
        // Channel 1 of valuesFrom(10, 2) holds 10 + 1 = 11 and 11 + 1 / 8 = 11.125.
        EXPECT_EQ(found.values, (std::vector<std::optional<double>>{11.0, 11.125}));
    }
    EXPECT_EQ(ReadFileBytes(pathOf("other.sqlite")), before[0]);
    EXPECT_EQ(ReadFileBytes(pathOf("garbage.sqlite")), before[1]);
}

TEST_F(ValuesCacheTest, AFileAnotherProgramHoldsTooLongLeavesTheValuesInMemory) {
    {
        auto cache = ValuesCache::Open(cachePath(), "decoder 1");
        cache->add("pass A", allChannels(), valuesFrom(10, 2));
        cache->keepAdded();
    }
    auto cache = ValuesCache::Open(cachePath(), "decoder 1");
    SqliteFile writer(cachePath());
    // The other connection takes the write lock and keeps it through keepAdded.
    writer.run("BEGIN IMMEDIATE");
    cache->add("pass B", allChannels(), valuesFrom(20, 2));
    // keepAdded cannot write while the lock is held, and the cache carries on in memory.
    cache->keepAdded();
    EXPECT_TRUE(cache->inMemory());
    CachedValues found;
    ASSERT_EQ(cache->find("pass B", {0}, found), Cached::Values);
    // Pass B is still found from memory: channel 0 holds 1 / 3 in its first group and 20 + 1 / 8 =
    // 20.125 in its second.
    EXPECT_EQ(found.values, (std::vector<std::optional<double>>{1.0 / 3.0, 20.125}));
    // Releasing the lock after the checks keeps it held while the cache is in memory.
    writer.run("ROLLBACK");
}

// A reading of most of the cache reads its entries at once: every find after that gives what
// it gives without, whatever the entry (values, no decode, a channel missing, damaged, none),
// and finds what was added since.
TEST_F(ValuesCacheTest, FindsGiveTheSameAfterAPreload) {
    {
        auto cache = ValuesCache::Open(cachePath(), "decoder 1");
        cache->add("pass A", allChannels(), valuesFrom(10, 3));
        cache->add("pass B", allChannels(), {});
        // Pass C holds only channel 2, so any channel set that asks for another channel finds
        // Nothing for it.
        cache->add("pass C", {2}, valuesFrom(30, 2));
        cache->add("pass D", allChannels(), valuesFrom(40, 2));
        cache->add("pass E", allChannels(), valuesFrom(50, 20));
        cache->keepAdded();
    }
    {
        SqliteFile file(cachePath());
        // Pass D's channel 3 is damaged, so sets that ask for channel 3 find Nothing for pass D.
        file.run(
            "UPDATE channel_values SET vals = x'0005' WHERE channel = 3 AND content_id = "
            "(SELECT id FROM content WHERE key = CAST('pass D' AS BLOB))");
    }
    // Each set is chosen to meet one kind of entry: the damaged channel 3, no channels at all, and
    // pass C's lone channel 2 asked with channel 0.
    const std::vector<std::vector<int>> channelSets{{0, 3}, {3}, {}, {2, 0}};
    const std::vector<std::string> keys{"pass A", "pass B", "pass C", "pass D",
                                        "pass E", "pass",   "pass F"};
    for (const std::vector<int>& channels : channelSets) {
        SCOPED_TRACE(channels.size());
        auto plain = ValuesCache::Open(cachePath(), "decoder 1");
        auto preloaded = ValuesCache::Open(cachePath(), "decoder 1");
        // keys.size() is given as the number of entries to read ahead, with the same channels that
        // the finds below ask for.
        preloaded->preload(keys.size(), channels);
        for (const std::string& key : keys) {
            SCOPED_TRACE(key);
            CachedValues expected;
            CachedValues found;
            // The cache without a preload gives the expected answer for each key, and the
            // preloaded one must match it in kind and in values.
            const Cached held = plain->find(key, channels, expected);
            ASSERT_EQ(preloaded->find(key, channels, found), held);
            if (held != Cached::Values) continue;
            EXPECT_EQ(found.groupCount, expected.groupCount);
            EXPECT_EQ(found.values, expected.values);
        }
        plain->endReading();
        // Pass F is added after the preload, and find must still reach it.
        preloaded->add("pass F", allChannels(), valuesFrom(60, 4));
        preloaded->keepAdded();
        CachedValues found;
        EXPECT_EQ(preloaded->find("pass F", channels, found), Cached::Values);
        EXPECT_EQ(found.groupCount, 4);
        preloaded->endReading();
        // endReading is called on both caches before the file is changed from outside.
        SqliteFile file(cachePath());
        file.run(
            "DELETE FROM channel_values WHERE content_id = "
            "(SELECT id FROM content WHERE key = CAST('pass F' AS BLOB))");
        // Pass F's rows are deleted, so that each channel set starts from the same five entries.
        file.run("DELETE FROM content WHERE key = CAST('pass F' AS BLOB)");
    }
}

}  // namespace
}  // namespace kestrova::testing
