// The playlist chooser: "Playliste" lists the library's playlists in Form2,
// "Auswählen" (or a double click or Enter) takes one over into Form1.
#include "formtest.h"

#include <QTest>

#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Exercises the round trip between the two forms: Form1's Button4Click fills Form2's list from the
// library and shows it, and a choice there goes back into Form1 as its playlist name. Each item
// carries two spellings, the decoded text on show and the raw bytes under PlaylistRole; choosing
// and preselecting both work on the raw one. The fixture puts library and settings in place first,
// and a test calls start() only when its drives and files are ready, because the forms pick these
// up at creation. The failure tests pin down how far a listing gets before it stops, seen in what
// is left in the list.
class ChooserTest : public FormTest
{
protected:
    // The fixture library on drive C, named in the PC settings file.
    void SetUp() override
    {
        // The base goes first: it empties LibraryPath and the prompts, so the path a test sees
        // comes from the settings written below.
        FormTest::SetUp();
        const fs::path c = world.mapDrive('C');
        TempWorld::writeFile(c / "iTunes" / "iTunes Music Library.xml",
                             TempWorld::readFile(testData("gui-library.xml")));
        writePcSettings("[iTunes]\r\nPath=C:\\iTunes\\iTunes Music Library.xml\r\n");
    }

    // Valid only after start(), which creates the chooser.
    QListWidget *list() const { return chooser->findChild<QListWidget *>(QStringLiteral("ListBox1")); }
    // Form1 has a Button1 too, the Sync button, and control() searches Form1 only, so this one is
    // looked up in the chooser.
    QPushButton *choose() const { return chooser->findChild<QPushButton *>(QStringLiteral("Button1")); }

    // The names as the list shows them, in UTF-8.
    std::vector<std::string> items() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < list()->count(); ++i)
            names.push_back(list()->item(i)->text().toStdString());
        return names;
    }

    // The names as the library file holds them, which the items keep.
    std::vector<std::string> rawItems() const
    {
        std::vector<std::string> names;
        // The role holds the undecoded bytes, so row 1 yields "Rock &#38; Roll" here and "Rock &
        // Roll" in items().
        for (int i = 0; i < list()->count(); ++i)
            names.push_back(list()->item(i)->data(TForm2::PlaylistRole).toByteArray().toStdString());
        return names;
    }

    int selectedRow() const
    {
        // Asks for the selection, not currentRow(): a list can have a current row with nothing
        // selected.
        const QList<QListWidgetItem *> selected = list()->selectedItems();
        return selected.isEmpty() ? -1 : list()->row(selected.first());
    }
};

// File order, duplicates kept, an empty name for the line without
// "</string>", and nothing for the name line that is the file's last line.
// Shown decoded ("&#38;" as "&", "é" from its two UTF-8 bytes); kept raw.
const std::vector<std::string> fixturePlaylists{
    "Mediathek", "Rock & Roll", "Caf\xC3\xA9", "", "Mix", "Mix",
};
// Differs from the shown names only at index 1; the tests use the same index for both lists.
const std::vector<std::string> fixtureRawPlaylists{
    "Mediathek", "Rock &#38; Roll", "Caf\xC3\xA9", "", "Mix", "Mix",
};

TEST_F(ChooserTest, PlaylistListsTheNamesInFileOrderAndShowsTheChooser)
{
    start();
    form->Button4Click();
    EXPECT_EQ(items(), fixturePlaylists);
    EXPECT_EQ(rawItems(), fixtureRawPlaylists);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(list()->selectedItems().isEmpty()) << "no playlist chosen, none selected";
    EXPECT_TRUE(Prompts::boxes().empty());

    // A second listing clears first: every name once.
    list()->setCurrentRow(2);
    // Row 2 was selected but never chosen, so Form1's playlist name is unchanged and the new
    // listing has nothing to select.
    form->Button4Click();
    EXPECT_EQ(items(), fixturePlaylists);
    EXPECT_TRUE(list()->selectedItems().isEmpty()) << "the selection of the last listing is gone";
}

TEST_F(ChooserTest, TheChooserOpensWithTheCurrentPlaylistSelected)
{
    struct Row
    {
        const char *name;
        std::string current; // raw
        int selected;        // -1: none
    } rows[] = {
        {"plain", "Mediathek", 0},
        {"with a reference", "Rock &#38; Roll", 1},
        {"UTF-8", "Caf\xC3\xA9", 2},
        {"of two equal names the first", "Mix", 4},
        {"the decoded spelling is another name", "Rock & Roll", -1},
        {"not in the library", "mp3player", -1},
    };
    // One pair of forms serves all rows, so each listing must also replace the selection of the
    // one before: the fifth row expects -1 right after row 4 was selected.
    start();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The name is compared raw. "Rock & Roll" equals the text shown in row 1 but not its raw
        // bytes, so it selects nothing.
        form->setPlaylistName(row.current);
        form->Button4Click();
        EXPECT_EQ(selectedRow(), row.selected);
        if (row.selected >= 0) {
            EXPECT_EQ(list()->currentRow(), row.selected);
        }
    }
}

