// A player that goes away during a run, one that is full, and one that is
// write-protected: the run names the player gone, stops with its error, or
// reports what it could not copy; it never deletes what it should keep, never leaves a partial file, and
// the next run on a working player completes.
#include "cutworld.h"

#include "linux/drives.h"
#include "linux/paths.h"
#include "winapi/errors.h"
#include "winapi/faults.h"
#include "winapi/files.h"
#include "winapi/inifile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

using cutworld::CutWorld;
namespace fs = std::filesystem;

int g_step = 0;
int g_removeAt = 0;

// Takes drive E: away: its entry no longer leads to the player.
void removePlayerAtStep(FileStep, const char *)
{
    if (++g_step != g_removeAt)
        return;
    const std::string entry = driveFolder('E');
    if (std::rename(entry.c_str(), (entry + "-weg").c_str()) != 0)
        std::abort();
}

int countSteps()
{
    CutWorld world;
    g_step = 0;
    g_removeAt = 0;
    setFileStepHook(removePlayerAtStep);
    world.sync();
    setFileStepHook(nullptr);
    return g_step;
}

TEST(PlayerGone, RemovedAtAnyStepStopsWithOneErrorAndLosesNothing)
{
    const int steps = countSteps();
    ASSERT_GT(steps, 20);
    int stopped = 0;
    int named = 0;
    for (int k = 1; k <= steps; ++k) {
        SCOPED_TRACE("player removed before step " + std::to_string(k) + " of " + std::to_string(steps));
        CutWorld world;
        g_step = 0;
        g_removeAt = k;
        setFileStepHook(removePlayerAtStep);
        try {
            const SyncReport report = world.sync();
            // A player taken away during the run is named as the cause,
            // before the counts of what the run did.
            if (report.playerFailure == PlayerFailure::Gone) {
                EXPECT_EQ(syncReportText(report).rfind("Der Player E: ist nicht mehr erreichbar.\n", 0), 0u)
                    << syncReportText(report);
                EXPECT_FALSE(syncSucceeded(report));
                ++named;
                ++stopped;
            }
        } catch (const EInOutError &e) {
            // Opening an index on a drive that is not there: a missing path.
            EXPECT_EQ(e.code(), 3);
            EXPECT_EQ(e.message(), ioErrorMessage(3));
            ++stopped;
        }
        setFileStepHook(nullptr);
        const std::string entry = driveFolder('E');
        ASSERT_EQ(std::rename((entry + "-weg").c_str(), entry.c_str()), 0);

        EXPECT_EQ(world.checkAfterCut(), "");
        EXPECT_EQ(world.checkComplete(world.sync()), "");
    }
    // Taken away at any step up to the replace of the player index, the run
    // stops there; after it, the run is through. The player was there when
    // the run began, so it ends as a report that names it, never as an
    // error of a file alone.
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, steps);
    EXPECT_EQ(named, stopped);
}

// A world whose player drive is a tmpfs of the given size.
class SmallPlayerTest : public testing::Test
{
protected:
    void mountPlayer(const char *size)
    {
        if (!enterPrivateMounts())
            GTEST_SKIP() << "mounting a small player needs root (a private mount namespace): " << std::strerror(errno);
        pc = world.mapDrive('C');
        player = world.mapDrive('E');
        const std::string options = std::string("size=") + size;
        ASSERT_EQ(mount("tmpfs", player.c_str(), "tmpfs", 0, options.c_str()), 0) << std::strerror(errno);
        mounted = true;
        fs::create_directory(player / "Musik");
    }

    void remount(unsigned long flags)
    {
        ASSERT_EQ(mount(nullptr, player.c_str(), nullptr, MS_REMOUNT | flags, nullptr), 0) << std::strerror(errno);
    }

    ~SmallPlayerTest() override
    {
        if (mounted)
            umount2(player.c_str(), MNT_DETACH);
    }

