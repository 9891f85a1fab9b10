// A player on a real FAT file system (an image mounted with fusefat), where
// names that differ only in letter case name one file.
#include "itunesplugs_testlib.h"

#include "texts.h"
#include "winapi/errors.h"
#include "winapi/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

using namespace testlib;
namespace fs = std::filesystem;

std::string findProgram(const std::string &name)
{
    for (const char *dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
        const fs::path path = fs::path(dir) / name;
        if (access(path.c_str(), X_OK) == 0)
            return path.string();
    }
    return {};
}

// True when a fuse file system is mounted on dir (as /proc/self/mounts shows it).
bool isFuseMount(const fs::path &dir)
{
    std::FILE *mounts = std::fopen("/proc/self/mounts", "r");
    if (!mounts)
        return false;
    char line[4096];
    bool found = false;
    const std::string wanted = " " + dir.string() + " fuse";
    while (!found && std::fgets(line, sizeof line, mounts))
        found = std::string(line).find(wanted) != std::string::npos;
    std::fclose(mounts);
    return found;
}

class FatPlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string fusefat = findProgram("fusefat");
        const std::string mkfs = findProgram("mkfs.vfat");
        // fuse has fusermount, fuse3 fusermount3; either serves fusefat.
        fusermount = findProgram("fusermount");
        if (fusermount.empty())
            fusermount = findProgram("fusermount3");
        if (fusefat.empty() || mkfs.empty() || fusermount.empty())
            GTEST_SKIP() << "needs fusefat, fusermount and mkfs.vfat (Debian: fusefat, dosfstools)";
        if (access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "needs /dev/fuse";

        const fs::path image = w.world.root() / "player.img";
        {
            std::FILE *f = std::fopen(image.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
            fs::resize_file(image, 8 << 20);
        }
        // fuse mounts only on an empty folder.
        fs::remove_all(w.player / "Musik");
        ASSERT_EQ(std::system((mkfs + " -n PLAYER " + image.string() + " >/dev/null").c_str()), 0);
        ASSERT_EQ(
            std::system((fusefat + " -o rw+ " + image.string() + " " + w.player.string() + " >/dev/null 2>&1").c_str()),
            0);
        for (int i = 0; i < 100 && !isFuseMount(w.player); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(isFuseMount(w.player)) << "the image did not mount";
        mounted = true;
        fs::create_directory(w.player / "Musik");
    }

    void TearDown() override
    {
        if (mounted)
            std::system((fusermount + " -u " + w.player.string()).c_str());
    }

    SyncWorld w;
    std::string fusermount;
    bool mounted = false;
};

TEST_F(FatPlayerTest, IndexLineDifferingOnlyInCaseKeepsThePlaylistsFile)
{
    // The first run copies onto FAT, where renames cannot refuse to replace
    // and there are no links.
    const SyncReport first = UpdatePlayer({{7, kStillePath}}, "E:", "Musik\\");
    ASSERT_TRUE(syncSucceeded(first)) << syncReportText(first);
    ASSERT_EQ(TempWorld::readFile(w.player / "Musik" / kStille), "stille");

    // Lines another run left: the same file in other letter cases, and a file
    // that really left the playlist.
    TempWorld::writeFile(w.player / "Musik" / "alt.mp3", "alt");
    TempWorld::writeFile(w.player / ".index.dat", indexOf({kStille, "STILLE.MP3", "stille.mp3", "alt.mp3"}));

    const SyncReport second = UpdatePlayer({{7, kStillePath}}, "E:", "Musik\\");

    EXPECT_TRUE(syncSucceeded(second));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / kStille), "stille");
    EXPECT_FALSE(fs::exists(w.player / "Musik" / "alt.mp3"));
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({kStille}));
    EXPECT_FALSE(fs::exists(w.player / ".index.tmp"));
}

// The index lists the title in other letter case, as a run before the title
// was renamed in the library wrote it: on FAT that line names the file, so the
// file stays the tool's, and goes when the title leaves the playlist.
TEST_F(FatPlayerTest, FileListedInOtherLetterCaseStaysManaged)
{
    ASSERT_TRUE(syncSucceeded(UpdatePlayer({{7, kStillePath}}, "E:", "Musik\\")));
    TempWorld::writeFile(w.player / ".index.dat", indexOf({"STILLE.MP3"}));

    const SyncReport again = UpdatePlayer({{7, kStillePath}}, "E:", "Musik\\");
    EXPECT_TRUE(syncSucceeded(again));
    EXPECT_EQ(again.alreadyThereCount, 1);
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / kStille), "stille");
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({kStille}));

    const SyncReport left = UpdatePlayer({}, "E:", "Musik\\");
    EXPECT_EQ(left.deletedCount, 1);
    EXPECT_FALSE(fs::exists(w.player / "Musik" / kStille));
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), "");
}

