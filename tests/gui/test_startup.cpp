// Start-up (FormCreate with the player scan) and close (FormClose).
#include "formtest.h"

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using StartupTest = FormTest;

// One layout of drives and the PlayerDrive that start-up must find in it. The layout is built by a
// function because the temporary world does not exist until the test runs, long after the table
// has been made.
struct ScanRow
{
    // Also becomes part of the test's name, so it must be unique in the table and consist of
    // letters, digits and underscores.
    const char *name;
    std::function<void(FormTest &, TempWorld &)> prepare;
    const char *expected;
};

// The helper is static and public because the rows call it from lambdas outside the class, with
// the world handed to them.
class ScanTest : public FormTest, public ::testing::WithParamInterface<ScanRow>
{
public:
    // Maps a drive whose root holds the player index.
    static fs::path player(TempWorld &world, char letter)
    {
        fs::path root = world.mapDrive(letter);
        TempWorld::writeFile(root / ".index.dat", "a.mp3\r\n");
        return root;
    }
};

TEST_P(ScanTest, PlayerDriveIsTheLastDriveFromDToZWithTheIndex)
{
    // The drives must stand before start(), since the scan runs during start-up.
    GetParam().prepare(*this, world);
    start();
    const std::string expected = GetParam().expected;
    EXPECT_EQ(PlayerDrive, expected);
    // PlayerDrive keeps "NOTFOUND"; the label says it in words.
    EXPECT_EQ(label("Label2"), expected == "NOTFOUND" ? "Kein MP3-Player gefunden" : "MP3Player an " + expected);
}

INSTANTIATE_TEST_SUITE_P(Drives, ScanTest,
                         ::testing::Values(ScanRow{"NoDriveAtAll", [](FormTest &, TempWorld &) {}, "NOTFOUND"},
                                           ScanRow{"DrivesWithoutIndex",
                                                   [](FormTest &, TempWorld &w) {
                                                       w.mapDrive('D');
                                                       w.mapDrive('E', false);
                                                   },
                                                   "NOTFOUND"},
                                           ScanRow{"IndexOnEAndG",
                                                   [](FormTest &, TempWorld &w) {
                                                       // Two drives hold an index and the later letter
                                                       // wins. H comes later still but has no index, so it
                                                       // does not replace G.
                                                       ScanTest::player(w, 'E');
                                                       ScanTest::player(w, 'G');
                                                       w.mapDrive('H');
                                                   },
                                                   "G:"},
                                           ScanRow{"FirstAndLastLetter",
                                                   [](FormTest &, TempWorld &w) {
                                                       // Both ends of the scanned range hold an index. Z
                                                       // must win, which shows that the scan reaches the
                                                       // last letter.
                                                       ScanTest::player(w, 'D');
                                                       ScanTest::player(w, 'Z');
                                                   },
                                                   "Z:"},
                                           ScanRow{"IndexThatIsAFolder",
                                                   [](FormTest &, TempWorld &w) {
                                                       ScanTest::player(w, 'E');
                                                       // A folder under the index's name does not count as
                                                       // the index, so F is passed over and E stays.
                                                       fs::create_directories(w.mapDrive('F') / ".index.dat");
                                                   },
                                                   "E:"},
                                           ScanRow{"IndexDatedBefore1980",
                                                   [](FormTest &, TempWorld &w) {
                                                       const fs::path root = ScanTest::player(w, 'E');
                                                       // The index file is there, but its date lies before
                                                       // 1980, where DOS file dates begin, and the drive is
                                                       // treated as having none.
                                                       TempWorld::setModified(root / ".index.dat", 1975, 6, 1);
                                                   },
                                                   "NOTFOUND"},
                                           ScanRow{"DrivesAToCAreNeverAsked",
                                                   [](FormTest &, TempWorld &w) {
                                                       // All three drives hold a valid index and are still
                                                       // not found, so the scan has to start at D.
                                                       ScanTest::player(w, 'A');
                                                       ScanTest::player(w, 'B');
                                                       ScanTest::player(w, 'C');
                                                   },
                                                   "NOTFOUND"},
                                           ScanRow{"IndexInAFolderOfTheDriveIsNotInItsRoot",
                                                   [](FormTest &, TempWorld &w) {
                                                       TempWorld::writeFile(w.mapDrive('E') / "sub" / ".index.dat", "");
                                                   },
                                                   "NOTFOUND"}),
                         [](const ::testing::TestParamInfo<ScanRow> &row) { return std::string(row.param.name); });

// No drive is mapped, so the playlist and sub-directory labels stay empty while the library path
// from the PC settings is still taken over. A missing player is not an error and raises no box.
TEST_F(StartupTest, PcSettingsFillTheLibraryPathAndNormalSizeIsTheFullWindow)
{
    writePcSettings("[iTunes]\r\nPath=C:\\Musik\\iTunes Music Library.xml\r\n");
    start();
    EXPECT_EQ(label("Label3"), "C:\\Musik\\iTunes Music Library.xml");
    // Label and variable are checked separately because start-up fills them at different points,
    // as the refused write below shows.
    EXPECT_EQ(LibraryPath, "C:\\Musik\\iTunes Music Library.xml");
    EXPECT_EQ(NormalHeight, 262);
    EXPECT_EQ(NormalWidth, 550);
    EXPECT_EQ(label("Label4"), "");
    EXPECT_EQ(label("Label5"), "");
    EXPECT_TRUE(Prompts::boxes().empty());
    EXPECT_EQ(toAnsi(QApplication::applicationName()), "MelodropPC");
}