TEST_F(ChooserTest, ChoosingTakesTheSelectedNameIntoLabel4AndHidesTheChooser)
{
    // Mapped before start() so that the start-up scan finds E:; FormClose then has a player to
    // write the name to.
    mapPlayer('E');
    start();
    ASSERT_EQ(label("Label4"), "mp3player");
    form->Button4Click();
    list()->setCurrentRow(2);
    choose()->click();
    EXPECT_EQ(form->playlistName(), "Caf\xC3\xA9");
    // The two UTF-8 bytes C3 A9 are one character on the label, which label() returns as the
    // single Windows-1252 byte E9.
    EXPECT_EQ(label("Label4"), "Caf\xE9") << "shown decoded";
    EXPECT_FALSE(chooser->isVisible());

    // The name reaches the player's settings file, byte for byte, at close.
    form->FormClose();
    EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "Playliste"), "Caf\xC3\xA9");
}

TEST_F(ChooserTest, ADoubleClickOrEnterOnANameChoosesIt)
{
    mapPlayer('E');
    start();
    struct Row
    {
        const char *name;
        int row;
        std::function<void(QListWidget *)> act;
    } rows[] = {
        {"double click", 1,
         [](QListWidget *box) {
             // visualItemRect() gives viewport coordinates, so the clicks go to the viewport and
             // not to the list widget itself.
             const QPoint item = box->visualItemRect(box->item(1)).center();
             // The first click of a double click selects, the second chooses.
             QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, item);
             QTest::mouseDClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, item);
         }},
        {"Return", 2,
         [](QListWidget *box) {
             box->setCurrentRow(2);
             QTest::keyClick(box, Qt::Key_Return);
         }},
        {"Enter on the keypad", 4,
         [](QListWidget *box) {
             box->setCurrentRow(4);
             // Qt reports the keypad's Enter as a key of its own, apart from Key_Return, so both
             // need a row.
             QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each action hides the chooser, so it is listed anew; the name chosen in the previous row
        // is then preselected, and the action has to move away from it.
        form->Button4Click();
        ASSERT_TRUE(chooser->isVisible());
        row.act(list());
        EXPECT_EQ(form->playlistName(), fixtureRawPlaylists[static_cast<std::size_t>(row.row)]);
        EXPECT_FALSE(chooser->isVisible());
    }
    EXPECT_TRUE(Prompts::boxes().empty());
}

