// The table of location texts by track id: every text found again whole over
// many chunks, in any order of ids, and memory that follows the library's size.
#include "engine/tracktable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::ChunkStore;
using engine::TrackTable;

std::string textOf(int id)
{
    // Lengths from 0 to 300 bytes, so that texts end at every offset of a chunk.
    return std::string(static_cast<std::size_t>(id * 7 % 301), static_cast<char>('a' + id % 26)) + std::to_string(id);
}

TEST(TrackTableTest, FindsEveryTextOverManyChunks)
{
    struct Case
    {
        const char *name;
        int count;
        int step; // ids rising by step; negative: falling
        std::uint64_t libraryBytes = 0;
    };
    // Enough pairs for several doubled chunks of pairs and of texts.
    const int many = static_cast<int>(ChunkStore::kFirstChunk / 16) * 20;
    // A large library's first chunk of pairs holds a large page of them.
    const int manyLarge = static_cast<int>(kLargePageBytes / 16) + 9000;
    const std::vector<Case> cases = {
        {"Empty", 0, 2},
        {"One", 1, 2},
        {"RisingWithGaps", many, 2},
        {"Falling", many, -3},
        {"LargeLibraryEmpty", 0, 2, TrackTable::kLargeLibraryBytes},
        {"LargeLibraryRising", manyLarge, 2, TrackTable::kLargeLibraryBytes},
        {"LargeLibraryFalling", manyLarge, -2, TrackTable::kLargeLibraryBytes},
    };
    for (const Case &c : cases) {
        TrackTable table(c.libraryBytes);
        std::vector<int> ids;
        for (int i = 0; i < c.count; ++i)
            ids.push_back(c.step > 0 ? 1 + i * c.step : 1 + (c.count - i) * -c.step);
        for (int id : ids)
            table.store(id, textOf(id));
        table.finish();
        for (int id : ids)
            ASSERT_EQ(table.find(id), textOf(id)) << c.name << " id " << id;
        EXPECT_EQ(table.find(0), "") << c.name;
        EXPECT_EQ(table.find(c.step > 0 ? 2 : -1), "") << c.name;
        EXPECT_EQ(table.find(1 + (c.count + 5) * std::abs(c.step)), "") << c.name;
    }
}

TEST(TrackTableTest, AnIdStoredTwiceFindsTheLastText)
{
    TrackTable table;
    table.store(4, "alt");
    table.store(2, "zwei");
    table.store(4, "neu");
    table.finish();
    EXPECT_EQ(table.find(4), "neu");
    EXPECT_EQ(table.find(2), "zwei");
}

TEST(TrackTableTest, TextLongerThanAChunk)
{
    TrackTable table;
    const std::string big(ChunkStore::kFirstChunk * 5 + 17, 'L');
    table.store(1, "vorher");
    table.store(2, big);
    table.store(3, "nachher");
    table.finish();
    EXPECT_EQ(table.find(1), "vorher");
    EXPECT_EQ(table.find(2), big);
    EXPECT_EQ(table.find(3), "nachher");
}

// Each text keeps the size stored with it, from 0 to the largest, for texts
// stored whole, in part after the one before, and longer than a chunk; an id
// without a pair finds 0, an id stored twice the size stored last.
TEST(TrackTableTest, FindsTheSizeStoredWithEachText)
{
    struct Case
    {
        const char *name;
        int id;
        std::string text;
        std::uint64_t size;
    };
    const std::vector<Case> cases = {
        {"Whole", 2, "C:/Musik/A/eins.mp3", 5439873},
        {"SharedWithTheOneBefore", 4, "C:/Musik/A/zwei.mp3", 127},
        {"SevenBitsAndOne", 6, "C:/Musik/A/drei.mp3", 128},
        {"NoSize", 8, "C:/Musik/A/vier.mp3", 0},
        {"WithoutText", 10, "", 4096},
        {"BeyondThirtyTwoBits", 12, "C:/Musik/B/fuenf.mp3", std::uint64_t(1) << 40},
        {"Largest", 14, "C:/Musik/B/sechs.mp3", UINT64_MAX},
        {"LongerThanAChunk", 16, "C:/" + std::string(ChunkStore::kFirstChunk * 3, 'L'), 16384},
        {"AfterTheLongOne", 18, "C:/" + std::string(ChunkStore::kFirstChunk * 3, 'L') + "/x.mp3", 99},
    };
    for (const bool rising : {true, false}) {
        TrackTable table;
        table.store(20, "C:/alt.mp3", 777); // stored again below without a size
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case &c = rising ? cases[i] : cases[cases.size() - 1 - i];
            table.store(c.id, c.text, c.size);
        }
        table.store(20, "C:/neu.mp3");
        table.finish();
        for (const Case &c : cases) {
            std::uint64_t size = 1;
            EXPECT_EQ(table.find(c.id, &size), c.text) << c.name << (rising ? " rising" : " falling");
            EXPECT_EQ(size, c.size) << c.name << (rising ? " rising" : " falling");
        }
        std::uint64_t size = 1;
        EXPECT_EQ(table.find(20, &size), "C:/neu.mp3");
        EXPECT_EQ(size, 0u);
        size = 1;
        EXPECT_EQ(table.find(3, &size), "");
        EXPECT_EQ(size, 0u);
    }
}

