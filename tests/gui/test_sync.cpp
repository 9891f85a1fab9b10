// The Sync button: Label3 into LibraryPath, the sync run with the labels, and
// the box that ends it.
#include "formtest.h"

#include "platform/paths.h"

#include <functional>

namespace fs = std::filesystem;

namespace {

class SyncButtonTest : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        source = world.mapDrive('C');
        TempWorld::writeFile(source / "iTunes" / "iTunes Music Library.xml",
                             TempWorld::readFile(testData("gui-library.xml")));
        writePcSettings("[iTunes]\r\nPath=C:\\iTunes\\iTunes Music Library.xml\r\n");
        player = mapPlayer('E');
    }

    void choosePlaylist(const std::string &name)
    {
        TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=" + name + "\r\nPATHTO=\r\n");
    }

    fs::path source;
    fs::path player;
};

TEST_F(SyncButtonTest, ACompleteRunCopiesTheTitleAndSaysAbgeschlossen)
{
    TempWorld::writeFile(source / "Musik" / "Song Eins.mp3", "ID3 eins");
    choosePlaylist("Rock &#38; Roll");
    start();
    ASSERT_EQ(label("Label4"), "Rock &#38; Roll");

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
    choosePlaylist("Caf\xC3\xA9"); // its one title, Zwei.mp3, is not on the PC
    start();
    sync();
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    const Prompts::Box &box = Prompts::boxes()[0];
    EXPECT_EQ(box.icon, Prompts::Icon::Warning);
    EXPECT_EQ(box.caption, QStringLiteral("MelodropPC"));
    EXPECT_EQ(toAnsi(box.text).rfind(texts::format(texts::CompletedWithFailure, 1, 1), 0), 0u) << toAnsi(box.text);
    EXPECT_NE(toAnsi(box.text).find("Zwei.mp3"), std::string::npos);
    EXPECT_FALSE(fs::exists(player / "Zwei.mp3"));
}

TEST_F(SyncButtonTest, SyncTakesLabel3AtTheMomentItIsPressed)
{
    choosePlaylist("Mix");
    start();
    setLabelText(control<QLabel>("Label3"), QStringLiteral("C:\\iTunes\\fehlt.xml"));
    sync();
    EXPECT_EQ(LibraryPath, "C:\\iTunes\\fehlt.xml");
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, errorBox("Datei nicht gefunden"));
    EXPECT_EQ(Prompts::boxes()[0].icon, Prompts::Icon::Error);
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
    const fs::path elsewhere = world.root() / "elsewhere.txt";
    TempWorld::writeFile(elsewhere, "elsewhere");
    for (const Case &c : {
             Case{"player unplugged after start-up", [&] { fs::rename(entry, entry.string() + "-weg"); },
                  [&] { fs::rename(entry.string() + "-weg", entry); }, texts::IoInvalidFileName},
             Case{"new index a link off the player", [&] { fs::create_symlink(elsewhere, player / ".index.tmp"); },
                  [&] { fs::remove(player / ".index.tmp"); }, texts::IoAccessDenied},
         }) {
        SCOPED_TRACE(c.what);
        std::size_t shown = Prompts::boxes().size();
        c.breakPlayer();
        sync();
        ASSERT_EQ(Prompts::boxes().size(), shown + 1) << lastBoxText();
        EXPECT_EQ(Prompts::boxes().back().text, errorBox(c.message));
        EXPECT_EQ(Prompts::boxes().back().icon, Prompts::Icon::Error);
        EXPECT_FALSE(fs::exists(player / "Song Eins.mp3"));
        EXPECT_EQ(TempWorld::readFile(elsewhere), "elsewhere");

        c.mendPlayer();
        shown = Prompts::boxes().size();
        sync();
        ASSERT_EQ(Prompts::boxes().size(), shown + 1) << lastBoxText();
        EXPECT_EQ(toAnsi(Prompts::boxes().back().text), "Abgeschlossen!\n1 kopiert, 0 gel\xF6scht, 0 schon vorhanden.");
        fs::remove(player / "Song Eins.mp3");
    }
}

} // namespace
