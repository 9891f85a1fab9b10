// Drive letters of mounted volumes: the mount table as the kernel writes it,
// the letters as a table of cases, and the letters as the file calls see them.
#include "linux/drives.h"
#include "linux/paths.h"
#include "winapi/files.h"
#include "winapi/textfile.h"

#include "testenv.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string backslashed(std::string path)
{
    for (char &c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

// A path as the kernel writes it into the mount table.
std::string escapedBlanks(const std::string &path)
{
    // A blank separates the fields of a mount table line, so a raw one would cut the mount point
    // in two: MY PLAYER becomes MY\040PLAYER. Tabs, line ends and backslashes pass through
    // unescaped, so volume names here must do without them.
    std::string out;
    for (char c : path)
        out += c == ' ' ? std::string("\\040") : std::string(1, c);
    return out;
}

// A mount table line in the kernel's format.
std::string mountLine(int id, const std::string &device, const std::string &root, const std::string &mountPoint,
                      const std::string &optional = "shared:1", const std::string &type = "vfat")
{
    // Parent id and source are fixed, so lines differ by id, device number, root and mount point.
    // The mount point is written as given and must already be escaped. Id 40, device 8:17, root /
    // and mount point /media/X give "40 1 8:17 / /media/X rw,nosuid,relatime shared:1 - vfat
    // /dev/sdx rw".
    std::ostringstream line;
    line << id << " 1 " << device << ' ' << root << ' ' << mountPoint << " rw,nosuid,relatime";
    if (!optional.empty())
        line << ' ' << optional;
    line << " - " << type << " /dev/sdx rw\n";
    return line.str();
}

// The three lines carry one, two and no optional fields, so a parser that counted to a fixed
// position instead of looking for the lone - would take the wrong word as the file system type.
TEST(MountTable, ReadsTheFieldsAndDecodesEscapes)
{
    const std::string table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
                              "97 22 8:17 / /media/anna/MY\\040STICK rw,nosuid shared:300 master:2 - vfat "
                              "/dev/sdb1 rw,uid=1000\n"
                              "98 22 0:55 /home/anna/tab\\011and\\134slash /media/anna/BIND rw - ext4 /dev/sda1 rw\n";
    const std::vector<MountEntry> entries = parseMountInfo(table);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, 22);
    EXPECT_EQ(entries[0].parentId, 1);
    EXPECT_EQ(entries[0].mountPoint, "/");
    EXPECT_EQ(entries[0].fsType, "ext4");
    EXPECT_EQ(entries[1].device, "8:17");
    EXPECT_EQ(entries[1].root, "/");
    EXPECT_EQ(entries[1].mountPoint, "/media/anna/MY STICK");
    EXPECT_EQ(entries[1].fsType, "vfat") << "two optional fields before the separator";
    EXPECT_EQ(entries[1].source, "/dev/sdb1");
    // The escapes are octal: \011 is 9, a tab, and \134 is 92, a backslash. They are decoded in
    // the root field as well as in the mount point.
    EXPECT_EQ(entries[2].root, "/home/anna/tab\tand\\slash") << "no optional field at all";
    EXPECT_EQ(entries[2].mountPoint, "/media/anna/BIND");
}

TEST(MountTable, PassesOverLinesNotInTheFormat)
{
    // The good line comes last, after six bad ones, and has no line end. It is found only if the
    // parser skips what it cannot read and also takes an unterminated last line.
    const std::string table = "\n"
                              "garbage\n"
                              "x 1 8:1 / /media/a rw - vfat /dev/sdb1 rw\n"         // id not a number
                              "30 1 8:1 / /media/b rw shared:1 vfat /dev/sdb1 rw\n" // no separator
                              "31 1 8:1 / relative rw - vfat /dev/sdb1 rw\n"        // not an absolute path
                              "32 1 8:1 / /media/c rw - vfat\n"                     // cut short
                              "33 1 8:1 / /media/d rw - vfat /dev/sdb1 rw";         // no final line end
    const std::vector<MountEntry> entries = parseMountInfo(table);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mountPoint, "/media/d");
}

// "d=/media/anna/A e=/media/B" for the letters given.
std::string lettersText(const std::vector<VolumeLetter> &letters)
{
    // The volumes are written in the order of the vector, so comparing this text checks the order
    // as well as the letters. No letters give an empty text.
    std::string text;
    for (const VolumeLetter &v : letters) {
        if (!text.empty())
            text += ' ';
        text += v.letter;
        text += '=';
        text += v.mountPoint;
    }
    return text;
}

