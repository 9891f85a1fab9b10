// A player that fails in the middle of a run: one that begins to refuse the
// copies (its music folder turned into a link off the drive; a file system
// remounted read-only, as Linux does with a FAT stick after an error), and
// one pulled out (unmounted). The run tries no copy after the one that
// failed, ends as a report that names the player, keeps every file of the
// tool's listed, and the next run on a working player completes.
#include "itunesplugs_testlib.h"

#include "winapi/faults.h"
#include "winapi/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <sys/mount.h>

namespace {

using namespace testlib;
namespace fs = std::filesystem;

int g_copies = 0;
std::function<void()> g_atThirdCopy;

void onCopy(FileStep step, const char *)
{
    if (step == FileStep::Copy && ++g_copies == 3 && g_atThirdCopy)
        g_atThirdCopy();
}

class FailingPlayerTest : public testing::Test
{
protected:
    FailingPlayerTest()
    {
        pc = world.mapDrive('C');
        player = world.mapDrive('E');
        testlib::LibraryText library;
        std::vector<std::string> items;
        for (int i = 0; i < 8; ++i) {
            const std::string name = "titel-" + std::to_string(10 + i) + ".mp3";
            names.push_back(name);
            TempWorld::writeFile(pc / "Musik" / name, "titel " + std::to_string(i) + std::string(4096, 'x'));
            library.tracks.push_back({std::to_string(300 + i), "C:/Musik/" + name});
            items.push_back(std::to_string(300 + i));
        }
        library.playlists.push_back({"Mix", items});
        TempWorld::writeFile(pc / "library.xml", library.text());
    }

    ~FailingPlayerTest() override
    {
        setFileStepHook(nullptr);
        g_atThirdCopy = nullptr;
        if (mounted)
            umount2(player.c_str(), MNT_DETACH);
    }

    SyncReport sync()
    {
        SyncOptions options;
        options.playlistFile = true;
        return SyncPlaylist("C:\\library.xml", "E:", "Mix", "Musik\\", options);
    }

    // Runs a sync whose player fails as `fail` does at its third copy.
    SyncReport syncFailingAtThirdCopy(std::function<void()> fail)
    {
        g_copies = 0;
        g_atThirdCopy = std::move(fail);
        setFileStepHook(onCopy);
        SyncReport report;
        EXPECT_NO_THROW(report = sync());
        setFileStepHook(nullptr);
        g_atThirdCopy = nullptr;
        // The copy that met the failure was the last one tried.
        EXPECT_EQ(g_copies, 3);
        return report;
    }

    static std::multiset<std::string> linesOf(const std::string &text)
    {
        std::multiset<std::string> lines;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos)
                end = text.size();
            lines.insert(text.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }

    // The files in a music folder, the copies' temporaries left out.
    static std::multiset<std::string> filesIn(const fs::path &folder)
    {
        std::multiset<std::string> files;
        for (const auto &file : fs::directory_iterator(folder)) {
            if (!isCopyTemporaryName(file.path().filename().string()))
                files.insert(file.path().filename().string());
        }
        return files;
    }

    // The player after a run that completed: every title and the playlist file, listed.
    void expectComplete(const SyncReport &report, const fs::path &root)
    {
        EXPECT_TRUE(syncSucceeded(report)) << syncReportText(report);
        std::multiset<std::string> all(names.begin(), names.end());
        all.insert("Mix.m3u");
        EXPECT_EQ(filesIn(root / "Musik"), all);
        EXPECT_EQ(linesOf(TempWorld::readFile(root / ".index.dat")), all);
    }

    void mountPlayer(const fs::path &source, const char *type, unsigned long flags, const char *options)
    {
        ASSERT_EQ(mount(source.c_str(), player.c_str(), type, flags, options), 0) << std::strerror(errno);
        mounted = true;
        fs::create_directories(player / "Musik");
    }

