// One run at a time on a player, no new index left behind by a run that was
// cut off or stopped, and a run with nothing to do that changes nothing.
#include "itunesplugs_testlib.h"

#include "texts.h"
#include "winapi/errors.h"
#include "winapi/files.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace testlib;
namespace fs = std::filesystem;

// Stops the run at its first progress report on the copies (the indexes are
// open by then) and waits there until told to go on, through two pipes.
class PausingProgress : public SyncProgress
{
public:
    PausingProgress(int toParent, int fromParent) : m_toParent(toParent), m_fromParent(fromParent) { }

    void copying(int, int) override
    {
        if (m_paused)
            return;
        m_paused = true;
        char c = 'p';
        if (write(m_toParent, &c, 1) != 1 || read(m_fromParent, &c, 1) != 1)
            _exit(3);
    }

private:
    int m_toParent;
    int m_fromParent;
    bool m_paused = false;
};

class OneRunTest : public SyncTest
{
};

#ifndef _WIN32 // Linux only: fork, and symbolic links
TEST_F(OneRunTest, ASecondRunOnThePlayerEndsAtOnceAndChangesNothing)
{
    for (const bool syncedBefore : {true, false}) {
        SCOPED_TRACE(syncedBefore ? "a player synced before" : "a player synced for the first time");
        fs::remove_all(w.player);
        fs::create_directories(w.player / "Musik");
        if (syncedBefore) {
            ASSERT_TRUE(syncSucceeded(sync("urlaub")));
        }

        int toParent[2];
        int fromParent[2];
        ASSERT_EQ(pipe(toParent), 0);
        ASSERT_EQ(pipe(fromParent), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            PausingProgress progress(toParent[1], fromParent[0]);
            SyncOptions options;
            options.progress = &progress;
            try {
                _exit(syncSucceeded(SyncPlaylist(w.library, "E:", "Urlaub", "Musik\\", options)) ? 0 : 1);
            } catch (...) {
                _exit(2);
            }
        }
        char c = 0;
        ASSERT_EQ(read(toParent[0], &c, 1), 1) << "the first run did not get to its copies";

        // The first run holds the player: every other run ends with the message.
        const std::string whileHeld = w.snapshot();
        for (const std::string playlist : {"Urlaub", "urlaub"}) {
            try {
                SyncPlaylist(w.library, "E:", playlist, "Musik\\");
                ADD_FAILURE() << "a second run on " << playlist << " went ahead";
            } catch (const ESyncError &e) {
                EXPECT_EQ(e.message(), texts::PlayerBusy);
            }
        }
        EXPECT_EQ(w.snapshot(), whileHeld);

        ASSERT_EQ(write(fromParent[1], &c, 1), 1);
        int status = 0;
        waitpid(child, &status, 0);
        for (int fd : {toParent[0], toParent[1], fromParent[0], fromParent[1]})
            close(fd);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(w.snapshot(), playerAfterUrlaub().str());

        // The player is free again.
        const SyncReport after = sync("Urlaub");
        EXPECT_TRUE(syncSucceeded(after)) << syncReportText(after);
        EXPECT_EQ(after.alreadyThereCount, 2);
    }
}
#endif

// Stops the run at its first progress report on the copies and waits there
// until let go, for a run on a thread of its own.
class HeldProgress : public SyncProgress
{
public:
    void copying(int, int) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_reached)
            return;
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }
    void waitUntilReached()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_reached; });
    }
    // Also when the run ends without a copy: nobody waits for it then.
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reached = true;
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
};

// The same within one process, on both systems: the lock is not the
// process's but the run's.
TEST_F(OneRunTest, ARunOnAnotherThreadHoldsThePlayer)
{
    HeldProgress progress;
    SyncOptions options;
    options.progress = &progress;
    bool firstSucceeded = false;
    std::thread first([&] {
        try {
            firstSucceeded = syncSucceeded(SyncPlaylist(w.library, "E:", "Urlaub", "Musik\\", options));
        } catch (...) { }
        progress.release();
    });
    // The first run goes on and ends however this test ends.
    struct Joined
    {
        HeldProgress &progress;
        std::thread &thread;
        ~Joined()
        {
            progress.release();
            if (thread.joinable())
                thread.join();
        }
    } joined{progress, first};
    progress.waitUntilReached();
    const std::string whileHeld = w.snapshot();
    try {
        SyncPlaylist(w.library, "E:", "urlaub", "Musik\\");
        ADD_FAILURE() << "a second run went ahead";
    } catch (const ESyncError &e) {
        EXPECT_EQ(e.message(), texts::PlayerBusy);
    } catch (const std::exception &e) {
        ADD_FAILURE() << "the second run stopped with: " << e.what();
    }
    EXPECT_EQ(w.snapshot(), whileHeld);
    progress.release();
    first.join();
    EXPECT_TRUE(firstSucceeded);
    EXPECT_EQ(w.snapshot(), playerAfterUrlaub().str());
    // The player is free again.
    const SyncReport after = sync("Urlaub");
    EXPECT_TRUE(syncSucceeded(after)) << syncReportText(after);
    EXPECT_EQ(after.alreadyThereCount, 2);
}