struct LetterCase
{
    const char *name;
    std::string previousTable; // the letters were first given for this table ("" for none)
    std::string table;
    // Lower-case letters held by drive entries, one character each: with cdf the first volume gets
    // e and the next one g. The mount points below are those an entry already leads to, and the
    // volumes there get no letter.
    std::string takenLetters;
    std::vector<std::string> takenMountPoints;
    std::string expected;
};

class DriveLetters : public testing::TestWithParam<LetterCase>
{
};

TEST_P(DriveLetters, AreGiven)
{
    const LetterCase &c = GetParam();
    const std::vector<std::string> roots{"/media/anna", "/media", "/run/media/anna/"};
    std::vector<VolumeLetter> previous;
    // The first run's result is handed to the second as the letters to keep. Both runs get the
    // same taken letters and mount points, so a difference between them comes from the tables
    // alone.
    if (!c.previousTable.empty())
        previous = assignDriveLetters({}, parseMountInfo(c.previousTable), roots, c.takenLetters, c.takenMountPoints);
    const std::vector<VolumeLetter> letters = assignDriveLetters(previous, parseMountInfo(c.table), roots,
                                                                 c.takenLetters, c.takenMountPoints);
    EXPECT_EQ(lettersText(letters), c.expected);
}

// Each of these five lines has an id and a device number of its own, so they count as different
// volumes. A case that needs one volume twice repeats a device number, as it does with PLAYER's
// 8:17.
const std::string kRootFs = mountLine(22, "8:1", "/", "/", "shared:1", "ext4");
const std::string kPlayer = mountLine(40, "8:17", "/", "/media/anna/PLAYER");
const std::string kStick = mountLine(41, "8:33", "/", "/media/anna/STICK");
const std::string kUsb0 = mountLine(42, "8:49", "/", "/media/usb0");
const std::string kRunMedia = mountLine(43, "8:65", "/", "/run/media/anna/KARTE");

// A volume is told by device and root together: 8:17 with root / mounted twice gets one letter,
// while 8:17 with root /Musik gets another. In NewVolumeTakesTheLowestFreeLetter the first table
// gives STICK d and PLAYER e; then STICK is gone, PLAYER keeps e and usb0 takes the freed d. Kept
// letters come first in the result, which is why e stands before d. In
// SecondMountKeepsTheVolumesLetter the letter e passes from PLAYER to PLAYER1, as both are mounts
// of the same volume.
INSTANTIATE_TEST_SUITE_P(
    Platform, DriveLetters,
    testing::Values(LetterCase{"NoVolumes", "", kRootFs + mountLine(23, "0:5", "/", "/proc", "", "proc"), "", {}, ""},
                    LetterCase{"InMountOrderFromD",
                               "",
                               kRootFs + kStick + kPlayer + kUsb0 + kRunMedia,
                               "",
                               {},
                               "d=/media/anna/STICK e=/media/anna/PLAYER f=/media/usb0 g=/run/media/anna/KARTE"},
                    LetterCase{"OnlyDirectlyBelowAMediaRoot",
                               "",
                               kRootFs + mountLine(50, "8:81", "/", "/mnt/stick")
                                   + mountLine(51, "8:82", "/", "/media/anna/a/b")
                                   + mountLine(52, "0:40", "/", "/media/anna", "", "tmpfs")
                                   + mountLine(53, "0:41", "/", "/run/media/other/X"),
                               "",
                               {},
                               ""},
                    LetterCase{"NestedMountGetsNone",
                               "",
                               kRootFs + kPlayer + mountLine(60, "0:42", "/", "/media/anna/PLAYER/inner"),
                               "",
                               {},
                               "d=/media/anna/PLAYER"},
                    LetterCase{"BlankInName",
                               "",
                               kRootFs + mountLine(40, "8:17", "/", "/media/anna/MY\\040STICK"),
                               "",
                               {},
                               "d=/media/anna/MY STICK"},
                    LetterCase{"VolumeMountedTwiceGetsOneLetter",
                               "",
                               kRootFs + kPlayer + mountLine(44, "8:17", "/", "/media/anna/PLAYER1"),
                               "",
                               {},
                               "d=/media/anna/PLAYER"},
                    LetterCase{"BindMountOfAFolderIsAVolumeOfItsOwn",
                               "",
                               kRootFs + kPlayer + mountLine(45, "8:17", "/Musik", "/media/anna/MUSIK")
                                   + mountLine(46, "8:1", "/home/anna/Musik", "/media/anna/HEIM"),
                               "",
                               {},
                               "d=/media/anna/PLAYER e=/media/anna/MUSIK f=/media/anna/HEIM"},
                    LetterCase{"LastMountOnOneMountPointHidesTheOthers",
                               "",
                               kRootFs + kPlayer + mountLine(47, "8:97", "/", "/media/anna/PLAYER"),
                               "",
                               {},
                               "d=/media/anna/PLAYER"},
                    LetterCase{"EntriesKeepTheirLetters",
                               "",
                               kRootFs + kStick + kPlayer + kUsb0,
                               "cdf",
                               {},
                               "e=/media/anna/STICK g=/media/anna/PLAYER h=/media/usb0"},
                    LetterCase{"VolumeAnEntryLeadsToGetsNoSecondLetter",
                               "",
                               kRootFs + kStick + kPlayer,
                               "e",
                               {"/media/anna/PLAYER"},
                               "d=/media/anna/STICK"},
                    LetterCase{"ZIsNeverGiven", "", kRootFs + kPlayer, "defghijklmnopqrstuvwxy", {}, ""},
                    LetterCase{"LettersKeptWhileMounted",
                               kRootFs + kStick + kPlayer + kUsb0,
                               kRootFs + kPlayer + kUsb0,
                               "",
                               {},
                               "e=/media/anna/PLAYER f=/media/usb0"},
                    LetterCase{"NewVolumeTakesTheLowestFreeLetter",
                               kRootFs + kStick + kPlayer,
                               kRootFs + kPlayer + kUsb0,
                               "",
                               {},
                               "e=/media/anna/PLAYER d=/media/usb0"},
                    LetterCase{"SecondMountKeepsTheVolumesLetter",
                               kRootFs + kStick + kPlayer + mountLine(44, "8:17", "/", "/media/anna/PLAYER1"),
                               kRootFs + kStick + mountLine(44, "8:17", "/", "/media/anna/PLAYER1"),
                               "",
                               {},
                               "d=/media/anna/STICK e=/media/anna/PLAYER1"}),
    [](const testing::TestParamInfo<LetterCase> &p) { return std::string(p.param.name); });

