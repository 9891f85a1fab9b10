// The three configuration commands: "MP3Player setzen", "iTunes-Pfad" and
// "Pfad im Player wählen".
#include "formtest.h"

namespace fs = std::filesystem;

namespace {

using CommandsTest = FormTest;

TEST_F(CommandsTest, DriveCommandTakesTheAnswerAsItIs)
{
    struct Row
    {
        const char *name;
        const char *answer; // nullptr: cancelled
        const char *drive;
        bool written;       // else the write at drive + "\melodrop.ini" is refused
    } rows[] = {
        {"letter", "F", "F:", true},
        {"lower case stays", "f", "f:", true},
        {"own colon gets a second", "F:", "F::", false},
        {"empty", "", ":", false},
        {"cancelled", nullptr, ":", false},
    };
    const fs::path f = world.mapDrive('F');
    start();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Prompts::reset();
        if (row.answer)
            Prompts::presetInput(QString::fromLatin1(row.answer));
        else
            Prompts::presetInputCancel();
        control<QPushButton>("Button2")->click();
        EXPECT_EQ(PlayerDrive, row.drive);
        EXPECT_EQ(label("Label2"), std::string("MP3Player an ") + row.drive);
        ASSERT_EQ(Prompts::prompts().size(), 1u);
        EXPECT_EQ(Prompts::prompts()[0].caption, QStringLiteral("Melodrop"));
        // The question, then the drives there are (Z: is the file system's root, no player).
        EXPECT_EQ(Prompts::prompts()[0].text,
                  QStringLiteral("Wie ist der Laufwerksbuchstabe vom Player (A-Z)\n\nF: drive-f (%1)")
                      .arg(QString::fromStdString(f.string())));
        if (row.written) {
            EXPECT_TRUE(Prompts::boxes().empty()) << lastBoxText();
        } else {
            ASSERT_EQ(Prompts::boxes().size(), 1u);
            EXPECT_EQ(Prompts::boxes()[0].text,
                      errorBox(texts::format(texts::SettingsWriteError, std::string(row.drive) + "\\melodrop.ini")));
        }
    }
}

TEST_F(CommandsTest, DriveCommandWritesThePlaylistIntoTheNewDrivesFile)
{
    const fs::path f = world.mapDrive('F');
    start();
    setLabelText(form->playlistLabel(), QStringLiteral("Sommer"));
    Prompts::presetInput(QStringLiteral("F"));
    form->Button2Click();
    EXPECT_EQ(profileValue("F:\\melodrop.ini", "Melodrop", "Playliste"), "Sommer");
    EXPECT_EQ(profileValue("F:\\melodrop.ini", "Melodrop", "PATHTO"), "<absent>") << "the sub-directory is not written";
    EXPECT_TRUE(Prompts::boxes().empty());
}

TEST_F(CommandsTest, DriveCommandWritesAnEmptyPlaylistWhenNoneIsKnown)
{
    world.mapDrive('F');
    start();
    ASSERT_EQ(label("Label4"), "");
    Prompts::presetInput(QStringLiteral("F"));
    form->Button2Click();
    EXPECT_EQ(profileValue("F:\\melodrop.ini", "Melodrop", "Playliste"), "") << "present with an empty value";
}

TEST_F(CommandsTest, DriveWithNothingBehindItKeepsTheNewDriveAndShowsTheRefusal)
{
    start();
    Prompts::presetInput(QStringLiteral("Q"));
    control<QPushButton>("Button2")->click();
    EXPECT_EQ(PlayerDrive, "Q:");
    EXPECT_EQ(label("Label2"), "MP3Player an Q:");
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, errorBox("In Q:\\melodrop.ini kann nicht geschrieben werden"));

    Prompts::reset();
    Prompts::presetInputCancel();
    control<QPushButton>("Button2")->click();
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, errorBox("In :\\melodrop.ini kann nicht geschrieben werden"));
}