// The memory held grows with what is stored: a small library holds no fixed
// floor of large chunks, a large one no more than about twice what it filled.
TEST(TrackTableTest, MemoryHeldFollowsTheTexts)
{
    struct Case
    {
        const char *name;
        int tracks;
    };
    for (const Case &c : {Case{"Small", 100}, Case{"Medium", 10'000}, Case{"Large", 200'000}}) {
        TrackTable table;
        std::size_t filled = 0;
        for (int id = 1; id <= c.tracks; ++id) {
            const std::string text(120, 'x');
            table.store(id, text);
            filled += text.size() + 16; // the text and its pair
        }
        table.finish();
        EXPECT_LE(table.bytesHeld(), 2 * filled + 2 * ChunkStore::kFirstChunk) << c.name;
    }
}

// Texts in the folder of the text stored whole before them keep only their
// rest: each one is found whole again, whatever the folders before it, and
// the texts of albums take less room than their bytes.
TEST(TrackTableTest, TextsInOneFolderFoundWhole)
{
    const std::string root = "C:/Users/J%C3%BCrgen/Music/iTunes/iTunes%20Media/Music/";
    struct Case
    {
        const char *name;
        std::vector<std::string> texts; // stored under ids 1, 2, ...
    };
    const std::vector<Case> cases = {
        {"OneAlbum", {root + "A/B/1-01%20Eins.mp3", root + "A/B/1-02%20Zwei.mp3", root + "A/B/1-03.mp3"}},
        {"SameNameStart", {root + "A/1-01%20Lied.mp3", root + "A/1-01%20Lied.mp3", root + "A/1-01%20Lied.mp3.m4a"}},
        {"NextAlbum", {root + "A/1.mp3", root + "B/1.mp3", root + "B/2.mp3", root + "A/3.mp3"}},
        {"SubFolder", {root + "A/1.mp3", root + "A/CD2/1.mp3", root + "A/2.mp3", root + "A/CD2/2.mp3"}},
        {"JustTheFolder", {root + "A/1.mp3", root + "A/", root + "A", root + "A/x"}},
        {"ShorterThanTheFolder", {root + "A/1.mp3", "C:/", "C:/x.mp3", root + "A/2.mp3"}},
        {"EmptyBetween", {root + "A/1.mp3", "", root + "A/2.mp3", "ohne Ordner", root + "A/3.mp3"}},
        {"AnotherFolderWithTheSameStart", {root + "Abba/1.mp3", root + "Abbey/1.mp3", root + "Abba/2.mp3"}},
        {"ShortFolder", {"C:/1.mp3", "C:/2.mp3", "D:/1.mp3"}},
    };
    for (const Case &c : cases) {
        TrackTable table;
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            table.store(static_cast<int>(i + 1), c.texts[i]);
        table.finish();
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(table.find(static_cast<int>(i + 1)), c.texts[i]) << c.name << " text " << i;
        // Ids found in another order than stored, each view taken at once.
        for (std::size_t i = c.texts.size(); i > 0; --i)
            EXPECT_EQ(std::string(table.find(static_cast<int>(i))), c.texts[i - 1]) << c.name << " text " << i - 1;
    }

    TrackTable albums;
    std::vector<std::string> texts;
    std::size_t bytes = 0;
    for (int album = 0; album < 2000; ++album) {
        for (int track = 1; track <= 12; ++track) {
            texts.push_back(root + "K%C3%BCnstler%20" + std::to_string(album) + "/Album/1-" + std::to_string(track)
                            + "%20Titel.mp3");
            bytes += texts.back().size();
            albums.store(static_cast<int>(texts.size()), texts.back());
        }
    }
    albums.finish();
    for (std::size_t i = 0; i < texts.size(); i += 7)
        ASSERT_EQ(albums.find(static_cast<int>(i + 1)), texts[i]);
    // Stored whole, the texts alone would take their bytes, the pairs more.
    EXPECT_LT(albums.bytesHeld(), bytes);
}

// The size of the library decides the first chunks: a large library's texts
// start in a large page, a smaller one's in small pages.
TEST(TrackTableTest, LargeLibraryStartsAtALargePage)
{
    struct Case
    {
        const char *name;
        std::uint64_t libraryBytes;
        bool large;
    };
    for (const Case &c : {Case{"NoHint", 0, false}, Case{"JustBelow", TrackTable::kLargeLibraryBytes - 1, false},
                          Case{"AtTheSize", TrackTable::kLargeLibraryBytes, true}}) {
        TrackTable table(c.libraryBytes);
        table.store(1, "C:/eins.mp3");
        table.finish();
        EXPECT_EQ(table.find(1), "C:/eins.mp3") << c.name;
        EXPECT_EQ(table.bytesHeld() >= kLargePageBytes, c.large) << c.name << " holds " << table.bytesHeld();
    }
}

} // namespace