    // Titles first to first + count - 1 of `size` bytes each on the PC, and a
    // library with the playlist "Mix" of just them.
    void makeTitles(int first, int count, std::size_t size)
    {
        names.clear();
        contents.clear();
        testlib::LibraryText library;
        std::vector<std::string> items;
        for (int i = first; i < first + count; ++i) {
            const std::string name = "titel-" + std::to_string(10 + i) + ".mp3";
            names.push_back(name);
            contents.push_back(cutworld::randomBytes(size, static_cast<std::uint32_t>(i)));
            TempWorld::writeFile(pc / "Musik" / name, contents.back());
            const std::string id = std::to_string(300 + i);
            library.tracks.push_back({id, "C:/Musik/" + name});
            items.push_back(id);
        }
        library.playlists.push_back({"Mix", items});
        TempWorld::writeFile(pc / "library.xml", library.text());
    }

    SyncReport sync() { return SyncPlaylist("C:\\library.xml", "E:", "Mix", "Musik\\"); }

    // After a run that could not place every title of "Mix": the ones on the
    // player are whole and the first of the playlist, the others are
    // reported without room, and the index and the playlist file list exactly
    // those there. Returns their names.
    std::vector<std::string> expectFirstTitlesOnly(const SyncReport &report) const;

    std::string indexOfAll() const
    {
        std::string index;
        for (const std::string &name : names)
            index += name + "\r\n";
        return index;
    }

    TempWorld world;
    fs::path pc;
    fs::path player;
    bool mounted = false;
    std::vector<std::string> names;
    std::vector<std::string> contents;
};

TEST_F(SmallPlayerTest, FullPlayerReportsWhatDidNotFitAndCompletesLater)
{
    mountPlayer("1m");
    makeTitles(0, 8, 90 * 1024);
    TempWorld::writeFile(player / "Platzhalter.bin", std::string(400 * 1024, 'p'));

    const SyncReport report = sync();

    ASSERT_GT(report.notCopiedCount, 0);
    ASSERT_LT(report.notCopiedCount, 8);
    // The titles that found no room are the ones listed; every other one is whole.
    std::vector<NotCopiedTitle> missing;
    std::string onPlayer;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const fs::path file = player / "Musik" / names[i];
        if (fs::exists(file)) {
            EXPECT_EQ(cutworld::keyOfFile(file), cutworld::keyOf(contents[i])) << names[i];
            onPlayer += names[i] + "\r\n";
        } else {
            missing.push_back({names[i], NotCopiedReason::NoRoom, ""});
        }
    }
    EXPECT_EQ(report.notCopied, missing);
    for (const auto &entry : fs::directory_iterator(player / "Musik"))
        EXPECT_FALSE(isCopyTemporaryName(entry.path().filename().string())) << "partial copy left behind";
    // The index lists what is on the player; the next run copies the rest.
    EXPECT_EQ(TempWorld::readFile(player / ".index.dat"), onPlayer);
    EXPECT_FALSE(fs::exists(player / ".index.tmp"));

    fs::remove(player / "Platzhalter.bin");
    const SyncReport again = sync();
    EXPECT_TRUE(syncSucceeded(again)) << syncReportText(again);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(cutworld::keyOfFile(player / "Musik" / names[i]), cutworld::keyOf(contents[i])) << names[i];
    EXPECT_EQ(TempWorld::readFile(player / ".index.dat"), indexOfAll());
}

TEST_F(SmallPlayerTest, WriteProtectedPlayerStopsBeforeAnyChange)
{
    mountPlayer("4m");
    makeTitles(0, 3, 20 * 1024);
    ASSERT_TRUE(syncSucceeded(sync()));
    TempWorld::writeFile(player / "MelodropPC.ini", "[Melodrop]\r\nPlaylist=Mix\r\n");
    // The playlist loses a title and gains one: a run would delete and copy.
    makeTitles(1, 3, 20 * 1024);
    remount(MS_RDONLY);
    const std::map<std::string, std::string> before = cutworld::state(player);

    try {
        sync();
        ADD_FAILURE() << "the run went on";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.code(), 5);
        EXPECT_EQ(e.message(), ioErrorMessage(5));
    }
    SettingsFile settings("E:\\MelodropPC.ini");
    EXPECT_THROW(settings.write("Melodrop", "Playlist", "Anders"), ESettingsWriteError);
    settings.close();
    EXPECT_EQ(cutworld::state(player), before);

    remount(0);
    EXPECT_TRUE(syncSucceeded(sync()));
    EXPECT_FALSE(fs::exists(player / "Musik" / "titel-10.mp3"));
    EXPECT_EQ(TempWorld::readFile(player / ".index.dat"), indexOfAll());
}