TEST_F(CommandsTest, LibraryCommandKeepsTheDialogsFileNameAndLeavesLibraryPathAlone)
{
    writePcSettings("[iTunes]\r\nPath=C:\\Alt\\iTunes Music Library.xml\r\n");
    start();
    ASSERT_EQ(LibraryPath, "C:\\Alt\\iTunes Music Library.xml");

    Prompts::presetOpenFileCancel();
    form->Button3Click();
    EXPECT_EQ(label("Label3"), "iTunes Music Library.xml") << "a first cancel gives the name without folder";
    EXPECT_EQ(profileValue("melodrop.ini", "iTunes", "Path"), "iTunes Music Library.xml");
    ASSERT_EQ(Prompts::prompts().size(), 1u);
    EXPECT_EQ(toAnsi(Prompts::prompts()[0].text), "C:\\Alt") << "opens in the folder of the shown library";
    EXPECT_EQ(Prompts::prompts()[0].caption, QStringLiteral("iTunes Music Library.xml"));

    Prompts::presetOpenFile(fromAnsi("E:\\M\xFCsik\\iTunes Music Library.xml"));
    form->Button3Click();
    EXPECT_EQ(label("Label3"), "E:\\M\xFCsik\\iTunes Music Library.xml");
    EXPECT_EQ(profileValue("melodrop.ini", "iTunes", "Path"), "E:\\M\xFCsik\\iTunes Music Library.xml");

    Prompts::presetOpenFileCancel();
    form->Button3Click();
    EXPECT_EQ(label("Label3"), "E:\\M\xFCsik\\iTunes Music Library.xml") << "a later cancel repeats the last choice";
    EXPECT_EQ(LibraryPath, "C:\\Alt\\iTunes Music Library.xml");
}

TEST_F(CommandsTest, SubDirectoryAnswersAreNormalised)
{
    struct Row
    {
        const char *name;
        const char *answer; // nullptr: cancelled
        const char *stored;
    } rows[] = {
        {"plain", "Musik", "Musik\\"},
        {"slash", "Musik/Pop", "Musik\\Pop\\"},
        {"slashes around", "/Musik/Pop/", "Musik\\Pop\\"},
        {"empty", "", ""},
        {"cancelled", nullptr, ""},
        {"two leading backslashes keep one", "\\\\Musik", "\\Musik\\"},
        {"trailing backslash not doubled", "Musik\\", "Musik\\"},
        {"lone backslash is no sub-directory", "\\", ""},
        {"lone slash is no sub-directory", "/", ""},
        {"accented", "M\xFCsik", "M\xFCsik\\"},
    };
    mapPlayer('E');
    start();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Prompts::reset();
        if (row.answer)
            Prompts::presetInput(fromAnsi(row.answer));
        else
            Prompts::presetInputCancel();
        form->Button5Click();
        EXPECT_EQ(label("Label5"), row.stored);
        EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "PATHTO"), row.stored);
        ASSERT_EQ(Prompts::prompts().size(), 1u);
        EXPECT_EQ(Prompts::prompts()[0].caption, QStringLiteral("MelodropPC"));
        EXPECT_EQ(toAnsi(Prompts::prompts()[0].text), "Bitte Unterverzeichnis angeben. (Nichts f\xFCr gar nichts)");
        EXPECT_TRUE(Prompts::boxes().empty());
    }
}

TEST_F(CommandsTest, ARefusedWriteLeavesTheLabelChangedAndTheFileAsItWas)
{
    const fs::path root = mapPlayer('E');
    TempWorld::writeFile(root / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\nPATHTO=Alt\\\r\n");
    start();
    ASSERT_EQ(label("Label5"), "Alt\\");
    const std::string before = TempWorld::readFile(root / "melodrop.ini");
    // The player is pulled out.
    fs::remove(world.windowsDir() / "drives" / "e:");

    Prompts::presetInput(QStringLiteral("Neu"));
    control<QPushButton>("Button5")->click();
    EXPECT_EQ(label("Label5"), "Neu\\");
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, errorBox("In E:\\melodrop.ini kann nicht geschrieben werden"));
    EXPECT_EQ(TempWorld::readFile(root / "melodrop.ini"), before);
}

TEST_F(CommandsTest, SubDirectoryWithoutPlayerGoesToTheRelativeNotFoundFile)
{
    start();
    ASSERT_EQ(PlayerDrive, "NOTFOUND");
    fs::create_directories(world.root() / "cwd" / "NOTFOUND");
    Prompts::presetInput(QStringLiteral("Musik"));
    form->Button5Click();
    EXPECT_EQ(profileValue("NOTFOUND\\melodrop.ini", "Melodrop", "PATHTO"), "Musik\\");
    EXPECT_TRUE(fs::exists(world.root() / "cwd" / "NOTFOUND" / "melodrop.ini"));
}

} // namespace