    TempWorld world;
    fs::path pc;
    fs::path player;
    bool mounted = false;
    std::vector<std::string> names;
};

// The music folder turns into a link off the drive: the player refuses the
// copy there. The two copies before it stand, and index and playlist file
// list exactly them.
TEST_F(FailingPlayerTest, ARefusedCopyEndsTheCopiesAndTheIndexListsWhatIsThere)
{
    const fs::path away = world.root() / "anderswo";
    const SyncReport report = syncFailingAtThirdCopy([&] {
        fs::rename(player / "Musik", away);
        fs::create_directory_symlink(away, player / "Musik");
    });

    EXPECT_EQ(report.playerFailure, PlayerFailure::RefusesWriting);
    EXPECT_EQ(report.playerMessage, "Dateizugriff verweigert");
    const std::string text = syncReportText(report);
    EXPECT_EQ(text.rfind("Auf dem Player E: kann nicht geschrieben werden: Dateizugriff verweigert.\n", 0), 0u) << text;
    EXPECT_EQ(report.copiedCount, 2);
    ASSERT_EQ(report.notCopied.size(), 6u);
    for (const NotCopiedTitle &title : report.notCopied)
        EXPECT_EQ(title.reason, NotCopiedReason::PlayerRefused) << title.title;
    // Nothing was written through the link but the two copies made before.
    EXPECT_EQ(filesIn(away), (std::multiset<std::string>{names[0], names[1]}));
    EXPECT_EQ(linesOf(TempWorld::readFile(player / ".index.dat")), filesIn(away));

    fs::remove(player / "Musik");
    fs::rename(away, player / "Musik");
    expectComplete(sync(), player);
}

// The stick is unmounted in the middle of the run: a report that names the
// player, not an error of a file. What reached the stick stays listed, and
// the next run, with the stick back, completes.
TEST_F(FailingPlayerTest, APulledStickEndsAsAReportThatNamesThePlayer)
{
    if (!enterPrivateMounts())
        GTEST_SKIP() << "mounting a stick needs root (a private mount namespace): " << std::strerror(errno);
    const fs::path stick = world.root() / "stick";
    fs::create_directories(stick);
    mountPlayer(stick, nullptr, MS_BIND, nullptr);
    const SyncReport report = syncFailingAtThirdCopy([&] {
        ASSERT_EQ(umount2(player.c_str(), MNT_DETACH), 0) << std::strerror(errno);
        mounted = false;
    });

    EXPECT_EQ(report.playerFailure, PlayerFailure::Gone);
    const std::string text = syncReportText(report);
    EXPECT_EQ(text, "Der Player E: ist nicht mehr erreichbar.\n" + std::to_string(report.copiedCount)
                        + " kopiert, 0 gel\xC3\xB6scht, 0 schon vorhanden.");
    for (const NotCopiedTitle &title : report.notCopied)
        EXPECT_EQ(title.reason, NotCopiedReason::PlayerGone) << title.title;
    // Every file of the tool's on the stick is listed.
    const std::multiset<std::string> listed = linesOf(TempWorld::readFile(stick / ".index.dat"));
    for (const std::string &file : filesIn(stick / "Musik"))
        EXPECT_EQ(listed.count(file), 1u) << file;

    mountPlayer(stick, nullptr, MS_BIND, nullptr);
    expectComplete(sync(), player);
}

// The file system turns read-only in the middle of the run, as a FAT stick
// does after an error: the player refuses the copy, and no other is tried.
TEST_F(FailingPlayerTest, APlayerTurnedReadOnlyRefusesAndTheNextRunCompletes)
{
    if (!enterPrivateMounts())
        GTEST_SKIP() << "mounting a stick needs root (a private mount namespace): " << std::strerror(errno);
    mountPlayer("tmpfs", "tmpfs", 0, "size=4m");
    const SyncReport report = syncFailingAtThirdCopy([&] {
        ASSERT_EQ(mount(nullptr, player.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    });

    EXPECT_EQ(report.playerFailure, PlayerFailure::RefusesWriting);
    EXPECT_EQ(
        syncReportText(report).rfind("Auf dem Player E: kann nicht geschrieben werden: Dateizugriff verweigert.\n", 0),
        0u)
        << syncReportText(report);
    // Nothing could be written after the refusal: the index written before
    // the copies lists every file there (and the names of copies not made).
    const std::multiset<std::string> listed = linesOf(TempWorld::readFile(player / ".index.dat"));
    for (const std::string &file : filesIn(player / "Musik"))
        EXPECT_EQ(listed.count(file), 1u) << file;

    ASSERT_EQ(mount(nullptr, player.c_str(), nullptr, MS_REMOUNT, nullptr), 0) << std::strerror(errno);
    expectComplete(sync(), player);
}

} // namespace