// A stick plugged in: a tmpfs mounted below a media root is a drive without
// any entry in drives/, takes the player index, and goes when it is unmounted.
TEST(MountedVolume, TmpfsBelowAMediaRootIsADriveAndThePlayer)
{
    if (!enterPrivateMounts())
        GTEST_SKIP() << "mounting a volume needs root (a private mount namespace): " << std::strerror(errno);
    TempWorld world;
    setMountTableForTesting("/proc/self/mountinfo", {world.mediaRoot().string()});
    const fs::path pc = world.mapDrive('C');
    const fs::path stick = world.mediaRoot() / "MY STICK";
    fs::create_directories(stick);
    ASSERT_EQ(toNativePath("D:"), std::nullopt);
    ASSERT_EQ(mount("tmpfs", stick.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);

    EXPECT_EQ(toNativePath("D:"), stick.string());
    TempWorld::writeFile(pc / "Musik" / "a.mp3", "a");
    testlib::LibraryText library;
    library.tracks.push_back({"1", "C:/Musik/a.mp3"});
    library.playlists.push_back({"Mix", std::vector<std::string>{"1"}});
    TempWorld::writeFile(pc / "library.xml", library.text());
    EXPECT_TRUE(syncSucceeded(SyncPlaylist("C:\\library.xml", "D:", "Mix", "")));
    EXPECT_NE(FileAge("D:\\.index.dat"), -1) << "found as the player at the next start";
    EXPECT_EQ(TempWorld::readFile(stick / "a.mp3"), "a");

    ASSERT_EQ(umount2(stick.c_str(), 0), 0) << std::strerror(errno);
    EXPECT_EQ(FileAge("D:\\.index.dat"), -1);
    EXPECT_EQ(toNativePath("D:"), std::nullopt);
}

} // namespace

// Records what a run tells and answers the room question as set.
class RecordingProgress : public SyncProgress
{
public:
    void readingLibrary() override { calls.push_back("reading"); }
    void copying(int done, int total) override { calls.push_back(std::to_string(done) + "/" + std::to_string(total)); }
    bool syncWithoutRoom(std::uint64_t bytesNeeded, std::uint64_t bytesFree) override
    {
        asked = true;
        needed = bytesNeeded;
        free = bytesFree;
        return answer;
    }

    std::vector<std::string> calls;
    bool answer = true;
    bool asked = false;
    std::uint64_t needed = 0;
    std::uint64_t free = 0;
};

// A run of "Mix" that must go through without asking about the room.
static SyncReport syncWithoutAsking()
{
    RecordingProgress progress;
    SyncOptions options;
    options.progress = &progress;
    const SyncReport report = SyncPlaylist("C:\\library.xml", "E:", "Mix", "Musik\\", options);
    EXPECT_FALSE(progress.asked);
    EXPECT_TRUE(syncSucceeded(report)) << syncReportText(report);
    return report;
}

// A playlist switch on a full player: the new titles fit only once the old
// ones are gone, so the deletes go first and the run completes at once.
TEST_F(SmallPlayerTest, SwitchOnAFullPlayerDeletesFirstAndCompletes)
{
    mountPlayer("1m");
    makeTitles(0, 8, 100 * 1024);
    ASSERT_TRUE(syncSucceeded(sync()));
    makeTitles(20, 8, 100 * 1024);
    const SyncReport report = syncWithoutAsking();
    EXPECT_EQ(report.copiedCount, 8);
    EXPECT_EQ(report.deletedCount, 8);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(cutworld::keyOfFile(player / "Musik" / names[i]), cutworld::keyOf(contents[i])) << names[i];
    EXPECT_EQ(TempWorld::readFile(player / ".index.dat"), indexOfAll());
}

