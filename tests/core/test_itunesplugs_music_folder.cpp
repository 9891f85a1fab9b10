// A library copied with its iTunes folder to another place: the tracks below
// its Music Folder are found beside the library file; and the entries that
// hold a character outside Windows-1252.
#include "engine/musicfolder.h"
#include "itunesplugs_testlib.h"

#include "common/cp1252.h"
#include "texts.h"

namespace {

namespace fs = std::filesystem;
using engine::MusicFolder;
using testlib::LibraryText;

// The library of a Windows PC whose iTunes folder was C:\Users\anna\Music\iTunes,
// copied to drive D:\Kopie\iTunes; C: is not mapped here.
class MovedLibrary : public testing::Test
{
protected:
    // The library file is written last because its text comes from the fields filled before it. A
    // track or playlist added after that step would not reach the disk.
    void SetUp() override
    {
        copy = world.mapDrive('D') / "Kopie" / "iTunes";
        library.musicFolder = "C:/Users/anna/Music/iTunes/iTunes%20Media/";
        // Each track is an id and its location in the library's own spelling, percent escapes
        // included. The folder of track 4 goes on with one more letter after the Music Folder's
        // name, so a prefix comparison that ignores the folder boundary would move it. Tracks 6
        // and 7 both hold characters outside Windows-1252, one below the Music Folder and one
        // elsewhere.
        library.tracks = {
            {"1", "C:/Users/anna/Music/iTunes/iTunes%20Media/Music/K%C3%BCnstler/Album/01%20Eins.mp3"},
            {"2", "C:/Users/anna/Music/iTunes/iTunes%20Media/Music/Fehlt/02%20Zwei.mp3"},
            {"3", "C:/Musik/Anderswo/03%20Drei.mp3"},
            {"4", "C:/Users/anna/Music/iTunes/iTunes%20MediaX/04%20Vier.mp3"},
            {"5", "c:/users/anna/music/itunes/itunes%20media/Music/05%20F%C3%BCnf.mp3"},
            // "竹内まりや/01 Plastic Love.mp3"
            {"6", "C:/Users/anna/Music/iTunes/iTunes%20Media/Music/%E7%AB%B9%E5%86%85%E3%81%BE%E3%82%8A%E3%82%84/"
                  "01%20Plastic%20Love.mp3"},
            {"7", "C:/Musik/%E2%99%AA.mp3"},
        };
        // Tracks 6 and 7 have a playlist of their own, so that "Mix" gives exactly the five paths
        // of tracks 1 to 5.
        library.playlists = {{"Mix", std::vector<std::string>{"1", "2", "3", "4", "5"}},
                             {"Japan", std::vector<std::string>{"6", "7"}}};
        // Only tracks 1, 4 and 5 get a file. The one for track 4 lies just where a wrong move
        // would look for it, so such a move would also change the count in the sync test.
        TempWorld::writeFile(copy / "iTunes Media" / "Music" / pathOfUtf8("K\xC3\xBCnstler") / "Album" / "01 Eins.mp3",
                             "eins");
        TempWorld::writeFile(copy / "iTunes Media" / "Music" / pathOfUtf8("05 F\xC3\xBCnf.mp3"), "fuenf");
        TempWorld::writeFile(copy / "iTunes MediaX" / "04 Vier.mp3", "vier");
        TempWorld::writeFile(copy / "iTunes Music Library.xml", library.text());
    }

    // Reads the library file from disk on each call, not the library field, so a test that changes
    // the field must write the file again first.
    std::vector<PlaylistEntry> entries(const std::string &playlist = "Mix")
    {
        return ResolvePlaylist("D:\\Kopie\\iTunes\\iTunes Music Library.xml", playlist);
    }

    // Keeps the playlist's order: index 0 is track 1 and index 4 is track 5.
    std::vector<std::string> paths()
    {
        std::vector<std::string> out;
        for (const PlaylistEntry &entry : entries())
            out.push_back(entry.path);
        return out;
    }