// The lock works on FAT as well: a run holding it keeps a second one out.
TEST_F(FatPlayerTest, TheIndexLockHoldsOnFat)
{
    ASSERT_TRUE(syncSucceeded(UpdatePlayer({{7, kStillePath}}, "E:", "Musik\\")));
    ExclusiveFileLock held;
    ASSERT_EQ(held.take("E:\\.index.dat", false), ExclusiveFileLock::Outcome::Taken);
    try {
        UpdatePlayer({}, "E:", "Musik\\");
        ADD_FAILURE() << "the run went ahead";
    } catch (const ESyncError &e) {
        EXPECT_EQ(e.message(), texts::PlayerBusy);
    }
    EXPECT_TRUE(fs::exists(w.player / "Musik" / kStille));
    held.release();
    EXPECT_EQ(UpdatePlayer({}, "E:", "Musik\\").deletedCount, 1);
}

// Titles on the PC: count files of `bytes` bytes each in the folder Viele,
// named by a prefix, as playlist entries.
std::vector<PlaylistEntry> bigTitles(SyncWorld &w, const std::string &prefix, int count, std::size_t bytes)
{
    std::vector<PlaylistEntry> entries;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(10 + i) + ".mp3";
        TempWorld::writeFile(w.pc / "Viele" / name, std::string(bytes, static_cast<char>('a' + i % 26)));
        entries.push_back({i, "C:\\Viele\\" + name, false});
    }
    return entries;
}

// A switch to a playlist that does not fit the stick, answered "Ja": the old
// titles go, the player fills with the new playlist's first titles, and the
// index and the playlist file list exactly those.
TEST_F(FatPlayerTest, ASwitchThatDoesNotFitFillsTheStick)
{
    class Yes : public SyncProgress
    {
    public:
        bool syncWithoutRoom(std::uint64_t, std::uint64_t) override { return asked = true; }
        bool asked = false;
    } yes;
    SyncOptions options;
    options.playlistFile = true;
    options.progress = &yes;
    ASSERT_TRUE(syncSucceeded(UpdatePlayer(bigTitles(w, "alt-", 6, 600 << 10), "E:", "Musik\\", options, "Alt")));
    ASSERT_FALSE(yes.asked);

    const std::vector<PlaylistEntry> neu = bigTitles(w, "neu-", 14, 700 << 10);
    const SyncReport report = UpdatePlayer(neu, "E:", "Musik\\", options, "Neu");
    EXPECT_TRUE(yes.asked);
    EXPECT_EQ(report.deletedCount, 6);
    std::string index;
    std::string list = "#EXTM3U\r\n";
    int placed = 0;
    for (const PlaylistEntry &entry : neu) {
        const std::string name = ExtractName(entry.path);
        if (!fs::exists(w.player / "Musik" / name))
            continue;
        EXPECT_EQ(placed, entry.trackId) << name << " placed after a title left out";
        EXPECT_EQ(fs::file_size(w.player / "Musik" / name), std::uintmax_t(700 << 10));
        index += name + "\r\n";
        list += name + "\r\n";
        ++placed;
    }
    EXPECT_GE(placed, 6);
    EXPECT_EQ(report.copiedCount, placed);
    EXPECT_EQ(report.notCopiedCount, 14 - placed);
    for (const NotCopiedTitle &title : report.notCopied)
        EXPECT_EQ(title.reason, NotCopiedReason::NoRoom) << title.title;
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), index + "Neu.m3u\r\n");
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / "Neu.m3u"), list);
    EXPECT_FALSE(fs::exists(w.player / "Musik" / "Alt.m3u"));
}

// Titles whose names differ only in letter case would be one file on FAT:
// each gets a name of its own, and both stay from run to run.
TEST_F(FatPlayerTest, NamesThatDifferInCaseOnlyGetNamesOfTheirOwn)
{
    TempWorld::writeFile(w.pc / "A" / "Hit the Road Jack.mp3", "aufnahme a");
    TempWorld::writeFile(w.pc / "B" / "Hit The Road Jack.mp3", "aufnahme bb");
    const std::vector<PlaylistEntry> entries = {{1, "C:\\A\\Hit the Road Jack.mp3", false},
                                                {2, "C:\\B\\Hit The Road Jack.mp3", false}};
    const SyncReport first = UpdatePlayer(entries, "E:", "Musik\\");
    ASSERT_TRUE(syncSucceeded(first)) << syncReportText(first);
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / "Hit the Road Jack.mp3"), "aufnahme a");
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / "Hit The Road Jack (B).mp3"), "aufnahme bb");
    const SyncReport again = UpdatePlayer(entries, "E:", "Musik\\");
    EXPECT_EQ(again.alreadyThereCount, 2);
    EXPECT_EQ(again.copiedCount, 0);
}

} // namespace
