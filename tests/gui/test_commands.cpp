// The three configuration commands: "MP3Player setzen", "iTunes-Pfad" and
// "Pfad im Player wählen".
#include "formtest.h"

#include <functional>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Drives the form's commands with scripted answers: a test maps drives and writes settings, calls
// start(), presets the answer of the next prompt and then triggers the command by a click or by
// its handler. It then checks the recorded prompts and message boxes, the labels, the globals
// PlayerDrive and LibraryPath, and the settings files. Where nothing may change, state() is taken
// before the command and compared after it. Drives and files go in before start(), which reads
// them; a test that needs another start drops the chooser and the form first.
class CommandsTest : public FormTest
{
protected:
    // Everything a command may change: the labels, the globals and both
    // settings files (with every other file of the world).
    std::string state() const
    {
        // Labels and globals are listed separately, so a command that updates one but not the
        // other shows up. One string lets a single comparison cover everything, and a failure
        // prints the line that differs.
        return "Label2=" + label("Label2") + "\nLabel3=" + label("Label3") + "\nLabel4=" + label("Label4")
               + "\nLabel5=" + label("Label5") + "\nplaylist=" + form->playlistName() + "\nPlayerDrive=" + PlayerDrive
               + "\nLibraryPath=" + LibraryPath + "\n" + TempWorld::snapshot(world.root());
    }

    static std::string notADriveLetter(const std::string &answer)
    {
        // \x84 and \x93 are the German quotation marks in Windows-1252, so the result is ANSI text
        // and has to be compared with toAnsi() of the box, not with its QString.
        return "\x84" + answer + "\x93 ist kein Laufwerksbuchstabe.";
    }
};

TEST_F(CommandsTest, ADriveLetterInAnyUsualFormSetsTheDrive)
{
    struct Row
    {
        const char *name;
        const char *answer;
        const char *drive;
    } rows[] = {
        {"lower case", "f", "F:"},
        {"upper case", "F", "F:"},
        {"with colon", "f:", "F:"},
        {"with colon and backslash", "F:\\", "F:"},
        {"with colon and slash", "f:/", "F:"},
        {"blanks around", "  f: ", "F:"},
        {"tab", "\tF\t", "F:"},
    };
    // Mapped as a plain drive, not as a player, so start() does not pick it and PlayerDrive is
    // still NOTFOUND before each answer. The melodrop.ini an earlier row leaves on F does not make
    // it a player either.
    const fs::path f = world.mapDrive('F');
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        start();
        ASSERT_EQ(PlayerDrive, "NOTFOUND");
        // Clears what earlier rows recorded; the check for exactly one prompt further down counts
        // from here.
        Prompts::reset();
        Prompts::presetInput(QString::fromLatin1(row.answer));
        control<QPushButton>("Button2")->click();
        EXPECT_EQ(PlayerDrive, row.drive);
        EXPECT_EQ(label("Label2"), std::string("MP3Player an ") + row.drive);
        EXPECT_TRUE(Prompts::boxes().empty()) << lastBoxText();
        ASSERT_EQ(Prompts::prompts().size(), 1u);
        EXPECT_EQ(Prompts::prompts()[0].caption, QStringLiteral("Melodrop"));
        // The question, then the drives there are (Z: is the file system's root, no player).
        EXPECT_EQ(Prompts::prompts()[0].text,
                  QStringLiteral("Wie ist der Laufwerksbuchstabe vom Player (A-Z)\n\nF: drive-f (%1)")
                      .arg(QString::fromStdString(f.string())));
        // No playlist has been chosen in this session, so the value stored on the new drive is
        // empty.
        EXPECT_EQ(profileValue("F:\\melodrop.ini", "Melodrop", "Playliste"), "");
        chooser.reset();
        form.reset();
    }
}

TEST_F(CommandsTest, AnAnswerThatIsNoDriveLetterIsSaidSoAndChangesNothing)
{
    struct Row
    {
        const char *name;
        const char *answer;
        // The answer with its outer blanks removed but otherwise as typed: " E E " is shown as "E
        // E", and three blanks as an empty pair of quotation marks.
        const char *shown; // in the message
    } rows[] = {
        {"emptied field", "", ""},
        {"only blanks", "   ", ""},
        {"two letters", "EF", "EF"},
        {"a digit", "1", "1"},
        {"two colons", "E::", "E::"},
        {"a path", "E:\\Musik", "E:\\Musik"},
        {"no letter of A to Z", "\xE4", "\xE4"},
        {"semicolon", "E;", "E;"},
        {"blanks trimmed in the message", " E E ", "E E"},
    };
    mapPlayer('E');
    // F exists here so that a lax reading of "EF" which took the F would really move the player
    // and be caught by state().
    world.mapDrive('F');
    start();
    ASSERT_EQ(PlayerDrive, "E:");
    // Taken once for all rows: since no row may change anything, each is held to the same starting
    // state, and a change left by one row cannot become the next one's baseline.
    const std::string before = state();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Prompts::reset();
        Prompts::presetInput(fromAnsi(row.answer));
        control<QPushButton>("Button2")->click();
        ASSERT_EQ(Prompts::boxes().size(), 1u);
        EXPECT_EQ(toAnsi(Prompts::boxes()[0].text), notADriveLetter(row.shown));
        EXPECT_EQ(Prompts::boxes()[0].icon, Prompts::Icon::Error);
        EXPECT_EQ(state(), before);
    }
}