TEST_F(ChooserTest, ANameWithAClosingBlankSurvivesTheSettingsFile)
{
    const fs::path c = world.root() / "drive-c";
    // Replaces the fixture library that SetUp wrote, keeping the path the PC settings name.
    TempWorld::writeFile(c / "iTunes" / "iTunes Music Library.xml",
                         "<dict>\n\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n"
                         "\t\t\t<key>Name</key><string>Alternative &#38; Rock 90's - 2010's </string>\n"
                         "\t\t</dict>\n\t</array>\n</dict>\n");
    mapPlayer('E');
    start();
    form->Button4Click();
    list()->setCurrentRow(0);
    choose()->click();
    EXPECT_EQ(label("Label4"), "Alternative & Rock 90's - 2010's ");
    // Closing stores the name in the player's settings file; the forms are then destroyed and
    // created again, so the name below can only come from that file.
    form->FormClose();
    chooser.reset();
    form.reset();

    start();
    EXPECT_EQ(form->playlistName(), "Alternative &#38; Rock 90's - 2010's ");
    form->Button4Click();
    // Had the closing blank been lost on the way, the stored name would no longer equal the raw
    // item and this would be -1.
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(ChooserTest, ChoosingWithoutASelectionOnlyHidesTheChooser)
{
    start();
    // A name that no playlist in the library has, so the listing preselects nothing.
    form->setPlaylistName("Vorher");
    form->Button4Click();
    ASSERT_TRUE(chooser->isVisible());
    ASSERT_EQ(selectedRow(), -1);
    choose()->click();
    EXPECT_EQ(form->playlistName(), "Vorher");
    EXPECT_EQ(label("Label4"), "Vorher");
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(list()->count(), static_cast<int>(fixturePlaylists.size())) << "hidden, not destroyed";
}

// A library path that names no file is said so before anything is read.
TEST_F(ChooserTest, AMissingLibraryAsksForTheLibraryAndShowsNoChooser)
{
    struct Row
    {
        const char *name;
        const char *stored; // the "Path" entry
        // In Windows-1252, where \x84 and \x93 are the German quotation marks. The literal is
        // split after \x84 when a C follows, because C is a hex digit and would be read as part of
        // the escape; Q is none, so that row needs no split.
        const char *message;
    } rows[] = {
        {"missing file", "C:\\iTunes\\weg.xml",
         "Die iTunes-Mediathek \x84"
         "C:\\iTunes\\weg.xml\x93 gibt es nicht. Bitte mit \x84iTunes-Pfad\x93 w\xE4hlen."},
        {"a folder", "C:\\iTunes",
         "Die iTunes-Mediathek \x84"
         "C:\\iTunes\x93 gibt es nicht. Bitte mit \x84iTunes-Pfad\x93 w\xE4hlen."},
        {"no drive behind the letter", "Q:\\iTunes Music Library.xml",
         "Die iTunes-Mediathek \x84Q:\\iTunes Music Library.xml\x93 gibt es nicht. Bitte mit \x84iTunes-Pfad\x93 "
         "w\xE4hlen."},
        {"none set", "", "Keine iTunes-Mediathek gew\xE4hlt. Bitte mit \x84iTunes-Pfad\x93 w\xE4hlen."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Written before start() in every row, since each row needs new forms that read its path.
        writePcSettings(std::string("[iTunes]\r\nPath=") + row.stored + "\r\n");
        start();
        // The handler itself catches nothing; the button's guard shows the message.
        EXPECT_THROW(form->Button4Click(), ECommandRefused);

        // Starts the count afresh, so the one box expected below belongs to the click.
        Prompts::reset();
        control<QPushButton>("Button4")->click();
        ASSERT_EQ(Prompts::boxes().size(), 1u);
        EXPECT_EQ(toAnsi(Prompts::boxes()[0].text), row.message);
        EXPECT_EQ(Prompts::boxes()[0].icon, Prompts::Icon::Error);
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_EQ(list()->count(), 0);
        chooser.reset();
        form.reset();
        Prompts::reset();
    }
}

TEST_F(ChooserTest, AMissingLibraryLeavesAShownChooserAsItWas)
{
    start();
    form->Button4Click();
    ASSERT_TRUE(chooser->isVisible());
    // Set directly, as the forms already exist. The missing file is noticed before the list is
    // cleared, so the old names stay.
    LibraryPath = "C:\\iTunes\\weg.xml";
    control<QPushButton>("Button4")->click();
    EXPECT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(items(), fixturePlaylists) << "nothing ran";
}

TEST_F(ChooserTest, AReadErrorLeavesAShownChooserShownWithAnEmptyList)
{
    start();
    form->Button4Click();
    ASSERT_TRUE(chooser->isVisible());
    // A file that cannot be opened, though it is there.
    const fs::path library = world.root() / "drive-c" / "iTunes" / "iTunes Music Library.xml";
    // Permission bits do not stop root from opening a file, so the error could not be provoked.
    if (geteuid() == 0)
        GTEST_SKIP() << "root opens any file";
    fs::permissions(library, fs::perms::none);
    control<QPushButton>("Button4")->click();
    // Restored before the first assertion, which would leave the test on failure with the file
    // still locked.
    fs::permissions(library, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, errorBox("Dateizugriff verweigert"));
    EXPECT_TRUE(chooser->isVisible());
    // Unlike a missing file, this one passes the existence check; the list is already cleared when
    // the read fails.
    EXPECT_EQ(list()->count(), 0);
}

TEST_F(ChooserTest, PlaylistReadsANewlyChosenLibraryAtOnce)
{
    const fs::path c = world.root() / "drive-c";
    TempWorld::writeFile(c / "Neu" / "iTunes Music Library.xml",
                         "<dict>\n\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n"
                         "\t\t\t<key>Name</key><string>Neue Liste</string>\n\t\t</dict>\n\t</array>\n</dict>\n");
    start();
    form->Button4Click();
    EXPECT_EQ(items(), fixturePlaylists);
    // Must be queued before Button3Click asks for it; TearDown fails the test if a preset answer
    // is left over.
    Prompts::presetOpenFile(QStringLiteral("C:\\Neu\\iTunes Music Library.xml"));
    form->Button3Click();
    EXPECT_EQ(LibraryPath, "C:\\Neu\\iTunes Music Library.xml");
    // No restart in between: the listing takes the library from LibraryPath as it stands now.
    form->Button4Click();
    EXPECT_EQ(items(), std::vector<std::string>{"Neue Liste"});

    // A cancelled choice keeps the library.
    Prompts::presetOpenFileCancel();
    form->Button3Click();
    EXPECT_EQ(LibraryPath, "C:\\Neu\\iTunes Music Library.xml");
    form->Button4Click();
    EXPECT_EQ(items(), std::vector<std::string>{"Neue Liste"});
}

} // namespace
