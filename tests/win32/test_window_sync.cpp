// Sync from the window: a run onto a drive letter and its report, a report
// with details, a run cancelled from the Sync button, and compact mode.
#include "windowtest.h"

#include <sstream>

namespace fs = std::filesystem;

namespace {

// Tests that sync put library, sources and player in place before app.start(), then drive the
// program through its controls and judge it by its boxes and the files left on the drive.
class WindowSyncTest : public WindowTest
{
protected:
    // Sync, and the text of the box that ends the run.
    std::wstring syncAndReport(const std::wstring &button = L"OK")
    {
        press(IdButton1);
        return closeBox(button);
    }
};

TEST_F(WindowSyncTest, ASyncCopiesOntoTheDriveAndReportsAbgeschlossen)
{
    // SetUp() brings the library but no music, so the one title the report counts as copied needs
    // its source here.
    TempWorld::writeFile(source / "Musik" / "Song Eins.mp3", "ID3 eins");
    // The name keeps its XML escape, because mapPlayer() writes it into the player's settings as
    // raw bytes.
    const fs::path player = mapPlayer('E', "Rock &#38; Roll");
    app.start();
    press(IdButton1);
    // The box stays open for the caption check and the screenshot; closeBox() below finds the same
    // box again, reads it and presses OK.
    HWND box = app.waitForDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(AppUnderTest::text(box), L"MelodropPC");
    screenshot("report-box");
    EXPECT_EQ(closeBox(), L"Abgeschlossen!\n1 kopiert, 0 gelöscht, 0 schon vorhanden.");
    // mapPlayer() leaves PATHTO empty, so the copy lands in the root of the drive.
    EXPECT_EQ(TempWorld::readFile(player / "Song Eins.mp3"), "ID3 eins");
    EXPECT_EQ(AppUnderTest::text(app.control(IdButton1)), L"Sync");
    EXPECT_TRUE(IsWindowEnabled(app.control(IdButton2)));
}

// A title that did not arrive: the warning names it, and its details say
// where its source was looked for, behind "Details einblenden...".
TEST_F(WindowSyncTest, AReportWithAMissingSourceHasReadableDetails)
{
    // No music file is written in this test, so the playlist's title has no source to copy.
    mapPlayer('E', "Caf\xC3\xA9");
    app.start();
    press(IdButton1);
    HWND box = app.waitForDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(AppUnderTest::controlText(box, 0xFFFF).find(L"Quelle fehlt"), std::wstring::npos);
    // GetDlgItem also finds hidden controls, so one handle serves for the check before the click
    // and for the text after it.
    HWND details = GetDlgItem(box, 0x1001);
    ASSERT_NE(details, nullptr);
    EXPECT_FALSE(IsWindowVisible(details));
    AppUnderTest::click(AppUnderTest::buttonOf(box, L"Details einblenden..."));
    ASSERT_TRUE(AppUnderTest::waitFor([&] { return IsWindowVisible(details) != FALSE; }));
    EXPECT_NE(AppUnderTest::text(details).find(L"Zwei.mp3"), std::wstring::npos)
        << testing::PrintToString(AppUnderTest::text(details));
    EXPECT_NE(AppUnderTest::buttonOf(box, L"Details ausblenden..."), nullptr);
    screenshot("report-details");
    AppUnderTest::click(AppUnderTest::buttonOf(box, L"OK"));
    EXPECT_TRUE(noBoxOpen());
}

// A library of `count` titles of `size` bytes each in one playlist "Viele".
void writeLargeLibrary(const fs::path &source, int count, std::uintmax_t size)
{
    // One loop fills both parts of the library: the track entries and the playlist's references to
    // them, tied together by the same Track ID.
    std::ostringstream tracks;
    std::ostringstream items;
    for (int i = 1; i <= count; ++i) {
        const std::string name = "Titel " + std::to_string(i);
        // Location is a URL, so the space in the file name becomes %20: title 3 is "Titel%203.mp3"
        // here and "Titel 3.mp3" on disk. C:/Viele is the folder "Viele" below `source`, which is
        // mapped as C:.
        tracks << "\t\t<key>" << i << "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" << i
               << "</integer>\n\t\t\t<key>Name</key><string>" << name
               << "</string>\n\t\t\t<key>Location</key><string>file://localhost/C:/Viele/Titel%20" << i
               << ".mp3</string>\n\t\t</dict>\n";
        items << "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" << i << "</integer>\n\t\t\t\t</dict>\n";
        const fs::path file = source / "Viele" / (name + ".mp3");
        TempWorld::writeFile(file, "ID3");
        // resize_file needs an existing file, hence the short write first. It extends the file
        // with zeros, so the test need not build the large contents in memory.
        fs::resize_file(file, size);
    }
    // This replaces the library SetUp() wrote to the same path, so it has to happen before the
    // program starts.
    TempWorld::writeFile(source / "iTunes" / "iTunes Music Library.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                         "\t<key>Tracks</key>\n\t<dict>\n"
                             + tracks.str()
                             + "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n"
                               "\t\t\t<key>Name</key><string>Viele</string>\n"
                               "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n"
                             + items.str() + "\t\t\t</array>\n\t\t</dict>\n\t</array>\n</dict>\n</plist>\n");
}

// A second press during the run asks "Sync abbrechen?"; "Ja" ends the run
// after the title in hand, and the report says how far it came.
TEST_F(WindowSyncTest, ASecondPressCancelsTheRun)
{
    constexpr int Titles = 40;
    // 8u << 20 is 8 MiB, so 40 titles make 320 MiB: enough copying for the run to be still going
    // when the question is answered.
    writeLargeLibrary(source, Titles, 8u << 20);
    const fs::path player = mapPlayer('E', "Viele");
    app.start();
    press(IdButton1);
    // The progress on the button: "done / total".
    ASSERT_TRUE(AppUnderTest::waitFor([this] { return label(IdButton1).find(L" / 40") != std::wstring::npos; }))
        << testing::PrintToString(label(IdButton1));
    // The counts seen above prove that the run has begun, so this press meets a running sync and
    // does not start one.
    press(IdButton1);
    HWND question = app.waitForDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(AppUnderTest::controlText(question, 0xFFFF), L"Sync abbrechen?");
    EXPECT_FALSE(IsWindowEnabled(app.control(IdButton2))) << "the commands are off during a run";
    screenshot("cancel-question");
    AppUnderTest::click(AppUnderTest::buttonOf(question, L"Ja"));
    // closeBox() takes whichever box is open, so the question must be gone first or it could be
    // read as the report.
    ASSERT_TRUE(AppUnderTest::waitFor([&] { return !IsWindow(question); }));
    const std::wstring report = closeBox();
    // With start position 0, rfind can match just at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(report.rfind(L"Abgebrochen: ", 0), 0u) << testing::PrintToString(report);
    int copied = 0;
    // Counting by extension leaves out the index and the settings file that mapPlayer() put into
    // the same folder.
    for (const fs::directory_entry &entry : fs::directory_iterator(player))
        copied += entry.path().extension() == ".mp3" ? 1 : 0;
    EXPECT_LT(copied, Titles);
    // The leading ": " pins the whole number: with 5 files on the drive, ": 5 von 40" does not
    // match a report of "15 von 40".
    EXPECT_NE(report.find(L": " + std::to_wstring(copied) + L" von " + std::to_wstring(Titles)), std::wstring::npos)
        << testing::PrintToString(report);
    EXPECT_EQ(label(IdButton1), L"Sync");
    EXPECT_TRUE(IsWindowEnabled(app.control(IdButton2)));
}

// Closing the window during a run asks the same; "Nein" keeps the window and
// the run, "Ja" ends the run and then the program.
TEST_F(WindowSyncTest, ClosingDuringARunAsksFirst)
{
    constexpr int Titles = 40;
    writeLargeLibrary(source, Titles, 8u << 20);
    const fs::path player = mapPlayer('E', "Viele");
    app.start();
    press(IdButton1);
    // A caption other than "Sync" is enough here, as the test needs a run under way and not its
    // counts.
    ASSERT_TRUE(AppUnderTest::waitFor([this] { return label(IdButton1) != L"Sync"; }));
    // "Nein" has to come first: the same question on the second pass shows that the window and the
    // run outlived the first answer.
    for (const wchar_t *answer : {L"Nein", L"Ja"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(answer)));
        // Posting returns at once. A sent WM_CLOSE would hold this thread while the program
        // handles it, and the test could not answer the question.
        PostMessageW(app.mainWindow(), WM_CLOSE, 0, 0);
        HWND question = app.waitForDialog();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(AppUnderTest::controlText(question, 0xFFFF), L"Sync abbrechen?");
        AppUnderTest::click(AppUnderTest::buttonOf(question, answer));
        // Without this wait the second pass could find the old question again and press a button
        // in it.
        ASSERT_TRUE(AppUnderTest::waitFor([&] { return !IsWindow(question); }));
    }
    // The files are counted after the program has ended, when it can no longer add to them.
    EXPECT_TRUE(AppUnderTest::waitFor([this] { return !app.running(); }));
    int copied = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator(player))
        copied += entry.path().extension() == ".mp3" ? 1 : 0;
    EXPECT_LT(copied, Titles);
}

