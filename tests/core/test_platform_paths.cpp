/*
 * Checks how Windows paths are turned into native ones on Linux. The tests map drive letters in a
 * temporary world, translate paths in Windows-1252 or UTF-8, and compare the result with the
 * folder of the drive or reach a real file through it. Others settle where the Windows directory
 * lies for given environment variables, which names count as bare, and whether a path still ends
 * on its own drive once links are followed. Drive letters are looked up in the drives folder of
 * that world, so it is set up before a translation.
 */
#include "common/cp1252.h"
#include "linux/paths.h"
#include "winapi/files.h"
#include "winapi/textfile.h"

#include "testenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one scope.
class EnvGuard
{
public:
    // A null value unsets the variable, which is not the same as setting it to an empty string.
    // The name is kept as a pointer, so it must outlive the guard; the string literals used here
    // do.
    EnvGuard(const char *name, const char *value) : m_name(name)
    {
        // Copied into a string at once, because the pointer from getenv may no longer hold the old
        // value after setenv.
        if (const char *old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char *m_name;
    // Empty when the variable was not set before, so that the destructor removes it again instead
    // of leaving an empty one behind.
    std::optional<std::string> m_old;
};

// An absolute XDG_CONFIG_HOME is taken with melodrop added to it; a relative, empty or unset one
// falls back to .config below HOME.
TEST(PlatformPaths, WindowsDirectoryFollowsXdgConfigHome)
{
    // Outlives the inner guards, so the fallback paths do not depend on the account that runs the
    // test.
    EnvGuard home("HOME", "/home/someone");
    {
        EnvGuard xdg("XDG_CONFIG_HOME", "/srv/conf");
        EXPECT_EQ(windowsDirectory(), "/srv/conf/melodrop");
    }
    {
        EnvGuard xdg("XDG_CONFIG_HOME", "relative/conf"); // not absolute: ignored
        EXPECT_EQ(windowsDirectory(), "/home/someone/.config/melodrop");
    }
    {
        EnvGuard xdg("XDG_CONFIG_HOME", "");
        EXPECT_EQ(windowsDirectory(), "/home/someone/.config/melodrop");
    }
    {
        EnvGuard xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(windowsDirectory(), "/home/someone/.config/melodrop");
    }
}

TEST(PlatformPaths, DriveFolderIsLowerCaseEntry)
{
    TempWorld world;
    // The test maps no drive itself: driveFolder only names the entry, it does not ask for a
    // mapped letter.
    EXPECT_EQ(driveFolder('E'), (world.windowsDir() / "drives" / "e:").string());
    EXPECT_EQ(driveFolder('e'), driveFolder('E'));
}

struct PathCase
{
    const char *name;
    std::string windows;
    // Without a value the translation must give no path at all, as for a letter that is not
    // mapped.
    std::optional<std::string> native; // "<E>" stands for the drive folder of E
};

class PathTranslation : public testing::TestWithParam<PathCase>
{
};

TEST_P(PathTranslation, GivesNativePath)
{
    TempWorld world;
    world.mapDrive('E');
    const PathCase &c = GetParam();
    std::optional<std::string> native = toNativePath(c.windows);
    if (!c.native) {
        EXPECT_FALSE(native.has_value()) << *native;
        return;
    }
    std::string expected = *c.native;
    // The drive folder lies in a temporary place known only at run time, so the three characters
    // of the marker are replaced here: <E>/a.mp3 becomes the folder followed by /a.mp3.
    if (expected.rfind("<E>", 0) == 0)
        expected = driveFolder('E') + expected.substr(3);
    ASSERT_TRUE(native.has_value());
    EXPECT_EQ(*native, expected);
}

// Dots are resolved in the text and never climb above the start: E:\a\b\..\c loses b, while
// E:\..\..\x stays at the root as x. E:foo counts from the root of the drive. A digit is no drive
// letter, so 1: passes as an ordinary component. A relative path with nothing left becomes a
// single dot.
INSTANTIATE_TEST_SUITE_P(
    Platform, PathTranslation,
    testing::Values(
        PathCase{"Backslashes", "E:\\Musik\\a.mp3", "<E>/Musik/a.mp3"},
        PathCase{"Slashes", "E:/Musik/a.mp3", "<E>/Musik/a.mp3"},
        PathCase{"MixedSeparators", "E:\\Musik/sub\\a.mp3", "<E>/Musik/sub/a.mp3"},
        PathCase{"LowerCaseLetter", "e:\\a.mp3", "<E>/a.mp3"}, PathCase{"DriveRoot", "E:\\", "<E>"},
        PathCase{"DriveOnly", "E:", "<E>"}, PathCase{"DriveRelative", "E:foo\\bar", "<E>/foo/bar"},
        PathCase{"DotDropped", "E:\\.\\a\\.\\b", "<E>/a/b"}, PathCase{"DoubleSeparators", "E:\\\\a\\\\b\\", "<E>/a/b"},
        PathCase{"DotDotGoesUp", "E:\\a\\b\\..\\c", "<E>/a/c"},
        PathCase{"DotDotClampedAtRoot", "E:\\..\\..\\x", "<E>/x"}, PathCase{"DotDotFromRoot", "E:\\a\\..\\..", "<E>"},
        PathCase{"Windows1252Component", "E:\\M\xE4rz\\\x80.txt", "<E>/M\xC3\xA4rz/\xE2\x82\xAC.txt"},
        PathCase{"UnmappedLetter", "Q:\\a.txt", std::nullopt}, PathCase{"UnmappedLowerLetter", "q:", std::nullopt},
        PathCase{"Empty", "", std::nullopt}, PathCase{"Relative", "sub\\file.txt", "sub/file.txt"},
        PathCase{"LeadingSeparator", "\\sub\\file.txt", "sub/file.txt"},
        PathCase{"RelativeDotDotClamped", "..\\..\\file.txt", "file.txt"}, PathCase{"CurrentFolder", ".\\", "."},
        PathCase{"ColonNotDrive", "1:\\x", "1:/x"}),
    [](const testing::TestParamInfo<PathCase> &p) { return std::string(p.param.name); });

// The same rules for a path spelt in UTF-8: every case above, spelt so, gives
// the same native path.
TEST_P(PathTranslation, Utf8SpellingGivesTheSameNativePath)
{
    TempWorld world;
    world.mapDrive('E');
    // Optionals are compared, so for an unmapped drive both spellings must give no path.
    // Windows1252Component is the row whose bytes really differ: E4 is spelt C3 A4 in UTF-8, and
    // 80 is spelt E2 82 AC.
    EXPECT_EQ(toNativePathUtf8(cp1252ToUtf8(GetParam().windows)), toNativePath(GetParam().windows));
    EXPECT_EQ(toNativePathUnverified(cp1252ToUtf8(GetParam().windows), PathText::Utf8),
              toNativePathUnverified(GetParam().windows));
}

TEST(PlatformPaths, Utf8PathReachesANameOutsideWindows1252)
{
    TempWorld world;
    const fs::path root = world.mapDrive('E');
    // "竹内_まりや.mp3"
    const std::string name = "\xE7\xAB\xB9\xE5\x86\x85_\xE3\x81\xBE\xE3\x82\x8A\xE3\x82\x84.mp3";
    TempWorld::writeFile(root / "J-Pop" / name, "x");
    const std::optional<std::string> native = toNativePathUtf8("E:\\J-Pop\\" + name);
    ASSERT_TRUE(native);
    EXPECT_EQ(*native, driveFolder('E') + "/J-Pop/" + name);
    EXPECT_TRUE(fs::exists(*native));
    // Taken as Windows-1252, the same bytes name another file.
    EXPECT_FALSE(fs::exists(*toNativePath("E:\\J-Pop\\" + name)));
    EXPECT_FALSE(toNativePathUtf8("Q:\\" + name));
}

TEST(PlatformPaths, PlainFolderServesAsDrive)
{
    TempWorld world;
    fs::path root = world.mapDrive('F', false);
    TempWorld::writeFile(root / "x.txt", "1");
    std::optional<std::string> native = toNativePath("F:\\x.txt");
    ASSERT_TRUE(native);
    EXPECT_TRUE(fs::exists(*native));
}

TEST(PlatformPaths, DanglingDriveLinkIsNoDrive)
{
    TempWorld world;
    // Linked by hand to a folder that was never created. The entry for the letter is there, but it
    // leads nowhere, and that must count as unmapped.
    fs::create_directory_symlink(world.root() / "gone", world.windowsDir() / "drives" / "g:");
    EXPECT_FALSE(toNativePath("G:\\x.txt").has_value());
}

TEST(PlatformPaths, Windows1252NameReachesUtf8File)
{
    TempWorld world;
    fs::path root = world.mapDrive('E');
    // The file on disk has a UTF-8 name; the tool names it in Windows-1252.
    TempWorld::writeFile(root / "M\xC3\xA4rz"
                             / "L\xC3\xA4"
                               "ufer.txt",
                         "Zeile\r\n");
    TextFile file;
    file.openRead("E:\\M\xE4rz\\L\xE4ufer.txt");
    EXPECT_EQ(file.readLine(), "Zeile");
    // The same file in other spelling, with slashes and a small drive letter; -1 would mean that
    // it was not found.
    EXPECT_NE(FileAge("e:/M\xE4rz/L\xE4ufer.txt"), -1);
}

TEST(PlatformPaths, RelativePathStartsAtWorkingFolder)
{
    TempWorld world;
    // Placed below the current folder of the process, because a path without a drive is translated
    // to a relative one.
    TempWorld::writeFile(fs::current_path() / "sub" / "r.txt", "x");
    EXPECT_NE(FileAge("sub\\r.txt"), -1);
    EXPECT_NE(FileAge(".\\sub\\r.txt"), -1);
}

struct BareCase
{
    const char *name;
    std::string text;
    bool bare;
};

class BareFileName : public testing::TestWithParam<BareCase>
{
};

TEST_P(BareFileName, Recognised)
{
    EXPECT_EQ(isBareFileName(GetParam().text), GetParam().bare);
}

// A bare name is not empty and has neither a drive nor a separator. E:melodrop.ini has no
// separator, but its drive alone rules it out.
INSTANTIATE_TEST_SUITE_P(Platform, BareFileName,
                         testing::Values(BareCase{"Plain", "melodrop.ini", true}, BareCase{"NoExtension", "x", true},
                                         BareCase{"Empty", "", false}, BareCase{"WithDrive", "E:melodrop.ini", false},
                                         BareCase{"DrivePath", "E:\\melodrop.ini", false},
                                         BareCase{"Backslash", "sub\\x.ini", false},
                                         BareCase{"Slash", "sub/x.ini", false},
                                         BareCase{"DotBackslash", ".\\x.ini", false}),
                         [](const testing::TestParamInfo<BareCase> &p) { return std::string(p.param.name); });

} // namespace

namespace {

TEST(LandsOnDrive, FollowsLinksOnlyWhereTheCallWould)
{
    TempWorld world;
    const fs::path player = world.mapDrive('E');
    const fs::path plain = world.mapDrive('F', false);
    const fs::path outside = world.root() / "outside";
    TempWorld::writeFile(outside / "x", "x");
    TempWorld::writeFile(player / "in" / "f", "f");
    fs::create_directory_symlink(outside, player / "up");
    fs::create_directory_symlink(player / "in", player / "inlink");
    fs::create_directory(player / "in" / "tief");
    fs::create_directory_symlink(outside, player / "in" / "tiefup");
    // A relative target counts from the folder that holds the link, so this one leads to in on the
    // same drive.
    fs::create_directory_symlink("in", player / "relative");
    fs::create_symlink(outside / "x", player / "fileout");
    fs::create_symlink(player / "in" / "f", player / "filein");
    fs::create_symlink(outside / "nowhere", player / "dangling");
    fs::create_directory_symlink(outside, plain / "up");
    // Leads to a folder that is itself a mapped drive. For a path on F that is still elsewhere, so
    // the case below is refused.
    fs::create_directory_symlink(player, plain / "other-drive");

    struct Case
    {
        const char *path;
        bool followLast;
        bool lands;
    };
    for (const Case &c : {
             Case{"E:\\in\\neu.mp3", false, true},
             Case{"E:\\in\\tief\\neu.mp3", false, true},
             Case{"E:\\in\\tiefup\\neu.mp3", false, false}, // a link below a real folder
             Case{"E:\\inlink\\tief\\neu.mp3", false, true},
             Case{"E:\\up\\neu.mp3", false, false},
             Case{"E:\\..\\..\\up\\neu.mp3", false, false},
             Case{"E:\\inlink\\neu.mp3", true, true},
             Case{"E:\\relative\\neu.mp3", true, true},
             Case{"E:\\fileout", false, true}, // the link itself is renamed or deleted
             Case{"E:\\fileout", true, false},
             Case{"E:\\filein", true, true},
             Case{"E:\\dangling", false, true},
             Case{"E:\\dangling", true, false}, // opening would create its target
             Case{"E:\\up", false, true},
             Case{"E:\\up", true, false},
             Case{"E:\\fehlt\\neu.mp3", true, true}, // the call fails by itself
             Case{"E:\\", true, true},
             Case{"F:\\up\\neu.mp3", false, false},
             Case{"F:\\other-drive\\neu.mp3", false, false},
             Case{"F:\\neu.mp3", true, true},
             Case{"Z:\\neu.mp3", true, true}, // no such drive
             Case{"up\\neu.mp3", true, true}, // no drive: not confined
         }) {
        EXPECT_EQ(landsOnDrive(c.path, c.followLast), c.lands) << c.path << " followLast=" << c.followLast;
    }
}

// Each call looks anew: a folder that turns into a link to elsewhere between
// two calls of one run is refused at the second.
TEST(LandsOnDrive, ALinkSwappedInBetweenCallsIsSeen)
{
    TempWorld world;
    const fs::path player = world.mapDrive('E');
    const fs::path outside = world.root() / "outside";
    fs::create_directories(outside);
    fs::create_directories(player / "Musik" / "Alben");
    // The swapped folder is the direct parent of the first path and one level further up for the
    // second, so a check of the nearest folder alone would miss it.
    for (const char *path : {"E:\\Musik\\a.mp3", "E:\\Musik\\Alben\\a.mp3"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(landsOnDrive(path, false));
        // The folder moves out and a link takes its name, so the path still reaches the same
        // content, only off the drive.
        fs::rename(player / "Musik", outside / "Musik");
        fs::create_directory_symlink(outside / "Musik", player / "Musik");
        EXPECT_FALSE(landsOnDrive(path, false));
        EXPECT_FALSE(landsOnDrive(path, true));
        // Removes the link and not the folder behind it. This has to come before the rename, which
        // needs the name free to restore the layout for the next path.
        fs::remove(player / "Musik");
        fs::rename(outside / "Musik", player / "Musik");
        EXPECT_TRUE(landsOnDrive(path, true));
    }
}

} // namespace
