// How often a run of copies flushes the player's file system: a batch ends
// after a second of copying, or at what the disk takes in a second, so many
// small copies share a flush rather than one per handful of files.
#include "engine/copybatches.h"

#include "winapi/faults.h"

#include "testenv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::CopyBatches;

int g_flushes = 0;

void countFlushes(FileStep step, const char *path)
{
    // The flush of a whole file system is announced without a path.
    if (step == FileStep::Sync && !path)
        ++g_flushes;
}

TEST(CopyFlushes, ManySmallCopiesShareAFlush)
{
    TempWorld world;
    const fs::path sources = world.mapDrive('C');
    const fs::path player = world.mapDrive('E');
    fs::create_directories(player / "Musik");
    constexpr std::size_t kCopies = 600;
    for (std::size_t i = 0; i < kCopies; ++i)
        TempWorld::writeFile(sources / ("t" + std::to_string(i) + ".mp3"), "titel " + std::to_string(i));

    std::vector<std::size_t> placed;
    g_flushes = 0;
    setFileStepHook(countFlushes);
    {
        CopyBatches copies("E:\\Musik", nullptr, [&](std::size_t tag, bool done, DWORD) {
            if (done)
                placed.push_back(tag);
        });
        for (std::size_t i = 0; i < kCopies; ++i) {
            const std::string name = "t" + std::to_string(i) + ".mp3";
            ASSERT_TRUE(copies.add(i, "C:\\" + name, "E:\\Musik\\" + name, 8 + std::to_string(i).size()));
        }
        copies.finish();
    }
    setFileStepHook(nullptr);

    ASSERT_EQ(placed.size(), kCopies);
    for (std::size_t i = 0; i < kCopies; ++i)
        EXPECT_EQ(placed[i], i);
    EXPECT_EQ(TempWorld::readFile(player / "Musik" / "t599.mp3"), "titel 599");
#ifdef _WIN32
    // Every copy is flushed by itself: no flush of the whole volume.
    EXPECT_EQ(g_flushes, 0);
#else
    // A few kilobytes copied in well under a second: one flush, at the end
    // (two where the machine is slow enough to take a second for them).
    EXPECT_GE(g_flushes, 1);
    EXPECT_LE(g_flushes, 2);
#endif
}

} // namespace