    TempWorld world;
    // The real directory behind D:\Kopie\iTunes. The tests make and rename files through it, while
    // the functions under test get the spelling with the drive letter.
    fs::path copy;
    LibraryText library;
};

// The front part C:\Users\anna\Music\iTunes\iTunes Media gives way to D:\Kopie\iTunes\iTunes
// Media, and what follows it is kept. Track 5 is written in small letters, yet its result says
// "iTunes Media", because that part no longer comes from the track.
TEST_F(MovedLibrary, TracksBelowTheMusicFolderAreFoundBesideTheLibrary)
{
    EXPECT_EQ(paths(), (std::vector<std::string>{
                           "D:\\Kopie\\iTunes\\iTunes Media\\Music\\K\xFCnstler\\Album\\01 Eins.mp3",
                           // moved by its text alone: that its file is missing is the update's to tell
                           "D:\\Kopie\\iTunes\\iTunes Media\\Music\\Fehlt\\02 Zwei.mp3",
                           // outside the Music Folder, and a folder that merely begins with its name
                           "C:\\Musik\\Anderswo\\03 Drei.mp3",
                           "C:\\Users\\anna\\Music\\iTunes\\iTunes MediaX\\04 Vier.mp3",
                           // Windows paths know no letter case
                           "D:\\Kopie\\iTunes\\iTunes Media\\Music\\05 F\xFCnf.mp3",
                       }));
}

// The folder beside the library is still there from SetUp, so the original folder wins when both
// exist. It is created empty: the folder alone decides, not whether the track's file is in it.
TEST_F(MovedLibrary, MusicFolderThatIsThereMovesNothing)
{
    const fs::path pc = world.mapDrive('C');
    fs::create_directories(pc / "Users" / "anna" / "Music" / "iTunes" / "iTunes Media");
    EXPECT_EQ(paths()[0], "C:\\Users\\anna\\Music\\iTunes\\iTunes Media\\Music\\K\xFCnstler\\Album\\01 Eins.mp3");
}

// The artist's folder has five characters, so path holds five "_" where exactPath holds their 15
// bytes of UTF-8. Both spellings must get the same new front part, or they would name different
// places.
TEST_F(MovedLibrary, BothSpellingsOfAPathOutsideWindows1252Move)
{
    const std::vector<PlaylistEntry> japan = entries("Japan");
    ASSERT_EQ(japan.size(), 2u);
    EXPECT_TRUE(japan[0].outsideCp1252);
    EXPECT_EQ(japan[0].path, "D:\\Kopie\\iTunes\\iTunes Media\\Music\\_____\\01 Plastic Love.mp3");
    EXPECT_EQ(japan[0].exactPath, "D:\\Kopie\\iTunes\\iTunes Media\\Music\\\xE7\xAB\xB9\xE5\x86\x85\xE3\x81\xBE\xE3\x82"
                                  "\x8A\xE3\x82\x84\\01 Plastic Love.mp3");
    // Not below the Music Folder: stays where it is.
    EXPECT_EQ(japan[1].path, "C:\\Musik\\_.mp3");
    EXPECT_EQ(japan[1].exactPath, "C:\\Musik\\\xE2\x99\xAA.mp3");
}

// The files stay on the disk under another folder name. Only a folder with the Music Folder's own
// last name counts as the one beside the library.
TEST_F(MovedLibrary, WithoutTheFolderBesideTheLibraryNothingMoves)
{
    fs::rename(copy / "iTunes Media", copy / "Anderswo");
    EXPECT_EQ(paths()[0], "C:\\Users\\anna\\Music\\iTunes\\iTunes Media\\Music\\K\xFCnstler\\Album\\01 Eins.mp3");
}

TEST_F(MovedLibrary, WithoutAMusicFolderLineNothingMoves)
{
    // SetUp has already written a file with the Music Folder line, so the text without it must be
    // written over that one before the library is read.
    library.musicFolder.reset();
    TempWorld::writeFile(copy / "iTunes Music Library.xml", library.text());
    EXPECT_EQ(paths()[0], "C:\\Users\\anna\\Music\\iTunes\\iTunes Media\\Music\\K\xFCnstler\\Album\\01 Eins.mp3");
}

TEST_F(MovedLibrary, SyncCopiesWhatWasFoundAndReportsTheRest)
{
    const fs::path player = world.mapDrive('E');
    const SyncReport report = SyncPlaylist("D:\\Kopie\\iTunes\\iTunes Music Library.xml", "E:", "Mix", "");
    EXPECT_EQ(TempWorld::readFile(player / "01 Eins.mp3"), "eins");
    EXPECT_EQ(TempWorld::readFile(player / pathOfUtf8("05 F\xC3\xBCnf.mp3")), "fuenf");
    // Track 2 has no file at its new place, and tracks 3 and 4 keep their paths on C:, which is
    // not mapped: 5 entries less 2 copied leave 3.
    EXPECT_EQ(report.notCopiedCount, 3);
}

struct FolderCase
{
    // Becomes part of the test's name, so it must be unique among the cases and hold only letters
    // and digits.
    const char *name;
    std::string line;
    std::string libraryPath;
    // The expected folder in Windows-1252 with backslashes and no separator at the end. It is
    // empty when the line gives no usable folder, and besideLibrary is then empty too.
    std::string folder;
    std::string besideLibrary;
};

class MusicFolderLine : public testing::TestWithParam<FolderCase>
{
};

// Both folders are worked out from the two texts alone: the cases expect them although neither C:
// nor D: exists in this world.
TEST_P(MusicFolderLine, GivesFolderAndPlaceBesideTheLibrary)
{
    TempWorld world;
    const FolderCase &c = GetParam();
    const MusicFolder folder(c.line, c.libraryPath);
    EXPECT_EQ(folder.folder(), c.folder);
    EXPECT_EQ(folder.besideLibrary(), c.besideLibrary);
    EXPECT_FALSE(folder.movesTracks()); // no drive is mapped here
}

// The place beside the library is the library's folder plus the last name of the Music Folder:
// D:\Kopie and "iTunes Media" give D:\Kopie\iTunes Media. A drive root has no last name, so
// nothing results. A broken escape gives empty texts, not an error. The literals are split after
// \x96 because the "A" of "Alt" would otherwise be read as another hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, MusicFolderLine,
    testing::Values(
        FolderCase{
            "Windows",
            "\t<key>Music Folder</key><string>file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/</string>",
            "D:\\Kopie\\iTunes Music Library.xml", "C:\\Users\\anna\\Music\\iTunes\\iTunes Media",
            "D:\\Kopie\\iTunes Media"},
        FolderCase{"OlderName", "\t<key>Music Folder</key><string>file://localhost/C:/iTunes/iTunes%20Music/</string>",
                   "D:/Kopie/iTunes Music Library.xml", "C:\\iTunes\\iTunes Music", "D:\\Kopie\\iTunes Music"},
        FolderCase{"AllOfWindows1252",
                   "\t<key>Music Folder</key><string>file://localhost/C:/M%C3%BCsik%E2%80%93Alt/</string>",
                   "D:\\iTunes Music Library.xml",
                   "C:\\M\xFCsik\x96"
                   "Alt",
                   "D:\\M\xFCsik\x96"
                   "Alt"},
        FolderCase{"OutsideWindows1252",
                   "\t<key>Music Folder</key><string>file://localhost/C:/Users/%E7%AB%B9%E5%86%85/iTunes%20%E2%99%AA/"
                   "</string>",
                   "D:\\iTunes Music Library.xml", "C:\\Users\\__\\iTunes _", "D:\\iTunes _"},
        FolderCase{"LibraryWithoutFolder", "<key>Music Folder</key><string>file://localhost/C:/iTunes/Media/</string>",
                   "iTunes Music Library.xml", "C:\\iTunes\\Media", "Media"},
        FolderCase{"DriveRootMovesNothing", "<key>Music Folder</key><string>file://localhost/C:/</string>",
                   "D:\\iTunes Music Library.xml", "", ""},
        FolderCase{"BrokenEscapeMovesNothing", "<key>Music Folder</key><string>file://localhost/C:/%zz/</string>",
                   "D:\\iTunes Music Library.xml", "", ""},
        FolderCase{"NoUrl", "<key>Music Folder</key><string></string>", "D:\\iTunes Music Library.xml", "", ""},
        FolderCase{"OtherLine", "<key>Music Folder</key><integer>1</integer>", "D:\\iTunes Music Library.xml", "", ""}),
    [](const testing::TestParamInfo<FolderCase> &row) { return std::string(row.param.name); });

