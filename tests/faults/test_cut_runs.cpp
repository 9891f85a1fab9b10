// Sync runs cut short: the process ends before each single step that changes
// a file, or is killed at random moments; the player keeps every file it
// should, never shows a partial file under a title's name, stays findable,
// and the next run completes it.
#include "cutworld.h"

#include "linux/paths.h"
#include "winapi/errors.h"
#include "winapi/faults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using cutworld::CutWorld;
namespace fs = std::filesystem;

constexpr int kCutExit = 42;
constexpr int kFinishedExit = 43;
constexpr int kThrewExit = 44;

int g_step = 0;
int g_cutAt = 0;
std::vector<std::string> *g_steps = nullptr;

const char *stepName(FileStep step)
{
    switch (step) {
    case FileStep::Create:
        return "create";
    case FileStep::Write:
        return "write";
    case FileStep::Rename:
        return "rename";
    case FileStep::Delete:
        return "delete";
    case FileStep::Copy:
        return "copy";
    case FileStep::Sync:
        return "sync";
    }
    return "?";
}

void recordStep(FileStep step, const char *path)
{
    g_steps->push_back(std::string(stepName(step)) + " " + (path ? fs::path(path).filename().string() : "-"));
}

void cutAtStep(FileStep, const char *)
{
    if (++g_step == g_cutAt)
        _exit(kCutExit);
}

// Runs the world's sync in a child process that ends before step cutAt (0:
// never); returns the child's wait status.
int syncInChild(CutWorld &world, int cutAt)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        g_step = 0;
        g_cutAt = cutAt;
        setFileStepHook(cutAtStep);
        try {
            world.sync();
        } catch (...) {
            _exit(kThrewExit);
        }
        _exit(kFinishedExit);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

std::vector<std::string> stepsOfACompleteRun()
{
    CutWorld world;
    std::vector<std::string> steps;
    g_steps = &steps;
    setFileStepHook(recordStep);
    world.sync();
    setFileStepHook(nullptr);
    g_steps = nullptr;
    return steps;
}

TEST(CutRuns, RunCutBeforeEachStepLosesNothing)
{
    const std::vector<std::string> steps = stepsOfACompleteRun();
    // Copies of four titles, the blocks of each, the two indexes, a delete, the final rename.
    ASSERT_GT(steps.size(), 20u);

    for (std::size_t k = 1; k <= steps.size(); ++k) {
        SCOPED_TRACE("cut before step " + std::to_string(k) + " of " + std::to_string(steps.size()) + ": "
                     + steps[k - 1]);
        CutWorld world;
        const int status = syncInChild(world, static_cast<int>(k));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kCutExit) << "status " << status;
        EXPECT_EQ(world.checkAfterCut(), "");
        EXPECT_EQ(world.checkComplete(world.sync()), "");
    }
    std::printf("cut points tried: %zu\n", steps.size());
}

TEST(CutRuns, RandomKillsDuringALongCopyLoseNothing)
{
    // Seeded: the moments are reproducible up to the machine's timing.
    constexpr std::uint32_t kSeed = 20261215;
    constexpr int kKills = 40;
    std::mt19937 rng(kSeed);

    // The length of a whole run, the shorter of two (the first one meets cold caches).
    std::chrono::microseconds fullRun = std::chrono::hours(1);
    for (int i = 0; i < 2; ++i) {
        CutWorld world(40, 200000);
        const auto start = std::chrono::steady_clock::now();
        const int status = syncInChild(world, 0);
        fullRun = std::min(
            fullRun, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kFinishedExit);
        ASSERT_EQ(world.checkComplete(world.sync()), "");
    }

    int killedMidRun = 0;
    for (int i = 0; i < kKills; ++i) {
        CutWorld world(40, 200000);
        const auto delay = std::chrono::microseconds(rng() % static_cast<std::uint32_t>(fullRun.count() + 1));
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", kill " + std::to_string(i) + " after "
                     + std::to_string(delay.count()) + " us");
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                world.sync();
            } catch (...) {
                _exit(kThrewExit);
            }
            _exit(kFinishedExit);
        }
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status))
            ++killedMidRun;
        else
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kFinishedExit) << "status " << status;
        EXPECT_EQ(world.checkAfterCut(), "");
        EXPECT_EQ(world.checkComplete(world.sync()), "");
    }
    std::printf("random kills: %d, %d of them during the run (full run %lld us)\n", kKills, killedMidRun,
                static_cast<long long>(fullRun.count()));
    // Most moments fall inside the run; all of them landing after it would test nothing.
    EXPECT_GE(killedMidRun, kKills / 4);
}

} // namespace