// From d to y there are 22 letters, so of the 25 volumes V0 to V21 get one and V22 to V24 go
// without. Running out is no error: the surplus volumes are just missing from the result.
TEST(DriveLetters, TwentyTwoAtMost)
{
    std::string table = kRootFs;
    // For i = 1 the device is 8:1, the same as that of the root file system. The mount at / gets
    // no letter and does not use up the volume: were V1 left out, the letter y would go to V22.
    for (int i = 0; i < 25; ++i)
        table += mountLine(100 + i, "8:" + std::to_string(i), "/", "/media/V" + std::to_string(i));
    const std::vector<VolumeLetter> letters = assignDriveLetters({}, parseMountInfo(table), {"/media"}, "", {});
    ASSERT_EQ(letters.size(), 22u);
    EXPECT_EQ(letters.front().letter, 'd');
    EXPECT_EQ(letters.back().letter, 'y');
    EXPECT_EQ(letters.back().mountPoint, "/media/V21");
}

// A world whose mount table lists volumes below its media root; the folders
// stand for the mounted volumes.
class MountedDrives : public testing::Test
{
protected:
    fs::path volume(const std::string &name)
    {
        const fs::path mountPoint = world.mediaRoot() / name;
        fs::create_directories(mountPoint);
        return mountPoint;
    }

    // Replaces the whole table, so a volume left out counts as unmounted. The order of the pairs
    // is the mount order and decides which new volume gets the lower letter. The root is / for
    // each, so two volumes need different device numbers.
    void setTable(const std::vector<std::pair<std::string, fs::path>> &volumes)
    {
        std::string table = kRootFs;
        int id = 40;
        for (const auto &[device, mountPoint] : volumes)
            table += mountLine(id++, device, "/", escapedBlanks(mountPoint.string()));
        TempWorld::writeFile(world.mountTable(), table);
    }

    TempWorld world;
};