// Abbrechen, Escape or the close box, and OK on the shown current value.
TEST_F(CommandsTest, ACancelOrAnUnchangedAnswerChangesNothing)
{
    const fs::path e = mapPlayer('E');
    TempWorld::writeFile(e / "melodrop.ini", "[Melodrop]\r\nPlayliste=Rock &#38; Roll\r\nPATHTO=Musik\\\r\n");
    writePcSettings("[iTunes]\r\nPath=C:\\Alt\\iTunes Music Library.xml\r\n");
    start();
    ASSERT_EQ(label("Label5"), "Musik\\");
    const std::string before = state();

    struct Row
    {
        // The respelt rows pass because the answer is normalised before it is compared: "e:"
        // becomes "E:", and "/Musik" turns into "\Musik", loses its leading backslash and gains a
        // trailing one, which gives the stored "Musik\".
        const char *name;
        const char *button;
        std::function<void()> answer;
        const char *shownDefault; // in the input box; nullptr: the open-file dialog
    } rows[] = {
        {"drive cancelled", "Button2", [] { Prompts::presetInputCancel(); }, "E"},
        {"drive unchanged", "Button2", [] { Prompts::presetInput(QStringLiteral("E")); }, "E"},
        {"same drive spelt otherwise", "Button2", [] { Prompts::presetInput(QStringLiteral("e:")); }, "E"},
        {"library cancelled", "Button3", [] { Prompts::presetOpenFileCancel(); }, nullptr},
        {"sub-directory cancelled", "Button5", [] { Prompts::presetInputCancel(); }, "Musik\\"},
        {"sub-directory unchanged", "Button5", [] { Prompts::presetInput(QStringLiteral("Musik\\")); }, "Musik\\"},
        {"same sub-directory spelt otherwise", "Button5", [] { Prompts::presetInput(QStringLiteral("/Musik")); },
         "Musik\\"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Prompts::reset();
        // Has to come before the click, which runs the prompt to its end before it returns.
        row.answer();
        control<QPushButton>(row.button)->click();
        EXPECT_TRUE(Prompts::boxes().empty()) << lastBoxText();
        ASSERT_EQ(Prompts::prompts().size(), 1u);
        if (row.shownDefault) {
            EXPECT_EQ(toAnsi(Prompts::prompts()[0].defaultText), row.shownDefault);
        }
        EXPECT_EQ(state(), before);
    }
}

TEST_F(CommandsTest, WithoutAPlayerTheDriveBoxStartsEmptyAndOkOnItChangesNothing)
{
    start();
    ASSERT_EQ(PlayerDrive, "NOTFOUND");
    const std::string before = state();
    // This is OK on an empty field, not a cancel. It matches the empty default and so counts as
    // unchanged, whereas the same empty answer with player E set brings the error box.
    Prompts::presetInput(QString());
    control<QPushButton>("Button2")->click();
    ASSERT_EQ(Prompts::prompts().size(), 1u);
    EXPECT_EQ(Prompts::prompts()[0].defaultText, QString());
    EXPECT_TRUE(Prompts::boxes().empty()) << lastBoxText();
    EXPECT_EQ(state(), before);
}

// The session and the next start agree: the new drive's file gets the
// playlist and the sub-directory.
TEST_F(CommandsTest, ANewDriveGetsThePlaylistAndTheSubDirectory)
{
    const fs::path e = mapPlayer('E');
    // The blank after the playlist name is deliberate: it is dropped when the value is read, so
    // F's file gets the name without it.
    TempWorld::writeFile(e / "melodrop.ini", "[Melodrop]\r\nPlayliste=Caf\xC3\xA9 \r\nPATHTO=Musik\\Pop\\\r\n");
    const fs::path f = world.mapDrive('F');
    start();
    Prompts::presetInput(QStringLiteral("F"));
    form->Button2Click();
    EXPECT_EQ(PlayerDrive, "F:");
    EXPECT_EQ(profileValue("F:\\melodrop.ini", "Melodrop", "Playliste"), "Caf\xC3\xA9");
    // Compares the whole file, which also pins the section, the order of the keys and the CRLF
    // line ends.
    EXPECT_EQ(TempWorld::readFile(f / "melodrop.ini"),
              "[Melodrop]\r\nPlayliste=Caf\xC3\xA9\r\nPATHTO=Musik\\Pop\\\r\n");
    EXPECT_TRUE(Prompts::boxes().empty());

    // The next start finds the player on F (its first sync left the index).
    chooser.reset();
    form.reset();
    // With E's index gone, F is the drive that holds one, so the result does not hang on which of
    // the two start() would look at first.
    fs::remove(e / ".index.dat");
    TempWorld::writeFile(f / ".index.dat", "");
    start();
    EXPECT_EQ(PlayerDrive, "F:");
    EXPECT_EQ(form->playlistName(), "Caf\xC3\xA9");
    EXPECT_EQ(label("Label5"), "Musik\\Pop\\");
}

TEST_F(CommandsTest, ANewDriveWithoutAnyPlaylistGetsEmptyKeys)
{
    world.mapDrive('F');
    start();
    ASSERT_EQ(form->playlistName(), "");
    Prompts::presetInput(QStringLiteral("F"));
    form->Button2Click();
    EXPECT_EQ(profileValue("F:\\melodrop.ini", "Melodrop", "Playliste"), "") << "present with an empty value";
    EXPECT_EQ(profileValue("F:\\melodrop.ini", "Melodrop", "PATHTO"), "");
}

// A letter with no drive behind it is refused before anything changes: the
// player shown, its settings file and the labels stay as they were.
TEST_F(CommandsTest, ADriveLetterWithNoDriveBehindItIsRefusedAndChangesNothing)
{
    struct Row
    {
        // These answers are well formed, so they pass the letter check and fail only on the
        // missing drive. The message names the normalised drive: " y: " is reported as "Y:".
        const char *name;
        const char *answer;
        const char *drive; // in the message
    } rows[] = {
        {"lower case", "q", "Q:"},
        {"with colon and backslash", "X:\\", "X:"},
        {"blanks around", " y: ", "Y:"},
    };
    mapPlayer('E');
    start();
    ASSERT_EQ(PlayerDrive, "E:");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string before = state();
        Prompts::reset();
        Prompts::presetInput(QString::fromLatin1(row.answer));
        control<QPushButton>("Button2")->click();
        ASSERT_EQ(Prompts::boxes().size(), 1u);
        EXPECT_EQ(Prompts::boxes()[0].text, errorBox(std::string("Das Laufwerk ") + row.drive + " gibt es nicht."));
        EXPECT_EQ(state(), before);
    }
}