TEST_F(SmallPlayerTest, NoRoomEvenAfterTheDeletesAsksFirst)
{
    mountPlayer("1m");
    makeTitles(0, 12, 100 * 1024);
    const std::string before = TempWorld::snapshot(player);
    // A new index a cut run left: removed all the same.
    TempWorld::writeFile(player / ".index.tmp", "titel-10.mp3\r\n");

    RecordingProgress no;
    no.answer = false;
    SyncOptions options;
    options.progress = &no;
    const SyncReport refused = SyncPlaylist("C:\\library.xml", "E:", "Mix", "Musik\\", options);
    EXPECT_TRUE(no.asked);
    EXPECT_GE(no.needed, 12u * 100 * 1024);
    EXPECT_LT(no.free, no.needed);
    EXPECT_TRUE(refused.cancelled);
    // Nein changes nothing on the player.
    EXPECT_EQ(TempWorld::snapshot(player), before);

    RecordingProgress yes;
    options.progress = &yes;
    const SyncReport anyway = SyncPlaylist("C:\\library.xml", "E:", "Mix", "Musik\\", options);
    EXPECT_TRUE(yes.asked);
    EXPECT_FALSE(anyway.cancelled);
    EXPECT_GT(anyway.copiedCount, 0);
    EXPECT_EQ(anyway.copiedCount + anyway.notCopiedCount, 12);
    for (const NotCopiedTitle &title : anyway.notCopied)
        EXPECT_EQ(title.reason, NotCopiedReason::NoRoom) << title.title;
}

namespace {

// The titles of a run's playlist that stand on the player, in playlist order,
// each checked whole; they must be the first ones of the playlist.
std::vector<std::string> placedPrefix(const fs::path &folder, const std::vector<std::string> &names,
                                      const std::vector<std::string> &contents)
{
    std::vector<std::string> placed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!fs::exists(folder / names[i]))
            continue;
        EXPECT_EQ(placed.size(), i) << names[i] << " placed after a title that was left out";
        EXPECT_EQ(cutworld::keyOfFile(folder / names[i]), cutworld::keyOf(contents[i])) << names[i];
        placed.push_back(names[i]);
    }
    return placed;
}

std::string linesOf(const std::string &head, const std::vector<std::string> &names, const std::string &tail)
{
    std::string text = head.empty() ? "" : head + "\r\n";
    for (const std::string &name : names)
        text += name + "\r\n";
    return tail.empty() ? text : text + tail + "\r\n";
}

// Fills the player to all but 24 KiB at the third copy a run starts.
fs::path g_fillAt;
int g_copies = 0;

void fillAtThirdCopy(FileStep step, const char *)
{
    if (step != FileStep::Copy || ++g_copies != 3)
        return;
    struct statvfs st
    {
    };
    ASSERT_EQ(statvfs(g_fillAt.c_str(), &st), 0);
    const std::uint64_t free = std::uint64_t(st.f_bavail) * st.f_frsize;
    TempWorld::writeFile(g_fillAt / "Fremd.bin", std::string(free - std::min<std::uint64_t>(free, 24 * 1024), 'f'));
}

} // namespace

std::vector<std::string> SmallPlayerTest::expectFirstTitlesOnly(const SyncReport &report) const
{
    const std::vector<std::string> placed = placedPrefix(player / "Musik", names, contents);
    EXPECT_EQ(report.copiedCount, static_cast<int>(placed.size()));
    EXPECT_EQ(report.notCopiedCount, static_cast<int>(names.size() - placed.size()));
    for (const NotCopiedTitle &title : report.notCopied)
        EXPECT_EQ(title.reason, NotCopiedReason::NoRoom) << title.title;
    EXPECT_EQ(TempWorld::readFile(player / ".index.dat"), linesOf("", placed, "Mix.m3u"));
    EXPECT_EQ(TempWorld::readFile(player / "Musik" / "Mix.m3u"), linesOf("#EXTM3U", placed, ""));
    for (const auto &entry : fs::directory_iterator(player / "Musik"))
        EXPECT_FALSE(isCopyTemporaryName(entry.path().filename().string())) << "partial copy left behind";
    return placed;
}