TEST_F(MountedDrives, VolumesAreDrivesFromD)
{
    const fs::path player = volume("PLAYER");
    const fs::path stick = volume("STICK");
    TempWorld::writeFile(player / ".index.dat", "a.mp3\r\n");
    setTable({{"8:17", stick}, {"8:33", player}});

    EXPECT_EQ(toNativePath("D:\\Musik\\a.mp3"), (stick / "Musik" / "a.mp3").string());
    EXPECT_EQ(toNativePath("e:"), player.string());
    EXPECT_NE(FileAge("E:\\.index.dat"), -1);
    EXPECT_EQ(FileAge("D:\\.index.dat"), -1);
    EXPECT_FALSE(toNativePath("F:\\x").has_value()) << "a letter without a volume has no drive";
    TextFile index;
    index.openRead("E:\\.index.dat");
    EXPECT_EQ(index.readLine(), "a.mp3");
    index.close();
    // What the tool writes stays on the volume.
    EXPECT_TRUE(landsOnDrive("E:\\neu.mp3", true));
    // The link lies on the volume but leads to the world's root outside it, so a path through it
    // starts with E: and still does not land on E.
    fs::create_directory_symlink(world.root(), player / "hinaus");
    EXPECT_FALSE(landsOnDrive("E:\\hinaus\\neu.mp3", false));
}

TEST_F(MountedDrives, LetterStaysWhileMountedAndGoesWithTheVolume)
{
    const fs::path stick = volume("STICK");
    const fs::path player = volume("PLAYER");
    setTable({{"8:17", stick}, {"8:33", player}});
    // Must stand before the next setTable, which does no more than rewrite a file: this call makes
    // the drive code read the first table and give PLAYER the letter E.
    ASSERT_EQ(toNativePath("E:"), player.string());

    // Given letters anew, PLAYER alone would get D. It stays on E, and D is left without a volume.
    setTable({{"8:33", player}});
    EXPECT_EQ(toNativePath("E:"), player.string()) << "kept while mounted";
    EXPECT_FALSE(toNativePath("D:").has_value());

    setTable({});
    EXPECT_FALSE(toNativePath("E:").has_value());
    EXPECT_EQ(FileAge("E:\\.index.dat"), -1);
}

TEST_F(MountedDrives, EntriesWinAndZIsTheFileSystemRoot)
{
    const fs::path player = volume("PLAYER");
    const fs::path stick = volume("STICK");
    setTable({{"8:17", player}, {"8:33", stick}});
    ASSERT_EQ(toNativePath("D:"), player.string());

    // An entry d: for another folder takes the letter; the volume moves on.
    world.mapDrive('D');
    EXPECT_EQ(toNativePath("D:\\x"), driveFolder('D') + "/x");
    // D is now held by the entry and E by STICK, which keeps it, so the lowest letter left for
    // PLAYER is F.
    EXPECT_EQ(toNativePath("F:"), player.string());
    EXPECT_EQ(toNativePath("E:"), stick.string());

    // An entry that leads to a volume is that volume's one letter.
    fs::create_directory_symlink(stick, world.windowsDir() / "drives" / "s:");
    EXPECT_EQ(toNativePath("S:"), driveFolder('S'));
    EXPECT_FALSE(toNativePath("E:").has_value());

    // A dangling entry still holds its letter.
    fs::create_directory_symlink(world.root() / "fehlt", world.windowsDir() / "drives" / "f:");
    // The link's target is missing, so F has no path, but PLAYER may not use the letter either. It
    // moves to E, free since STICK gave it up for S.
    EXPECT_FALSE(toNativePath("F:").has_value());
    EXPECT_EQ(toNativePath("E:"), player.string());

    // With no entry z: the letter stands for /. Parts named .. are worked out, and those that
    // would climb above the root are dropped, so two of them before tmp still give /tmp.
    EXPECT_EQ(toNativePath("Z:\\"), "/");
    EXPECT_EQ(toNativePath("Z:\\etc\\..\\etc"), "/etc");
    EXPECT_EQ(toNativePath("z:\\..\\..\\tmp"), "/tmp");
    world.mapDrive('Z');
    EXPECT_EQ(toNativePath("Z:\\tmp"), driveFolder('Z') + "/tmp");
}