// A player without a settings file gets the default name, and start-up writes it to the player
// straight away instead of waiting for the close.
TEST_F(StartupTest, FirstStartWithANewPlayerStoresTheDefaultPlaylist)
{
    const fs::path root = mapPlayer('E');
    start();
    EXPECT_EQ(PlayerDrive, "E:");
    EXPECT_EQ(label("Label4"), "mp3player");
    EXPECT_EQ(label("Label5"), "");
    EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "Playliste"), "mp3player");
    // The value above was read through the drive letter. This looks at the mapped folder itself,
    // so the file must really be on the player.
    EXPECT_TRUE(fs::exists(root / "melodrop.ini"));
}

TEST_F(StartupTest, StoredPlaylistAndSubDirectoryAreShown)
{
    const fs::path root = mapPlayer('E');
    TempWorld::writeFile(root / "melodrop.ini",
                         "[Melodrop]\r\nPlayliste=Rock &#38; Roll \xC3\xA9\r\nPATHTO=Musik\\Pop\\\r\n");
    // The whole file is kept for comparison, so even a rewrite with the same values in another
    // form would be noticed.
    const std::string before = TempWorld::readFile(root / "melodrop.ini");
    start();
    // Shown as a person reads it; the name itself keeps the file's bytes.
    EXPECT_EQ(form->findChild<QLabel *>("Label4")->text(), QString::fromUtf8("Rock & Roll \xC3\xA9"));
    // The name keeps "&#38;" and the two bytes of é, while the label shows "&" and one é. Code
    // that needs the stored name has to ask playlistName() and not read the label.
    EXPECT_EQ(form->playlistName(), "Rock &#38; Roll \xC3\xA9");
    EXPECT_EQ(label("Label5"), "Musik\\Pop\\");
    EXPECT_EQ(TempWorld::readFile(root / "melodrop.ini"), before) << "nothing is written when a name is stored";
}

// An empty value is handled like a missing one, and the default is written back. The sub-directory
// stored beside it is still picked up.
TEST_F(StartupTest, AnEmptyStoredPlaylistIsReplacedByTheDefault)
{
    const fs::path root = mapPlayer('E');
    TempWorld::writeFile(root / "melodrop.ini", "[Melodrop]\r\nPlayliste=\r\nPATHTO=Musik\\\r\n");
    start();
    EXPECT_EQ(label("Label4"), "mp3player");
    EXPECT_EQ(label("Label5"), "Musik\\");
    EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "Playliste"), "mp3player");
}

TEST_F(StartupTest, OnlyExactlyMiniStartsCompactMode)
{
    // A stored window mode and whether it starts the shrinking. The comparison respects case and
    // takes the whole value, so "Mini" and "minis" both leave the full window.
    struct Row
    {
        const char *stored; // nullptr: no key
        bool shrinks;
    } rows[] = {{"mini", true},   {"Mini", false}, {"MINI", false}, {"norma", false},
                {"minis", false}, {"", false},     {nullptr, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored ? row.stored : "(no key)");
        // The row without a key still writes a file, which replaces the settings of the previous
        // row. The test for nullptr is needed because building a string from a null pointer is
        // undefined behaviour.
        writePcSettings(row.stored ? std::string("[Melodrop]\r\nFensterModus=") + row.stored + "\r\n"
                                   : std::string("[iTunes]\r\nPath=x\r\n"));
        start();
        // Start-up just switches the timer on. No step has run yet, so even the "mini" row still
        // has the full size and a visible Label1 below.
        EXPECT_EQ(timer("Timer2")->isEnabled(), row.shrinks);
        EXPECT_FALSE(timer("Timer3")->isEnabled());
        // Taken before any shrink step: the full window.
        EXPECT_EQ(NormalHeight, 262);
        EXPECT_EQ(NormalWidth, 550);
        EXPECT_EQ(form->size(), QSize(550, 262));
        EXPECT_TRUE(control("Label1")->isVisibleTo(form.get()));
        EXPECT_EQ(upDown()->position(), 40);
        // The rows share one fixture, so both windows are destroyed here and the next start()
        // begins from fresh ones.
        chooser.reset();
        form.reset();
    }
}

