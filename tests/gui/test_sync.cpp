// The Sync button: Label3 into LibraryPath, the sync run with the labels, and
// the box that ends it.
#include "formtest.h"

#include "linux/paths.h"
#include "winapi/files.h"

#include <functional>

namespace fs = std::filesystem;

namespace {

// Presses Sync on a form that stands on a temporary PC and player, then checks both the message
// box and the files on the player. SetUp puts the library on drive C and names it in the PC
// settings. A test writes the playlist with choosePlaylist before it calls start, because the form
// takes the name from melodrop.ini as it starts. No run is scripted here, so titles really are
// copied from source to player. Faults in the labels or drives are made after start, so that Sync
// itself has to notice them.
class SyncButtonTest : public FormTest
{
protected:
    // GoogleTest calls only this override, so the base SetUp has to be called by hand, and first:
    // the drives and settings below go into its world.
    void SetUp() override
    {
        FormTest::SetUp();
        source = world.mapDrive('C');
        TempWorld::writeFile(source / "iTunes" / "iTunes Music Library.xml",
                             TempWorld::readFile(testData("gui-library.xml")));
        writePcSettings("[iTunes]\r\nPath=C:\\iTunes\\iTunes Music Library.xml\r\n");
        player = mapPlayer('E');
    }

    // Replaces the whole melodrop.ini. PATHTO stays empty, so a copied title lands directly in the
    // player's root, where the tests look for it.
    void choosePlaylist(const std::string &name)
    {
        TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=" + name + "\r\nPATHTO=\r\n");
    }

    // Label3 as "iTunes-Pfad" sets it: the file chosen in the dialog.
    void showLibrary(const char *windowsPath)
    {
        // The answer has to be stored before the click, because the dialog is opened and answered
        // while click() runs.
        Prompts::presetOpenFile(QString::fromLatin1(windowsPath));
        control<QPushButton>("Button3")->click();
    }

