// A run cancelled before any of its steps leaves what a cut there leaves, and
// the next run completes; the progress reaches the caller in order.
#include "cutworld.h"

#include "winapi/faults.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using cutworld::CutWorld;
namespace fs = std::filesystem;

int g_step = 0;
int g_cancelAt = 0;
std::atomic<bool> g_cancel{false};

void cancelAtStep(FileStep, const char *)
{
    if (++g_step == g_cancelAt)
        g_cancel = true;
}

SyncReport syncWithCancel(CutWorld &world, SyncProgress *progress = nullptr)
{
    SyncOptions options;
    options.cancel = &g_cancel;
    options.progress = progress;
    (void)world;
    return SyncPlaylist("C:\\iTunes\\iTunes Music Library.xml", "E:", "Mix", "Musik\\", options);
}

class RecordingProgress : public SyncProgress
{
public:
    void readingLibrary() override { calls.push_back("reading"); }
    void copying(int done, int total) override { calls.push_back(std::to_string(done) + "/" + std::to_string(total)); }
    std::vector<std::string> calls;
};

TEST(CancelRuns, CancelBeforeAnyStepLeavesWhatACutLeaves)
{
    int steps = 0;
    {
        CutWorld world;
        g_step = 0;
        g_cancelAt = 0;
        g_cancel = false;
        setFileStepHook(cancelAtStep);
        syncWithCancel(world);
        setFileStepHook(nullptr);
        steps = g_step;
    }
    ASSERT_GT(steps, 10);
    int cancelledRuns = 0;
    for (int k = 1; k <= steps; ++k) {
        SCOPED_TRACE("cancelled before step " + std::to_string(k) + " of " + std::to_string(steps));
        CutWorld world;
        g_step = 0;
        g_cancelAt = k;
        g_cancel = false;
        setFileStepHook(cancelAtStep);
        const SyncReport report = syncWithCancel(world);
        setFileStepHook(nullptr);
        if (report.cancelled) {
            ++cancelledRuns;
            EXPECT_EQ(syncReportText(report), "Abgebrochen: " + std::to_string(report.copiedCount) + " von "
                                                  + std::to_string(report.plannedCopies) + " Titeln kopiert.\n"
                                                  + std::to_string(report.copiedCount) + " kopiert, "
                                                  + std::to_string(report.deletedCount) + " gel\xC3\xB6scht, "
                                                  + std::to_string(report.alreadyThereCount) + " schon vorhanden.");
            // The new index of a cancelled run is gone; no partial copy stays.
            EXPECT_FALSE(fs::exists(world.player / ".index.tmp"));
            for (const auto &entry : fs::directory_iterator(world.player / "Musik"))
                EXPECT_FALSE(isCopyTemporaryName(entry.path().filename().string()));
        }
        EXPECT_EQ(world.checkAfterCut(), "");
        g_cancel = false;
        EXPECT_EQ(world.checkComplete(world.sync()), "");
    }
    EXPECT_GT(cancelledRuns, 0);
}

TEST(CancelRuns, ProgressCountsReachTheCallerInOrder)
{
    CutWorld world;
    g_cancel = false;
    RecordingProgress progress;
    const SyncReport report = syncWithCancel(world, &progress);
    ASSERT_FALSE(report.cancelled);
    // Five of the six titles are copied: one file is there already. The
    // count is of the copies that stand under their names, and never goes back.
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"reading", "0/5", "1/5", "2/5", "3/5", "4/5", "5/5"}));
    EXPECT_EQ(report.plannedCopies, 5);
}

} // namespace