// A player whose settings file cannot be written. Tests may run as root,
// where permissions stop no write; a folder standing under the file's name
// refuses the replacing write for every user.
TEST_F(StartupTest, ARefusedWriteOnThePlayerEndsStartUpAtTheDefaultPlaylist)
{
    writePcSettings("[iTunes]\r\nPath=C:\\Lib.xml\r\n");
    const fs::path root = mapPlayer('E');
    fs::create_directories(root / "melodrop.ini");
    start();
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, errorBox("In E:\\melodrop.ini kann nicht geschrieben werden"));
    EXPECT_EQ(Prompts::boxes()[0].icon, Prompts::Icon::Error);
    // The checks show how far start-up came: the drive and Label3 are set, the write of the
    // default playlist fails, and Label2, Label4 and LibraryPath, which come after it, stay empty.
    // Moving a step across that write changes what the user sees here.
    EXPECT_EQ(PlayerDrive, "E:");
    EXPECT_EQ(label("Label2"), "");
    EXPECT_EQ(label("Label4"), "");
    EXPECT_EQ(label("Label3"), "C:\\Lib.xml");
    EXPECT_EQ(LibraryPath, "") << "step 10 is not reached";
    // The window goes on working.
    EXPECT_TRUE(timer("Timer1")->isEnabled());
    // The handler is called directly, so the test does not wait for the timer and sees exactly one
    // step of the title.
    form->Timer1Timer();
    EXPECT_EQ(toAnsi(form->windowTitle()), "MelodropPC    <");
}

// The same with real write protection; permissions do not hold back root.
TEST_F(StartupTest, AReadOnlyPlayerEndsStartUpTheSameWay)
{
    // Root passes over permission bits, so the write would succeed and the expected error would
    // not come.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const fs::path root = mapPlayer('E');
    // Mode 0555 takes away the right to create files in the folder, so melodrop.ini cannot come
    // into being, while the index can still be read and the drive is found.
    ASSERT_EQ(chmod(root.c_str(), 0555), 0);
    start();
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, errorBox("In E:\\melodrop.ini kann nicht geschrieben werden"));
    EXPECT_EQ(label("Label2"), "");
    EXPECT_EQ(label("Label4"), "");
    // Removing entries from a folder needs write permission on it, so the mode is restored before
    // the fixture is torn down.
    chmod(root.c_str(), 0755);
}

// F holds no index, so the scan chooses E and the user then switches by hand. From there on the
// writes must go to F.
TEST_F(StartupTest, CloseWritesThePlaylistIntoTheDriveSetLast)
{
    const fs::path e = mapPlayer('E');
    const fs::path f = world.mapDrive('F');
    start();
    // Taken after start(), which has already stored the default on E, so any later difference
    // would come from the switch or the close.
    const std::string eBefore = TempWorld::readFile(e / "melodrop.ini");

    Prompts::presetInput(QStringLiteral("F"));
    form->Button2Click();
    EXPECT_EQ(PlayerDrive, "F:");
    // The switch itself already stores the current playlist on the new drive, before the window is
    // closed.
    EXPECT_EQ(profileValue("F:\\melodrop.ini", "Melodrop", "Playliste"), "mp3player");

    form->setPlaylistName("Caf\xC3\xA9");
    form->show();
    // A real close and not a direct call of FormClose, so the link from the close event to the
    // handler is tested as well.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(profileValue("F:\\melodrop.ini", "Melodrop", "Playliste"), "Caf\xC3\xA9");
    EXPECT_EQ(TempWorld::readFile(e / "melodrop.ini"), eBefore);
    EXPECT_TRUE(Prompts::boxes().empty());
}

TEST_F(StartupTest, ClosingWithAnEmptyPlaylistStoresItEmptyAndTheNextStartTheDefault)
{
    mapPlayer('E');
    start();
    form->setPlaylistName("");
    // Closing stores the empty name as it is. The default is put in at the next start, not here.
    form->FormClose();
    EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "Playliste"), "");
    chooser.reset();
    form.reset();

    // A second start in the same world reads what the first one left behind on the player.
    start();
    EXPECT_EQ(label("Label4"), "mp3player");
}

TEST_F(StartupTest, WithoutAPlayerCloseWritesNothing)
{
    start();
    EXPECT_EQ(PlayerDrive, "NOTFOUND");
    form->FormClose();
    // "NOTFOUND" is an ordinary string, and used as a drive it would give a relative path. The
    // check makes sure that nothing of that name appears in the working directory.
    EXPECT_FALSE(fs::exists(world.root() / "cwd" / "NOTFOUND"));
    EXPECT_TRUE(Prompts::boxes().empty());
}

TEST_F(StartupTest, ARefusedWriteAtCloseIsShownAndTheWindowClosesAnyway)
{
    const fs::path root = mapPlayer('E');
    start();
    const std::string before = TempWorld::readFile(root / "melodrop.ini");
    form->show();
    // The player is removed while the program runs.
    fs::remove(world.windowsDir() / "drives" / "e:");

    // The error must not veto the close, otherwise a user who has pulled out the player could not
    // leave the program.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, errorBox("In E:\\melodrop.ini kann nicht geschrieben werden"));
    EXPECT_EQ(Prompts::boxes()[0].icon, Prompts::Icon::Error);
    EXPECT_EQ(TempWorld::readFile(root / "melodrop.ini"), before);
}

} // namespace