TEST_F(CommandsTest, LibraryCommandTakesTheChosenFileAtOnce)
{
    writePcSettings("[iTunes]\r\nPath=C:\\Alt\\iTunes Music Library.xml\r\n");
    start();
    ASSERT_EQ(LibraryPath, "C:\\Alt\\iTunes Music Library.xml");

    Prompts::presetOpenFile(fromAnsi("E:\\M\xFCsik\\iTunes Music Library.xml"));
    form->Button3Click();
    ASSERT_EQ(Prompts::prompts().size(), 1u);
    // The dialog starts in the folder part of the current path: "C:\Alt\iTunes Music Library.xml"
    // gives "C:\Alt".
    EXPECT_EQ(toAnsi(Prompts::prompts()[0].text), "C:\\Alt") << "opens in the folder of the shown library";
    EXPECT_EQ(Prompts::prompts()[0].caption, QStringLiteral("iTunes Music Library.xml"));
    EXPECT_EQ(label("Label3"), "E:\\M\xFCsik\\iTunes Music Library.xml");
    EXPECT_EQ(LibraryPath, "E:\\M\xFCsik\\iTunes Music Library.xml");
    EXPECT_EQ(profileValue("melodrop.ini", "iTunes", "Path"), "E:\\M\xFCsik\\iTunes Music Library.xml");

    // The cancel follows a successful choice, so it must keep the new path and not fall back to
    // the one read at start.
    Prompts::presetOpenFileCancel();
    form->Button3Click();
    EXPECT_EQ(label("Label3"), "E:\\M\xFCsik\\iTunes Music Library.xml");
    EXPECT_EQ(LibraryPath, "E:\\M\xFCsik\\iTunes Music Library.xml");
    EXPECT_EQ(profileValue("melodrop.ini", "iTunes", "Path"), "E:\\M\xFCsik\\iTunes Music Library.xml");
}

