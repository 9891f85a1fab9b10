// The window driven as a user does: start-up with a player on a drive
// letter, the three commands with "Abbrechen", a wrong and a right answer,
// the chooser, and a second start.
#include "windowtest.h"

#include <commdlg.h>

namespace fs = std::filesystem;

namespace {

class WindowCommandsTest : public WindowTest
{
protected:
    std::string playerSettings(const fs::path &player) const { return TempWorld::readFile(player / "melodrop.ini"); }
};

TEST_F(WindowCommandsTest, StartUpShowsThePlayerOnItsDriveLetterAndItsPlaylist)
{
    const fs::path player = mapPlayer('G', "Rock &#38; Roll");
    app.start();
    EXPECT_EQ(label(IdLabel2), L"MP3Player an G:");
    EXPECT_EQ(label(IdLabel3), wide(LibraryPath));
    EXPECT_EQ(label(IdLabel4), L"Rock & Roll");
    EXPECT_EQ(label(IdLabel5), L"");
    EXPECT_EQ(AppUnderTest::text(app.control(IdButton1)), L"Sync");
    screenshot("main-window");
    EXPECT_EQ(app.close(), 0u);
    EXPECT_NE(playerSettings(player).find("Playliste=Rock &#38; Roll"), std::string::npos) << playerSettings(player);
}

// A player plugged in while the window is open is found: Windows tells the
// window (WM_DEVICECHANGE); under Wine, which tells nothing and keeps a
// drive's letter when its folder goes, the window's look at the drives
// every two seconds finds it.
TEST_F(WindowCommandsTest, APlayerPluggedInLaterIsFound)
{
    app.start();
    EXPECT_EQ(label(IdLabel2), L"Kein MP3-Player gefunden");
    mapPlayer('E', "Rock &#38; Roll");
    EXPECT_TRUE(AppUnderTest::waitFor([this] { return label(IdLabel2) == L"MP3Player an E:"; }))
        << testing::PrintToString(label(IdLabel2));
    EXPECT_EQ(label(IdLabel4), L"Rock & Roll");
}

struct CommandCase
{
    const char *name;
    int button;
    // nullptr: "Abbrechen".
    const char *answer;
    int label;
    const char *labelAfter;
    // The error box the answer ends in; nullptr: none.
    const char *box;
};

// One window for the whole table: each row starts where the one before left it.
const CommandCase CommandCases[] = {
    {"drive, Abbrechen", IdButton2, nullptr, IdLabel2, "MP3Player an E:", nullptr},
    {"drive, a digit", IdButton2, "7", IdLabel2, "MP3Player an E:", "„7“ ist kein Laufwerksbuchstabe."},
    {"drive, no such drive", IdButton2, "F", IdLabel2, "MP3Player an E:", "Das Laufwerk F: gibt es nicht."},
    {"drive, another player", IdButton2, "g", IdLabel2, "MP3Player an G:", nullptr},
    {"sub-directory, Abbrechen", IdButton5, nullptr, IdLabel5, "", nullptr},
    {"sub-directory, slashes", IdButton5, "/Musik/Pop/", IdLabel5, "Musik\\Pop\\", nullptr},
    {"sub-directory, Abbrechen keeps it", IdButton5, nullptr, IdLabel5, "Musik\\Pop\\", nullptr},
};

TEST_F(WindowCommandsTest, TheInputBoxCommandsTakeAnAnswerAndRefuseAWrongOne)
{
    mapPlayer('E', "Mix");
    const fs::path other = world.mapDrive('G');
    app.start();
    for (const CommandCase &row : CommandCases) {
        SCOPED_TRACE(row.name);
        press(row.button);
        if (&row == &CommandCases[1]) {
            app.waitForDialog();
            screenshot("input-box");
        }
        const std::wstring asked = answerInputBox(row.answer ? std::optional(wide(row.answer)) : std::nullopt);
        // The drive prompt lists the drives there are, the system's own
        // (and Wine's Z:, the Unix root) left out.
        EXPECT_EQ(asked, row.button == IdButton2
                             ? L"Melodrop|Wie ist der Laufwerksbuchstabe vom Player (A-Z)\n\nE:\nG:"
                             : L"MelodropPC|Bitte Unterverzeichnis angeben. (Nichts für gar nichts)");
        if (row.box) {
            if (&row == &CommandCases[1]) {
                app.waitForDialog();
                screenshot("error-box");
            }
            EXPECT_EQ(closeBox(), wide(row.box));
        }
        EXPECT_TRUE(noBoxOpen());
        EXPECT_EQ(label(row.label), wide(row.labelAfter));
    }
    // The sub-directory went to the player the drive command chose.
    EXPECT_NE(TempWorld::readFile(other / "melodrop.ini").find("PATHTO=Musik\\Pop\\"), std::string::npos);
}

// The system's open-file dialog: Abbrechen keeps the library, a file chosen
// there becomes it.
TEST_F(WindowCommandsTest, TheLibraryIsChosenInTheOpenFileDialog)
{
    TempWorld::writeFile(source / "Andere" / "iTunes Music Library.xml",
                         TempWorld::readFile(testData("gui-library.xml")));
    app.start();
    press(IdButton3);
    HWND dialog = app.waitForDialog();
    ASSERT_NE(dialog, nullptr);
    AppUnderTest::click(GetDlgItem(dialog, IDCANCEL));
    EXPECT_TRUE(noBoxOpen());
    EXPECT_EQ(label(IdLabel3), wide(LibraryPath));

    press(IdButton3);
    dialog = app.waitForDialog();
    ASSERT_NE(dialog, nullptr);
    screenshot("open-file");
    // The name field: a combo box's edit in the system's dialog, an edit in Wine's.
    HWND name = AppUnderTest::childOfClass(dialog, L"Edit");
    ASSERT_NE(name, nullptr);
    AppUnderTest::setText(name, L"C:\\Andere\\iTunes Music Library.xml");
    AppUnderTest::click(GetDlgItem(dialog, IDOK));
    EXPECT_TRUE(noBoxOpen());
    EXPECT_TRUE(AppUnderTest::waitFor([this] { return label(IdLabel3) == L"C:\\Andere\\iTunes Music Library.xml"; }))
        << testing::PrintToString(label(IdLabel3));
    EXPECT_NE(TempWorld::readFile(pcSettingsFile()).find("Path=C:\\Andere\\iTunes Music Library.xml"),
              std::string::npos);
}

TEST_F(WindowCommandsTest, TheChooserListsThePlaylistsAndAuswaehlenTakesOne)
{
    const fs::path player = mapPlayer('E', "Rock &#38; Roll");
    app.start();
    press(IdButton4);
    HWND chooser = nullptr;
    ASSERT_TRUE(AppUnderTest::waitFor([&] { return (chooser = app.chooser()) && IsWindowVisible(chooser); }));
    HWND list = GetDlgItem(chooser, IdListBox1);
    const std::vector<std::wstring> items = AppUnderTest::listItems(list);
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0], L"Mediathek");
    EXPECT_EQ(items[1], L"Rock & Roll");
    EXPECT_EQ(items[2], L"Café");
    // The current playlist is selected.
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);

    // "Abbrechen" keeps the playlist.
    AppUnderTest::choose(list, 0);
    AppUnderTest::click(GetDlgItem(chooser, IdChooserButton2));
    EXPECT_TRUE(AppUnderTest::waitFor([&] { return !IsWindowVisible(chooser); }));
    EXPECT_EQ(label(IdLabel4), L"Rock & Roll");

    press(IdButton4);
    ASSERT_TRUE(AppUnderTest::waitFor([&] { return IsWindowVisible(chooser); }));
    AppUnderTest::choose(list, 2);
    AppUnderTest::click(GetDlgItem(chooser, IdChooserButton1));
    EXPECT_TRUE(AppUnderTest::waitFor([&] { return !IsWindowVisible(chooser); }));
    EXPECT_TRUE(AppUnderTest::waitFor([this] { return label(IdLabel4) == L"Café"; }))
        << testing::PrintToString(label(IdLabel4));
    // Stored on the player as the library spells it (UTF-8 bytes).
    EXPECT_NE(playerSettings(player).find("Playliste=Caf\xC3\xA9"), std::string::npos) << playerSettings(player);
}