#ifndef _WIN32 // Linux only: fork, and symbolic links
TEST_F(OneRunTest, ANewIndexLeftBehindIsGoneAfterTheNextRun)
{
    const fs::path elsewhere = w.world.root() / "elsewhere.txt";
    TempWorld::writeFile(elsewhere, "elsewhere");
    struct Case
    {
        const char *name;
        std::function<void()> leave;
    };
    for (const Case &c :
         {Case{"a file of a cut run", [&] { TempWorld::writeFile(w.player / ".index.tmp", "kaese\r\n"); }},
          // Only the link goes, never what it leads to.
          Case{"a link off the player", [&] { fs::create_symlink(elsewhere, w.player / ".index.tmp"); }}}) {
        SCOPED_TRACE(c.name);
        c.leave();
        const SyncReport report = sync("Urlaub");
        EXPECT_TRUE(syncSucceeded(report)) << syncReportText(report);
        EXPECT_EQ(w.snapshot(), playerAfterUrlaub().str());
        EXPECT_EQ(TempWorld::readFile(elsewhere), "elsewhere");
    }
}
#endif

TEST_F(OneRunTest, ARunStoppedByAnErrorLeavesNoNewIndexAndFreesThePlayer)
{
    ASSERT_TRUE(syncSucceeded(sync("Urlaub")));
    // The player index cannot be appended to: the run stops after it made
    // the new index, before any copy.
    fs::remove(w.player / ".index.dat");
    fs::create_directory(w.player / ".index.dat");
    try {
        sync("urlaub");
        ADD_FAILURE() << "the run went through";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.message(), texts::IoAccessDenied);
    }
    EXPECT_FALSE(fs::exists(w.player / ".index.tmp"));
    EXPECT_FALSE(fs::exists(w.player / "Musik" / kStille));

    fs::remove(w.player / ".index.dat");
    ASSERT_TRUE(syncSucceeded(sync("Urlaub")));
    EXPECT_FALSE(fs::exists(w.player / ".index.tmp"));
}

// A player whose index was lost (deleted by hand, or a stick formatted and
// refilled): every file on it is the user's. They all stay, none is copied
// again, and only the titles copied from then on are the tool's.
TEST_F(OneRunTest, AfterTheIndexIsLostEveryFileStays)
{
    ASSERT_TRUE(syncSucceeded(sync("Urlaub")));
    fs::remove(w.player / ".index.dat");
    const SyncReport report = sync("Rock &#38; Roll");
    EXPECT_EQ(report.copiedCount, 2);
    EXPECT_EQ(report.deletedCount, 0);
    ASSERT_TRUE(syncSucceeded(sync("urlaub")));
    EXPECT_TRUE(fs::exists(w.player / "Musik" / pathOfUtf8(kKaeseDisk)));
    EXPECT_TRUE(fs::exists(w.player / "Musik" / pathOfUtf8(kStrasseDisk)));
    EXPECT_FALSE(fs::exists(w.player / "Musik" / pathOfUtf8(kCafeDisk)));
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({kStille}));
}

// The index is written anew only when it would differ: a run with nothing to
// copy, delete or write leaves it as it is, file and time stamp (no flush, no
// wear on the stick); an index in another form is written in the run's own.
TEST_F(OneRunTest, ARunWithNothingToDoLeavesTheIndexAlone)
{
    struct Case
    {
        const char *name;
        std::string index; // the player index before the second run
        bool playlistFile;
        bool rewritten;
    };
    const std::string asWritten = indexOf({kKaese, kStrasse});
    for (const Case &c : {Case{"as a run writes it", asWritten, false, false},
                          Case{"LF line ends", kKaese + "\n" + kStrasse + "\n", false, true},
                          Case{"last line without its end", kKaese + "\r\n" + kStrasse, false, true},
                          Case{"a name twice", asWritten + indexOf({kStrasse}), false, true},
                          Case{"with the playlist file", asWritten, true, true}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(w.player);
        fs::create_directories(w.player / "Musik");
        ASSERT_TRUE(syncSucceeded(sync("Urlaub")));
        TempWorld::writeFile(w.player / ".index.dat", c.index);
        TempWorld::setModified(w.player / ".index.dat", 2020, 1, 1);
        const std::optional<FileIdentity> before = fileIdentity("E:\\.index.dat");
        const fs::file_time_type beforeTime = fs::last_write_time(w.player / ".index.dat");
        ASSERT_TRUE(before);

        SyncOptions options;
        options.playlistFile = c.playlistFile;
        const SyncReport report = SyncPlaylist(w.library, "E:", "Urlaub", "Musik\\", options);
        EXPECT_TRUE(syncSucceeded(report)) << syncReportText(report);
        EXPECT_EQ(report.alreadyThereCount, 2);
        EXPECT_EQ(fileIdentity("E:\\.index.dat") != before
                      || fs::last_write_time(w.player / ".index.dat") != beforeTime,
                  c.rewritten);
        EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"),
                  c.playlistFile ? indexOf({kKaese, kStrasse, "Urlaub.m3u"}) : asWritten);
        EXPECT_FALSE(fs::exists(w.player / ".index.tmp"));
    }
}

} // namespace