TEST_F(CommandsTest, SubDirectoryAnswersAreNormalised)
{
    struct Row
    {
        const char *name;
        const char *answer;
        // Slashes become backslashes, one leading backslash is dropped, and a trailing one is
        // added if text remains: "/Musik/Pop/" gives "Musik\Pop\", while a lone "\" gives nothing.
        // In "Musik " the added backslash follows the blank, so the blank no longer ends the
        // value.
        const char *stored;
    } rows[] = {
        {"plain", "Musik", "Musik\\"},
        {"slash", "Musik/Pop", "Musik\\Pop\\"},
        {"empty", "", ""},
        {"slashes around", "/Musik/Pop/", "Musik\\Pop\\"},
        {"two leading backslashes keep one", "\\\\Musik", "\\Musik\\"},
        {"trailing backslash not doubled", "Musik\\", "Musik\\"},
        {"lone backslash is no sub-directory", "\\", ""},
        {"accented", "M\xFCsik", "M\xFCsik\\"},
        {"lone slash is no sub-directory", "/", ""},
        {"blank at the end survives the file", "Musik ", "Musik \\"},
        {"blank at the start survives the file", " Musik\\", " Musik\\"},
    };
    mapPlayer('E');
    start();
    // All rows share one form, and neighbouring rows store different values, so each has to write
    // its own result to pass. Keep that in mind when adding or reordering rows.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Prompts::reset();
        Prompts::presetInput(fromAnsi(row.answer));
        form->Button5Click();
        EXPECT_EQ(label("Label5"), row.stored);
        EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "PATHTO"), row.stored);
        ASSERT_EQ(Prompts::prompts().size(), 1u);
        EXPECT_EQ(Prompts::prompts()[0].caption, QStringLiteral("MelodropPC"));
        EXPECT_EQ(toAnsi(Prompts::prompts()[0].text), "Bitte Unterverzeichnis angeben. (Nichts f\xFCr gar nichts)");
        EXPECT_TRUE(Prompts::boxes().empty());
    }
}

// A read-only settings file on the player: the write is refused as on
// Windows, also for root, and the file is never replaced.
TEST_F(CommandsTest, AReadOnlySettingsFileRefusesTheWriteAndStaysAsItWas)
{
    const fs::path root = mapPlayer('E');
    TempWorld::writeFile(root / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\nPATHTO=Alt\\\r\n");
    start();
    ASSERT_EQ(label("Label5"), "Alt\\");
    // Set only after start(), so the form has already loaded "Alt\" and just the command's write
    // meets the read-only file.
    ASSERT_EQ(chmod((root / "melodrop.ini").c_str(), 0444), 0);
    const std::string before = TempWorld::readFile(root / "melodrop.ini");

    Prompts::presetInput(QStringLiteral("Neu"));
    control<QPushButton>("Button5")->click();
    // The session takes the new sub-directory although the file refused it; only the stored value
    // stays old.
    EXPECT_EQ(label("Label5"), "Neu\\");
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, errorBox("In E:\\melodrop.ini kann nicht geschrieben werden"));
    EXPECT_EQ(TempWorld::readFile(root / "melodrop.ini"), before);
    // Checks the exact mode 0444, which a freshly created replacement file would be unlikely to
    // have even with equal content.
    EXPECT_EQ(fs::status(root / "melodrop.ini").permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(CommandsTest, SubDirectoryWithoutAPlayerAsksForThePlayerFirst)
{
    struct Row
    {
        const char *name;
        std::function<void()> prepare;
    } rows[] = {
        {"none found at start", [] {}},
        {"player pulled out",
         [this] {
             mapPlayer('E');
             start();
             // Removes only the drive mapping, so the form still holds E: as its player when the
             // command runs.
             fs::remove(world.windowsDir() / "drives" / "e:");
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.prepare();
        // The second row has already started the form in prepare(), because it must pull the
        // player out afterwards.
        if (!form)
            start();
        // If the command used "NOTFOUND" as a drive, its path would lead into this folder.
        // Creating it lets such a write succeed and be seen; without the folder it would fail
        // unnoticed. It is made before state() is taken, so it is part of the baseline.
        fs::create_directories(world.root() / "cwd" / "NOTFOUND");
        const std::string before = state();
        Prompts::reset();
        control<QPushButton>("Button5")->click();
        EXPECT_TRUE(Prompts::prompts().empty()) << "asked nothing";
        ASSERT_EQ(Prompts::boxes().size(), 1u);
        EXPECT_EQ(toAnsi(Prompts::boxes()[0].text), texts::NoPlayer);
        // Spelt out so that a changed constant is noticed too. The literal is split after \xDF
        // because the following "e" is a hex digit and would be read as part of the escape.
        EXPECT_EQ(toAnsi(Prompts::boxes()[0].text), "Kein MP3-Player gefunden. Bitte den Player anschlie\xDF"
                                                    "en oder mit \x84MP3Player setzen\x93 "
                                                    "w\xE4hlen.");
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(fs::exists(world.root() / "cwd" / "NOTFOUND" / "melodrop.ini"));
        chooser.reset();
        form.reset();
    }
}

} // namespace