// The keys of the boxes and the chooser, through the window's message loop:
// Enter answers an input box with its text, Escape cancels it; a double
// click or Enter on a name in the chooser chooses it.
TEST_F(WindowCommandsTest, EnterEscapeAndADoubleClickAnswer)
{
    mapPlayer('E', "Rock &#38; Roll");
    app.start();
    auto key = [](HWND window, WPARAM code) {
        PostMessageW(window, WM_KEYDOWN, code, 1);
        PostMessageW(window, WM_KEYUP, code, 0xC0000001);
    };
    press(IdButton5);
    HWND box = app.waitForDialog();
    ASSERT_NE(box, nullptr);
    HWND edit = AppUnderTest::childOfClass(box, L"Edit");
    AppUnderTest::setText(edit, L"Neu");
    key(edit, VK_RETURN);
    EXPECT_TRUE(AppUnderTest::waitFor([this] { return label(IdLabel5) == L"Neu\\"; }))
        << testing::PrintToString(label(IdLabel5));
    press(IdButton5);
    box = app.waitForDialog();
    ASSERT_NE(box, nullptr);
    edit = AppUnderTest::childOfClass(box, L"Edit");
    AppUnderTest::setText(edit, L"Anders");
    key(edit, VK_ESCAPE);
    ASSERT_TRUE(AppUnderTest::waitFor([&] { return !IsWindow(box); }));
    EXPECT_EQ(label(IdLabel5), L"Neu\\");

    press(IdButton4);
    HWND chooser = nullptr;
    ASSERT_TRUE(AppUnderTest::waitFor([&] { return (chooser = app.chooser()) && IsWindowVisible(chooser); }));
    HWND list = GetDlgItem(chooser, IdListBox1);
    AppUnderTest::choose(list, 0);
    PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IdListBox1, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    EXPECT_TRUE(AppUnderTest::waitFor([this] { return label(IdLabel4) == L"Mediathek"; }));
    EXPECT_FALSE(IsWindowVisible(chooser));

    press(IdButton4);
    ASSERT_TRUE(AppUnderTest::waitFor([&] { return IsWindowVisible(chooser) != FALSE; }));
    AppUnderTest::choose(list, 2);
    key(list, VK_RETURN);
    EXPECT_TRUE(AppUnderTest::waitFor([this] { return label(IdLabel4) == L"Café"; }))
        << testing::PrintToString(label(IdLabel4));
}

// A second start ends by itself and brings the first window to the front.
TEST_F(WindowCommandsTest, ASecondStartBringsTheFirstWindowToTheFront)
{
    app.start();
    // Another window of this process in front first.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(other);
    ASSERT_EQ(GetForegroundWindow(), other);

    EXPECT_EQ(AppUnderTest::startAgainAndWait(), 0u);
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(AppUnderTest::waitFor([this] { return GetForegroundWindow() == app.mainWindow(); }));
    int windows = 0;
    for (HWND at = FindWindowW(L"TForm1", nullptr); at; at = FindWindowExW(nullptr, at, L"TForm1", nullptr))
        ++windows;
    EXPECT_EQ(windows, 1);
    DestroyWindow(other);
}

} // namespace