// A run that would delete many titles asks first; "Nein" changes nothing.
TEST_F(WindowSyncTest, ABigDeletionAsksFirstAndNeinChangesNothing)
{
    // This is the "1 kopiert" of the question: a playlist title with a source that is not yet on
    // the player.
    TempWorld::writeFile(source / "Musik" / "Song Eins.mp3", "ID3 eins");
    const fs::path player = mapPlayer('E', "Rock &#38; Roll");
    // The 25 old titles stand both on the drive and in the index, one name per CRLF line, and none
    // belongs to the playlist. This index replaces the empty one from mapPlayer().
    std::string index;
    for (int i = 1; i <= 25; ++i) {
        const std::string name = "Alt " + std::to_string(i) + ".mp3";
        TempWorld::writeFile(player / name, "ID3 alt");
        index += name + "\r\n";
    }
    TempWorld::writeFile(player / ".index.dat", index);
    // Taken before the start, so a change made during start-up would show up in the comparison
    // too.
    const std::string before = TempWorld::snapshot(player);
    app.start();
    press(IdButton1);
    HWND question = app.waitForDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(AppUnderTest::controlText(question, 0xFFFF),
              L"25 Titel werden vom Player gelöscht und 1 kopiert. Fortfahren?");
    EXPECT_NE(AppUnderTest::buttonOf(question, L"Ja"), nullptr);
    screenshot("delete-question");
    AppUnderTest::click(AppUnderTest::buttonOf(question, L"Nein"));
    ASSERT_TRUE(AppUnderTest::waitFor([&] { return !IsWindow(question); }));
    // Both conditions matter: the button is back to its idle caption and no report follows the
    // refusal. The snapshot is compared after that.
    EXPECT_TRUE(AppUnderTest::waitFor([this] { return label(IdButton1) == L"Sync" && !app.dialogOpen(); }));
    EXPECT_EQ(TempWorld::snapshot(player), before);
}