TEST_F(MountedDrives, EntriesFolderMadeAnewIsSeen)
{
    const fs::path stick = volume("STICK");
    setTable({{"8:17", stick}});
    world.mapDrive('D');
    ASSERT_EQ(toNativePath("D:"), driveFolder('D'));
    ASSERT_EQ(toNativePath("E:"), stick.string());

    // The folder is deleted and made again under the same path, so what was remembered about the
    // old one no longer holds. Both the missing D and the new F must show at the next call.
    fs::remove_all(world.windowsDir() / "drives");
    fs::create_directories(world.windowsDir() / "drives");
    world.mapDrive('F');
    EXPECT_EQ(toNativePath("D:"), std::nullopt) << "the old folder's entry d: is gone";
    EXPECT_EQ(toNativePath("E:"), stick.string()) << "kept while mounted";
    EXPECT_EQ(toNativePath("F:"), driveFolder('F'));

    // Without the folder there are no entries, while volumes come from the mount table and stay.
    fs::remove_all(world.windowsDir() / "drives");
    EXPECT_EQ(toNativePath("F:"), std::nullopt);
    EXPECT_EQ(toNativePath("E:"), stick.string());
}

TEST_F(MountedDrives, NativePathsGetTheirWindowsPathOnTheNearestDrive)
{
    const fs::path player = volume("PLAYER");
    setTable({{"8:17", player}});
    const fs::path pc = world.mapDrive('C');
    fs::create_directories(pc / "Users" / "anna");
    fs::create_directory_symlink(pc / "Users" / "anna", world.windowsDir() / "drives" / "g:");
    TempWorld::writeFile(pc / "Users" / "anna" / "iTunes" / "iTunes Music Library.xml", "x");
    TempWorld::writeFile(pc / "Musik" / "K\xC3\xA4se.mp3", "x");
    TempWorld::writeFile(player / "x.mp3", "x");
    TempWorld::writeFile(world.root() / "elsewhere.xml", "x");

    struct Case
    {
        fs::path native;
        std::optional<std::string> windows;
    };
    for (const Case &c : {
             Case{pc / "Musik" / "K\xC3\xA4se.mp3", "C:\\Musik\\K\xE4se.mp3"},
             Case{pc / "Users" / "anna" / "iTunes" / "iTunes Music Library.xml",
                  "G:\\iTunes\\iTunes Music Library.xml"}, // the longer root wins
             Case{world.windowsDir() / "drives" / "c:" / "Musik", "C:\\Musik"}, Case{player / "x.mp3", "D:\\x.mp3"},
             Case{player, "D:\\"}, Case{pc / "Neu" / "noch nicht.xml", "C:\\Neu\\noch nicht.xml"},
             Case{world.root() / "elsewhere.xml", "Z:" + backslashed(world.root().string() + "/elsewhere.xml")},
             Case{"/", "Z:\\"}, Case{pc / "\xE2\x99\xAA.mp3", "C:\\?.mp3"}, // no Windows-1252 byte for it
         }) {
        // The drive with the longest matching root wins: the iTunes file lies below both C and G,
        // and G leads deeper, so its path starts with G:\iTunes. A path through the entry c:
        // itself counts as C, a drive's own root gets a closing backslash, and Neu need not exist.
        // What lies on no other drive falls to Z, whose root is /.
        EXPECT_EQ(windowsPathOf(c.native.string()), c.windows) << c.native;
    }

    // With an entry z: the file system's root is no drive.
    world.mapDrive('Z');
    // Z now leads to a folder that does not hold the file, and no other drive does, so there is no
    // Windows path.
    EXPECT_EQ(windowsPathOf((world.root() / "elsewhere.xml").string()), std::nullopt);
}

TEST_F(MountedDrives, ListsTheDrivesThereAre)
{
    const fs::path player = volume("MY PLAYER");
    setTable({{"8:17", player}});
    world.mapDrive('C');
    // A dangling entry holds its letter but is no drive to list, so E must be missing below.
    fs::create_directory_symlink(world.root() / "fehlt", world.windowsDir() / "drives" / "e:");

    std::string listed;
    // Each drive adds its letter, a colon, its label and a blank, which is why the expected text
    // ends in one. The text also pins the order by letter and the labels: the folder's name for a
    // volume, / for the file system's root.
    for (const MappedDrive &drive : mappedDrives())
        listed += std::string(1, drive.letter) + ":" + drive.label + " ";
    EXPECT_EQ(listed, "C:drive-c D:MY PLAYER Z:/ ");
    const std::vector<MappedDrive> drives = mappedDrives();
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].kind, DriveKind::Entry);
    EXPECT_EQ(drives[0].root, driveFolder('C'));
    EXPECT_EQ(drives[1].kind, DriveKind::Volume);
    EXPECT_EQ(drives[1].root, player.string());
    EXPECT_EQ(drives[2].kind, DriveKind::FileSystemRoot);
}

} // namespace
