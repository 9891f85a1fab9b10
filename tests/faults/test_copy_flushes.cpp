// How often a run of copies flushes the player's file system: a batch ends
// after a second of copying, or at what the disk takes in a second, so many
// small copies share a flush rather than one per handful of files.
#include "engine/copybatches.h"

#include "winapi/errors.h"
#include "winapi/faults.h"
#include "winapi/files.h"

#include "testenv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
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

#ifndef _WIN32
std::atomic<int> g_flushesAsked{0};
std::atomic<bool> g_nextBatchBegun{false};

// The first flush fails as a write-back error makes it, once a copy of the
// next batch was made while it ran (waited for, ten seconds at most); the
// others run.
int failFirstFlush()
{
    if (++g_flushesAsked != 1)
        return 0;
    for (int waited = 0; !g_nextBatchBegun && waited < 10000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return EIO;
}

// A flush writes whatever waits for the disk when it runs, the first copies of
// the next batch among it, and reports a write-back error only once: every
// copy made before a failed flush is through fails with its batch, however the
// next flush ends; the copies after it are placed.
TEST(CopyFlushes, AFailedFlushFailsTheBatchCopiedMeanwhile)
{
    TempWorld world;
    const fs::path sources = world.mapDrive('C');
    const fs::path player = world.mapDrive('E');
    fs::create_directories(player / "Musik");
    constexpr std::size_t kCopies = 12; // three batches of four
    for (std::size_t i = 0; i < kCopies; ++i)
        TempWorld::writeFile(sources / ("t" + std::to_string(i) + ".mp3"), "titel " + std::to_string(i));

    std::vector<std::pair<std::size_t, bool>> told;
    std::vector<DWORD> errors;
    g_flushesAsked = 0;
    g_nextBatchBegun = false;
    setFlushFaultHook(failFirstFlush);
    {
        CopyBatches copies(
            "E:\\Musik", nullptr,
            [&](std::size_t tag, bool placed, DWORD error) {
                told.emplace_back(tag, placed);
                errors.push_back(error);
            },
            4);
        for (std::size_t i = 0; i < kCopies; ++i) {
            const std::string name = "t" + std::to_string(i) + ".mp3";
            ASSERT_TRUE(copies.add(i, "C:\\" + name, "E:\\Musik\\" + name, 8 + std::to_string(i).size()));
            g_nextBatchBegun = g_nextBatchBegun || i == 4;
        }
        copies.finish();
    }
    setFlushFaultHook(nullptr);

    ASSERT_EQ(told.size(), kCopies);
    EXPECT_GE(g_flushesAsked.load(), 3);
    const DWORD ioError = static_cast<DWORD>(windowsCodeFromErrno(EIO));
    for (std::size_t i = 0; i < kCopies; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(told[i].first, i);
        const bool afterTheFailure = i >= 8;
        EXPECT_EQ(told[i].second, afterTheFailure);
        EXPECT_EQ(errors[i], afterTheFailure ? 0 : ioError);
        EXPECT_EQ(fs::exists(player / "Musik" / ("t" + std::to_string(i) + ".mp3")), afterTheFailure);
    }
    for (const auto &e : fs::directory_iterator(player / "Musik"))
        EXPECT_FALSE(isCopyTemporaryName(e.path().filename().string())) << e.path();
}
#endif

} // namespace