// The outer rectangle in screen coordinates, frame included, so it shows a move of the window as
// well as a new size.
RECT windowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The distance of a control's bottom right corner from the client area's.
SIZE fromCorner(HWND window, HWND control)
{
    RECT client{};
    GetClientRect(window, &client);
    // Both rectangles are in the window's client coordinates, which start at 0,0. A control ending
    // at x 590 in a client area 600 wide gives cx 10.
    const RECT r = AppUnderTest::rectInParent(control);
    return SIZE{client.right - r.right, client.bottom - r.bottom};
}

// Presses an arrow of UpDown1 as the mouse does.
void pressArrow(HWND upDown, bool upper)
{
    RECT r{};
    GetClientRect(upDown, &r);
    // The arrows lie one above the other, so a quarter and three quarters of the height hit their
    // middles: y 10 and 30 at a height of 40.
    const LPARAM at = MAKELPARAM(r.right / 2, upper ? r.bottom / 4 : r.bottom * 3 / 4);
    // Both messages are posted, so the function returns before the press has taken effect, and
    // callers have to wait for its result.
    PostMessageW(upDown, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(upDown, WM_LBUTTONUP, 0, at);
}

TEST_F(WindowSyncTest, TheUpperArrowShrinksTheWindowAndTheLowerOneRestoresIt)
{
    app.start();
    HWND window = app.mainWindow();
    // The size and the button's corner distance are taken before the first press, as the measure
    // for both later states.
    const RECT normal = windowRect(window);
    const SIZE button1Corner = fromCorner(window, app.control(IdButton1));
    pressArrow(app.control(IdUpDown1), true);
    ASSERT_TRUE(AppUnderTest::waitFor([&] { return !IsWindowVisible(app.control(IdLabel1)); }));
    const RECT compact = windowRect(window);
    // The bounds allow two pixels either way around a height of 68 and a width of 116.
    EXPECT_GE(compact.bottom - compact.top, 66);
    EXPECT_LE(compact.bottom - compact.top, 70);
    EXPECT_GE(compact.right - compact.left, 114);
    EXPECT_LE(compact.right - compact.left, 118);
    // The top left corner stays put, so the window shrinks from the right and the bottom.
    EXPECT_EQ(compact.left, normal.left);
    EXPECT_EQ(compact.top, normal.top);
    // An unchanged distance means that Button1 travels with the bottom right corner and so stays
    // inside the small window.
    const SIZE corner = fromCorner(window, app.control(IdButton1));
    EXPECT_EQ(corner.cx, button1Corner.cx);
    EXPECT_EQ(corner.cy, button1Corner.cy);
    EXPECT_TRUE(IsWindowVisible(app.control(IdButton1)));
    // The mode is expected in the settings while the program still runs, not just after it closes.
    EXPECT_NE(TempWorld::readFile(pcSettingsFile()).find("FensterModus=mini"), std::string::npos);
    screenshot("compact");

    pressArrow(app.control(IdUpDown1), false);
    ASSERT_TRUE(AppUnderTest::waitFor([&] { return IsWindowVisible(app.control(IdLabel1)) != FALSE; }));
    const RECT restored = windowRect(window);
    EXPECT_EQ(restored.right - restored.left, normal.right - normal.left);
    EXPECT_EQ(restored.bottom - restored.top, normal.bottom - normal.top);
    // These are client coordinates of the full layout, so they catch controls that come back to
    // the wrong place in a window of the right size.
    const RECT button1 = AppUnderTest::rectInParent(app.control(IdButton1));
    const RECT upDown1 = AppUnderTest::rectInParent(app.control(IdUpDown1));
    EXPECT_EQ(button1.left, 448);
    EXPECT_EQ(button1.top, 224);
    EXPECT_EQ(upDown1.left, 536);
    EXPECT_EQ(upDown1.top, 224);
    EXPECT_TRUE(IsWindowVisible(app.control(IdGroupBox1)));
    EXPECT_NE(TempWorld::readFile(pcSettingsFile()).find("FensterModus=norma"), std::string::npos);
}

} // namespace