// The relocation is decided once, from the two folders; the tracks are not looked at.
TEST(MusicFolderDecision, MovesOnlyWhenTheMusicFolderIsMissingAndTheFolderBesideIsThere)
{
    struct Case
    {
        const char *name;
        bool musicFolderThere;
        bool besideThere;
        bool moves;
    };
    const std::string line = "\t<key>Music Folder</key><string>file://localhost/C:/iTunes/iTunes%20Media/</string>";
    for (const Case &c : {Case{"Neither", false, false, false}, Case{"BesideOnly", false, true, true},
                          Case{"MusicFolderOnly", true, false, false}, Case{"Both", true, true, false}}) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so that folders made for one row cannot decide the next. Both
        // drives are mapped in all four rows; only the folders on them differ.
        TempWorld world;
        const fs::path pc = world.mapDrive('C');
        const fs::path copy = world.mapDrive('D');
        if (c.musicFolderThere)
            fs::create_directories(pc / "iTunes" / "iTunes Media");
        if (c.besideThere)
            fs::create_directories(copy / "iTunes Media");
        // Built after the folders are made, since their presence is what it has to judge.
        const MusicFolder folder(line, "D:\\iTunes Music Library.xml");
        EXPECT_EQ(folder.movesTracks(), c.moves);
        // No file or folder "Fehlt" is ever made, so the expected move can rest on the path's text
        // only.
        PlaylistEntry entry{1, "C:\\iTunes\\iTunes Media\\Fehlt\\a.mp3", false};
        folder.relocate(entry);
        EXPECT_EQ(entry.path, c.moves ? "D:\\iTunes Media\\Fehlt\\a.mp3" : "C:\\iTunes\\iTunes Media\\Fehlt\\a.mp3");
    }
}

