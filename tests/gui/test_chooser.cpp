// The playlist chooser: "Playliste" lists the library's playlists in Form2,
// "Auswählen" takes one over into Label4.
#include "formtest.h"

namespace fs = std::filesystem;

namespace {

class ChooserTest : public FormTest
{
protected:
    // The fixture library on drive C, named in the PC settings file.
    void SetUp() override
    {
        FormTest::SetUp();
        const fs::path c = world.mapDrive('C');
        TempWorld::writeFile(c / "iTunes" / "iTunes Music Library.xml",
                             TempWorld::readFile(testData("gui-library.xml")));
        writePcSettings("[iTunes]\r\nPath=C:\\iTunes\\iTunes Music Library.xml\r\n");
    }

    QListWidget *list() const { return chooser->findChild<QListWidget *>(QStringLiteral("ListBox1")); }
    QPushButton *choose() const { return chooser->findChild<QPushButton *>(QStringLiteral("Button1")); }

    std::vector<std::string> items() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < list()->count(); ++i)
            names.push_back(toAnsi(list()->item(i)->text()));
        return names;
    }
};

// File order, duplicates kept, names as raw bytes: "&#38;" undecoded, "é" as
// its two UTF-8 bytes, an empty name for the line without "</string>", and
// nothing for the name line that is the file's last line.
const std::vector<std::string> fixturePlaylists{
    "Mediathek", "Rock &#38; Roll", "Caf\xC3\xA9", "", "Mix", "Mix",
};

TEST_F(ChooserTest, PlaylistListsTheNamesInFileOrderAndShowsTheChooser)
{
    start();
    form->Button4Click();
    EXPECT_EQ(items(), fixturePlaylists);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(list()->selectedItems().isEmpty());
    EXPECT_TRUE(Prompts::boxes().empty());

    // A second listing clears first: every name once.
    list()->setCurrentRow(2);
    form->Button4Click();
    EXPECT_EQ(items(), fixturePlaylists);
    EXPECT_TRUE(list()->selectedItems().isEmpty()) << "no selection after a listing";
}

TEST_F(ChooserTest, ChoosingTakesTheSelectedNameIntoLabel4AndHidesTheChooser)
{
    mapPlayer('E');
    start();
    ASSERT_EQ(label("Label4"), "mp3player");
    form->Button4Click();
    list()->setCurrentRow(2);
    choose()->click();
    EXPECT_EQ(label("Label4"), "Caf\xC3\xA9");
    EXPECT_FALSE(chooser->isVisible());

    // The name reaches the player's settings file, byte for byte, at close.
    form->FormClose();
    EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "Playliste"), "Caf\xC3\xA9");
}

TEST_F(ChooserTest, ChoosingWithoutASelectionOnlyHidesTheChooser)
{
    start();
    setLabelText(form->playlistLabel(), QStringLiteral("Vorher"));
    form->Button4Click();
    ASSERT_TRUE(chooser->isVisible());
    choose()->click();
    EXPECT_EQ(label("Label4"), "Vorher");
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(list()->count(), static_cast<int>(fixturePlaylists.size())) << "hidden, not destroyed";
}

TEST_F(ChooserTest, AMissingLibraryShowsTheErrorAndNoChooser)
{
    writePcSettings("[iTunes]\r\nPath=C:\\iTunes\\weg.xml\r\n");
    start();
    // The handler itself catches nothing; the button's guard shows the error.
    EXPECT_THROW(form->Button4Click(), EInOutError);

    // Through the button, as the user presses it.
    Prompts::reset();
    control<QPushButton>("Button4")->click();
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, errorBox("Datei nicht gefunden"));
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(list()->count(), 0);
}

TEST_F(ChooserTest, AnErrorLeavesAShownChooserShownWithAnEmptyList)
{
    start();
    form->Button4Click();
    ASSERT_TRUE(chooser->isVisible());
    LibraryPath = "C:\\iTunes\\weg.xml";
    control<QPushButton>("Button4")->click();
    EXPECT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(list()->count(), 0);
}

TEST_F(ChooserTest, PlaylistReadsTheOldLibraryUntilTheNextSync)
{
    const fs::path c = world.root() / "drive-c";
    TempWorld::writeFile(c / "Neu" / "iTunes Music Library.xml",
                         "<dict>\n\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n"
                         "\t\t\t<key>Name</key><string>Neue Liste</string>\n\t\t</dict>\n\t</array>\n</dict>\n");
    start();
    Prompts::presetOpenFile(QStringLiteral("C:\\Neu\\iTunes Music Library.xml"));
    form->Button3Click();
    form->Button4Click();
    EXPECT_EQ(items(), fixturePlaylists) << "LibraryPath still names the old file";

    // Sync copies Label3 into LibraryPath first; its own outcome does not matter here.
    sync();
    EXPECT_EQ(LibraryPath, "C:\\Neu\\iTunes Music Library.xml");
    form->Button4Click();
    EXPECT_EQ(items(), std::vector<std::string>{"Neue Liste"});
}

} // namespace
