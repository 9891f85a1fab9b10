// A player on a real FAT file system (an image mounted with fusefat), where
// names that differ only in letter case name one file.
#include "itunesplugs_testlib.h"

#include "winapi/errors.h"
#include "winapi/fileapi.h"
#include "texts.h"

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
        ASSERT_EQ(std::system((fusefat + " -o rw+ " + image.string() + " " + w.player.string() + " >/dev/null 2>&1").c_str()),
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

} // namespace