// A switch to a playlist that does not fit, answered "Ja": the old titles go
// first, the new ones fill the player in playlist order, and the index and
// the playlist file list exactly what is there.
TEST_F(SmallPlayerTest, ASwitchThatDoesNotFitFillsThePlayerInOrder)
{
    mountPlayer("1m");
    makeTitles(0, 4, 150 * 1024);
    SyncOptions options;
    options.playlistFile = true;
    ASSERT_TRUE(syncSucceeded(SyncPlaylist("C:\\library.xml", "E:", "Mix", "Musik\\", options)));
    makeTitles(20, 12, 100 * 1024);
    RecordingProgress yes;
    options.progress = &yes;
    const SyncReport report = SyncPlaylist("C:\\library.xml", "E:", "Mix", "Musik\\", options);

    EXPECT_TRUE(yes.asked);
    EXPECT_FALSE(report.cancelled);
    EXPECT_EQ(report.deletedCount, 4);
    const std::vector<std::string> placed = expectFirstTitlesOnly(report);
    EXPECT_GE(placed.size(), 6u);
    const std::string text = syncReportText(report);
    EXPECT_EQ(text.rfind("Abgeschlossen, aber ", 0), 0u) << text;
    EXPECT_NE(text.find(std::to_string(report.notCopiedCount) + " \xC3\x97 kein Platz auf dem Player"),
              std::string::npos)
        << text;
}

// The room the plan counted on is gone while the run goes (another program
// wrote to the player): the copy that meets the full disk ends the copying,
// every copy made keeps its name, and index and playlist file say so.
TEST_F(SmallPlayerTest, ACopyThatMeetsAFullDiskEndsTheCopyingCleanly)
{
    mountPlayer("2m");
    makeTitles(0, 10, 100 * 1024);
    g_fillAt = player;
    g_copies = 0;
    setFileStepHook(fillAtThirdCopy);
    SyncOptions options;
    options.playlistFile = true;
    SyncReport report;
    EXPECT_NO_THROW(report = SyncPlaylist("C:\\library.xml", "E:", "Mix", "Musik\\", options));
    setFileStepHook(nullptr);

    const std::vector<std::string> placed = expectFirstTitlesOnly(report);
    EXPECT_GE(placed.size(), 2u);
    EXPECT_LT(placed.size(), 10u);

    // With the room back, the next run brings the rest.
    fs::remove(player / "Fremd.bin");
    const SyncReport rest = SyncPlaylist("C:\\library.xml", "E:", "Mix", "Musik\\", options);
    EXPECT_TRUE(syncSucceeded(rest)) << syncReportText(rest);
    EXPECT_EQ(rest.copiedCount, 10 - static_cast<int>(placed.size()));
}

// A file system that tells no size at all (a tmpfs without a limit reports
// no blocks, free or total) is no full player: the copies find out for
// themselves, and with nothing in their way all arrive, without a question.
TEST_F(SmallPlayerTest, APlayerThatTellsNoSizeTakesTheCopies)
{
    mountPlayer("0");
    struct statvfs st
    {
    };
    ASSERT_EQ(statvfs(player.c_str(), &st), 0);
    ASSERT_EQ(st.f_blocks, 0u) << "this tmpfs tells its size";
    makeTitles(0, 4, 50 * 1024);
    const SyncReport report = syncWithoutAsking();
    EXPECT_EQ(report.copiedCount, 4);
    EXPECT_EQ(placedPrefix(player / "Musik", names, contents).size(), 4u);
}

// A killed run's temporaries count as free room: they are removed before
// the copies, and the run does not ask.
TEST_F(SmallPlayerTest, LeftoverTemporariesCountAsFreeRoom)
{
    mountPlayer("1m");
    makeTitles(0, 6, 100 * 1024);
    TempWorld::writeFile(player / "Musik" / ".melodrop-copy-Abc12345.tmp", std::string(600 * 1024, 't'));
    ASSERT_TRUE(isCopyTemporaryName(".melodrop-copy-Abc12345.tmp"));
    syncWithoutAsking();
    EXPECT_FALSE(fs::exists(player / "Musik" / ".melodrop-copy-Abc12345.tmp"));
}
