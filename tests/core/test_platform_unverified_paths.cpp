// File calls made once per file of a folder convert paths without looking at
// the drive first; a missing drive must still fail them as before.
#include "linux/paths.h"
#include "winapi/files.h"

#include "testenv.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace fs = std::filesystem;

namespace {

TEST(UnverifiedPaths, SameNativePathBelowAMappedDrive)
{
    TempWorld world;
    world.mapDrive('E');
    for (const char *path : {"E:\\a\\b.mp3", "E:a", "E:\\x\\..\\y", "e:/Musik/K\xE4se.mp3", "rel\\datei.txt"})
        EXPECT_EQ(toNativePathUnverified(path), toNativePath(path)) << path;
}

TEST(UnverifiedPaths, MissingDriveRootIsStillNoPath)
{
    TempWorld world;
    fs::create_directory_symlink(world.root() / "gone", world.windowsDir() / "drives" / "g:");
    TempWorld::writeFile(world.windowsDir() / "drives" / "h:", "kein Ordner");
    for (const char *path : {"G:", "G:\\", "G:\\x\\..", "H:\\", "Q:"})
        EXPECT_FALSE(toNativePathUnverified(path).has_value()) << path;
    // Below the root the path is given; nothing can be found through it.
    EXPECT_EQ(toNativePathUnverified("Q:\\a.mp3"), driveFolder('Q') + "/a.mp3");
}

TEST(UnverifiedPaths, FileCallsOnMissingDrivesFail)
{
    TempWorld world;
    const fs::path pc = world.mapDrive('C');
    TempWorld::writeFile(pc / "quelle.mp3", "musik");
    fs::create_directory_symlink(world.root() / "gone", world.windowsDir() / "drives" / "g:");
    TempWorld::writeFile(world.windowsDir() / "drives" / "h:", "kein Ordner");
    for (const std::string drive : {"G:", "H:", "Q:"}) {
        const std::string target = drive + "\\Musik\\quelle.mp3";
        EXPECT_EQ(FileAge(drive + "\\quelle.mp3"), -1) << drive;
        EXPECT_EQ(CopyFileA("C:\\quelle.mp3", (drive + "\\quelle.mp3").c_str(), 1), 0) << drive;
        EXPECT_EQ(CopyFileA("C:\\quelle.mp3", target.c_str(), 0), 0) << drive;
        EXPECT_EQ(CopyFileA((drive + "\\quelle.mp3").c_str(), "C:\\kopie.mp3", 1), 0) << drive;
        EXPECT_EQ(DeleteFileA((drive + "\\quelle.mp3").c_str()), 0) << drive;
        EXPECT_FALSE(fileIdentity(drive + "\\quelle.mp3").has_value()) << drive;
    }
    // Nothing appeared where the dangling link points, nor on C:.
    EXPECT_FALSE(fs::exists(world.root() / "gone"));
    EXPECT_EQ(TempWorld::snapshot(pc), "f quelle.mp3 5 musik\n");
}

} // namespace