    // The host folder behind drive C: a test writes files through this path, while the settings
    // name them by their Windows path.
    fs::path source;
    fs::path player;
};

TEST_F(SyncButtonTest, ACompleteRunCopiesTheTitleAndSaysAbgeschlossen)
{
    TempWorld::writeFile(source / "Musik" / "Song Eins.mp3", "ID3 eins");
    choosePlaylist("Rock &#38; Roll");
    start();
    // The form keeps the name as melodrop.ini has it, with &#38; unresolved; Label4 shows the
    // plain character.
    ASSERT_EQ(form->playlistName(), "Rock &#38; Roll");
    ASSERT_EQ(label("Label4"), "Rock & Roll");

    sync();
    ASSERT_EQ(Prompts::boxes().size(), 1u) << lastBoxText();
    EXPECT_EQ(toAnsi(Prompts::boxes()[0].text), "Abgeschlossen!\n1 kopiert, 0 gel\xF6scht, 0 schon vorhanden.");
    EXPECT_EQ(Prompts::boxes()[0].caption, QStringLiteral("MelodropPC"));
    EXPECT_EQ(Prompts::boxes()[0].icon, Prompts::Icon::None);
    EXPECT_EQ(TempWorld::readFile(player / "Song Eins.mp3"), "ID3 eins");
    EXPECT_NE(TempWorld::readFile(player / ".index.dat").find("Song Eins.mp3"), std::string::npos);
}

TEST_F(SyncButtonTest, AMissingSourceEndsInTheWarningBox)
{
    // The two escapes are the UTF-8 bytes of é.
    choosePlaylist("Caf\xC3\xA9"); // its one title, Zwei.mp3, is not on the PC
    start();
    sync();
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    // The text is checked in pieces. rfind with position 0 can match only at the very start, so a
    // result of 0 means that the box opens with that text.
    const Prompts::Box &box = Prompts::boxes()[0];
    EXPECT_EQ(box.icon, Prompts::Icon::Warning);
    EXPECT_EQ(box.caption, QStringLiteral("MelodropPC"));
    // No title reached the player: the box says so first, never "Abgeschlossen".
    EXPECT_EQ(toAnsi(box.text).rfind(texts::NoTitleCopiedOne, 0), 0u) << toAnsi(box.text);
    EXPECT_NE(toAnsi(box.text).find("Zwei.mp3 (Quelle fehlt)"), std::string::npos);
    EXPECT_EQ(toAnsi(box.text).find("Abgeschlossen"), std::string::npos);
    EXPECT_FALSE(fs::exists(player / "Zwei.mp3"));
}

TEST_F(SyncButtonTest, SyncTakesLabel3AtTheMomentItIsPressed)
{
    choosePlaylist("Mix");
    start();
    // The chosen file does not exist, so the press ends in the library error, and the text of that
    // box also tells which path was used.
    showLibrary("C:\\iTunes\\fehlt.xml");
    // Only Sync copies Label3 into LibraryPath.
    LibraryPath = "C:\\iTunes\\iTunes Music Library.xml";
    // With LibraryPath set back to the good library, the missing path found in it afterwards can
    // only have come from Label3.
    sync();
    EXPECT_EQ(LibraryPath, "C:\\iTunes\\fehlt.xml");
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    // The literal is split after \x84 because the C that follows is a hex digit and would be read
    // as part of the escape. The other escapes are followed by characters that are not hex digits.
    EXPECT_EQ(toAnsi(Prompts::boxes()[0].text),
              "Die iTunes-Mediathek \x84"
              "C:\\iTunes\\fehlt.xml\x93 gibt es nicht. Bitte mit \x84iTunes-Pfad\x93 w\xE4hlen.");
    EXPECT_EQ(Prompts::boxes()[0].icon, Prompts::Icon::Error);
}

// What Sync needs is looked at before anything runs: the player, the
// library file, a playlist, in this order. Nothing on the player changes.
TEST_F(SyncButtonTest, WhatIsMissingIsSaidBeforeAnythingRuns)
{
    TempWorld::writeFile(source / "Musik" / "Song Eins.mp3", "ID3 eins");
    const std::string noPlayer = texts::NoPlayer;
    const std::string noLibrary = texts::format(texts::NoLibrary, "C:\\iTunes\\fehlt.xml");
    const std::string noPlaylist = "Keine Playliste gew\xE4hlt.";
    // Rows with two faults pin the order of the checks: without player and library the player is
    // named, without library and playlist the library.
    struct Row
    {
        const char *name;
        std::function<void()> prepare; // after start-up
        std::string message;
    } rows[] = {
        // Sync looks for a player that is not there first: these rows have none to find.
        {"no player found",
         [this] {
             PlayerDrive = "NOTFOUND";
             fs::remove(world.windowsDir() / "drives" / "e:");
         },
         noPlayer},
        {"player pulled out", [this] { fs::remove(world.windowsDir() / "drives" / "e:"); }, noPlayer},
        {"drive set to a letter without a drive",
         [this] {
             PlayerDrive = "Q:";
             fs::remove(world.windowsDir() / "drives" / "e:");
         },
         noPlayer},
        {"no player and no library",
         [this] {
             PlayerDrive = "NOTFOUND";
             fs::remove(world.windowsDir() / "drives" / "e:");
             showLibrary("C:\\iTunes\\fehlt.xml");
         },
         noPlayer},
        {"library missing", [this] { showLibrary("C:\\iTunes\\fehlt.xml"); }, noLibrary},
        {"library missing and no playlist",
         [this] {
             showLibrary("C:\\iTunes\\fehlt.xml");
             form->setPlaylistName("");
         },
         noLibrary},
        {"no playlist", [this] { form->setPlaylistName(""); }, noPlaylist},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        choosePlaylist("Rock &#38; Roll");
        // "iTunes-Pfad" in a row before wrote another library into the settings.
        writePcSettings("[iTunes]\r\nPath=C:\\iTunes\\iTunes Music Library.xml\r\n");
        start();
        row.prepare();
        // Taken after prepare, so that the row's own changes do not count and a difference can
        // only come from the press.
        const std::string before = TempWorld::snapshot(world.root());
        Prompts::reset();
        control<QPushButton>("Button1")->click();
        ASSERT_EQ(Prompts::boxes().size(), 1u);
        EXPECT_EQ(toAnsi(Prompts::boxes()[0].text), row.message);
        EXPECT_EQ(Prompts::boxes()[0].icon, Prompts::Icon::Error);
        EXPECT_EQ(TempWorld::snapshot(world.root()), before);
        // Both windows go, so that the next row's start builds them anew from the settings and
        // melodrop.ini written at the top of the loop.
        chooser.reset();
        form.reset();
        // Some rows took the drive's entry away, but not the player folder behind it, so linking
        // the folder again brings the player back. The check is needed because creating a link
        // where one already stands throws.
        if (!fs::exists(world.windowsDir() / "drives" / "e:"))
            fs::create_directory_symlink(player, world.windowsDir() / "drives" / "e:");
    }
}

TEST_F(SyncButtonTest, APlayerGoneOrLinkedAwayShowsOneErrorBoxAndTheWindowGoesOn)
{
    TempWorld::writeFile(source / "Musik" / "Song Eins.mp3", "ID3 eins");
    choosePlaylist("Rock &#38; Roll");
    start();
    const fs::path entry = fs::path(driveFolder('E'));
    struct Case
    {
        const char *what;
        std::function<void()> breakPlayer;
        std::function<void()> mendPlayer;
        std::string message;
    };
    // A file outside the player that must keep its content through all the runs; at the end the
    // index link points to it.
    const fs::path elsewhere = world.root() / "elsewhere.txt";
    TempWorld::writeFile(elsewhere, "elsewhere");
    // Declared outside the cases because two lambdas share it: breakPlayer takes the lock and
    // mendPlayer releases it.
    ExclusiveFileLock otherRun;
    for (const Case &c : {
             Case{"player in use by another sync",
                  [&] { ASSERT_EQ(otherRun.take("E:\\.index.dat", true), ExclusiveFileLock::Outcome::Taken); },
                  [&] { otherRun.release(); }, texts::PlayerBusy},
             Case{"player unplugged after start-up", [&] { fs::rename(entry, entry.string() + "-weg"); },
                  [&] { fs::rename(entry.string() + "-weg", entry); }, texts::NoPlayer},
         }) {
        SCOPED_TRACE(c.what);
        // Boxes pile up over the whole test, as nothing resets them, so each press is measured
        // against the count just before it.
        std::size_t shown = Prompts::boxes().size();
        c.breakPlayer();
        sync();
        ASSERT_EQ(Prompts::boxes().size(), shown + 1) << lastBoxText();
        EXPECT_EQ(Prompts::boxes().back().text, errorBox(c.message));
        EXPECT_EQ(Prompts::boxes().back().icon, Prompts::Icon::Error);
        EXPECT_FALSE(fs::exists(player / "Song Eins.mp3"));
        EXPECT_EQ(TempWorld::readFile(elsewhere), "elsewhere");

        // The form is not restarted: the same window must sync normally once the fault is gone.
        c.mendPlayer();
        shown = Prompts::boxes().size();
        sync();
        ASSERT_EQ(Prompts::boxes().size(), shown + 1) << lastBoxText();
        EXPECT_EQ(toAnsi(Prompts::boxes().back().text), "Abgeschlossen!\n1 kopiert, 0 gel\xF6scht, 0 schon vorhanden.");
        // Without this the next case would find the title already on the player, and neither its
        // "not there" check nor its count of 1 copied would hold.
        fs::remove(player / "Song Eins.mp3");
    }

    // The player index is never written where it stands: a link in its place
    // is replaced by a real index, and what it led to stays as it was.
    if (fs::exists(player / ".index.dat"))
        fs::remove(player / ".index.dat");
    // The old index had to go first, since create_symlink throws when the name is taken.
    fs::create_symlink(elsewhere, player / ".index.dat");
    const std::size_t shown = Prompts::boxes().size();
    sync();
    ASSERT_EQ(Prompts::boxes().size(), shown + 1) << lastBoxText();
    EXPECT_EQ(toAnsi(Prompts::boxes().back().text), "Abgeschlossen!\n1 kopiert, 0 gel\xF6scht, 0 schon vorhanden.");
    EXPECT_FALSE(fs::is_symlink(player / ".index.dat"));
    // One title on one line, and nothing of the text "elsewhere" that the link led to.
    EXPECT_EQ(TempWorld::readFile(player / ".index.dat"), "Song Eins.mp3\r\n");
    EXPECT_EQ(TempWorld::readFile(elsewhere), "elsewhere");
}

} // namespace