// A Music Folder below a user folder that Windows-1252 cannot spell: only the
// tracks whose exact spelling lies below it move, not one whose "_" is a real one.
TEST(MusicFolderDecision, AMusicFolderOutsideWindows1252MovesByTheExactSpelling)
{
    TempWorld world;
    const fs::path copy = world.mapDrive('D') / "Kopie";
    fs::create_directories(copy / "iTunes Media");
    LibraryText library;
    // The escapes %E7%AB%B9 are one character, which becomes "_" in Windows-1252. In that spelling
    // both tracks seem to lie below C:\Users\_\iTunes Media, and only the exact spelling tells
    // them apart.
    library.musicFolder = "C:/Users/%E7%AB%B9/iTunes%20Media/";
    library.tracks = {{"1", "C:/Users/%E7%AB%B9/iTunes%20Media/a.mp3"}, {"2", "C:/Users/_/iTunes%20Media/b.mp3"}};
    library.playlists = {{"Mix", std::vector<std::string>{"1", "2"}}};
    TempWorld::writeFile(copy / "iTunes Music Library.xml", library.text());
    const std::vector<PlaylistEntry> entries = ResolvePlaylist("D:\\Kopie\\iTunes Music Library.xml", "Mix");
    ASSERT_EQ(entries.size(), 2u);
    // The flag tells about the location in the library, so it stays set although the moved path
    // has lost the character and both spellings are now equal.
    EXPECT_TRUE(entries[0].outsideCp1252);
    EXPECT_EQ(entries[0].path, "D:\\Kopie\\iTunes Media\\a.mp3");
    EXPECT_EQ(entries[0].exactPath, "D:\\Kopie\\iTunes Media\\a.mp3");
    EXPECT_FALSE(entries[1].outsideCp1252);
    EXPECT_EQ(entries[1].path, "C:\\Users\\_\\iTunes Media\\b.mp3");
    EXPECT_EQ(entries[1].exactPath, "");
}

TEST(OutsideWindows1252, EntriesTellWhichLocationHeldSuchACharacter)
{
    TempWorld world;
    LibraryText library;
    library.tracks = {{"1", "C:/Musik/%E2%99%AA%20Lied.mp3"},
                      {"2", "C:/Musik/A%20%E2%80%93%20B.mp3"},
                      {"3", "C:/Musik/%D0%96.mp3"},
                      {"4", std::nullopt}};
    // Track 1 comes again after a plain track and one without a location, which shows that the
    // flag and the exact path are worked out anew for each entry.
    library.playlists = {{"Mix", std::vector<std::string>{"1", "2", "3", "4", "1"}}};
    TempWorld::writeFile(world.mapDrive('C') / "library.xml", library.text());
    const std::vector<PlaylistEntry> entries = ResolvePlaylist("C:\\library.xml", "Mix");
    ASSERT_EQ(entries.size(), 5u);
    // One "_" for each character Windows-1252 lacks in the one spelling, the
    // file system's UTF-8 in the other.
    EXPECT_TRUE(entries[0].outsideCp1252);
    EXPECT_EQ(entries[0].path, "C:\\Musik\\_ Lied.mp3");
    EXPECT_EQ(entries[0].exactPath, "C:\\Musik\\\xE2\x99\xAA Lied.mp3");
    EXPECT_FALSE(entries[1].outsideCp1252);
    // The dash U+2013 has a place in Windows-1252, byte 96 hexadecimal. Nothing is lost in path,
    // so exactPath stays empty.
    EXPECT_EQ(entries[1].path, "C:\\Musik\\A \x96 B.mp3");
    EXPECT_EQ(entries[1].exactPath, "");
    EXPECT_TRUE(entries[2].outsideCp1252);
    EXPECT_EQ(entries[2].path, "C:\\Musik\\_.mp3");
    EXPECT_EQ(entries[2].exactPath, "C:\\Musik\\\xD0\x96.mp3");
    // A track without a location still takes its place in the list, with nothing carried over from
    // track 3 before it.
    EXPECT_FALSE(entries[3].outsideCp1252);
    EXPECT_EQ(entries[3].path, "");
    EXPECT_EQ(entries[3].exactPath, "");
    EXPECT_TRUE(entries[4].outsideCp1252);
    EXPECT_EQ(entries[4].exactPath, entries[0].exactPath);
}

} // namespace
