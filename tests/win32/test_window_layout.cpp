// The windows as laid out at 96 dpi: every control of the main window and
// the chooser at its rectangle in its parent, with its class and caption;
// the windows' client sizes, borders and the tab order.
#include "windowtest.h"

namespace {

// Names the window whose client area a row's rectangle is measured in; the test also requires it
// to be the control's direct parent.
enum class Parent {
    Window,
    GroupBox1,
    GroupBox2,
};

struct Expected
{
    const char *name;
    int id;
    const wchar_t *className;
    Parent parent;
    RECT rect; // left, top, right, bottom in the parent's client area
    // UTF-8; nullptr: the caption is not looked at here.
    const char *caption;
    // When true, rect.right is only a placeholder (0 in the table): the test puts in the right
    // edge it measured, so left, top and height are still compared but the width is not fixed.
    bool sizedToText;
};

// Label2, Label4 and Label5 are as wide as their text.
const Expected MainWindowControls[] = {
    {"Button1", IdButton1, L"Button", Parent::Window, {448, 224, 529, 257}, "Sync", false},
    {"GroupBox1", IdGroupBox1, L"Button", Parent::Window, {8, 64, 545, 217}, " Pfad - Laufwerksangaben ", false},
    {"Label2", IdLabel2, L"Static", Parent::GroupBox1, {16, 20, 0, 33}, "MP3Player an E:", true},
    {"Label3", IdLabel3, L"Static", Parent::GroupBox1, {16, 52, 401, 65}, LibraryPath, false},
    {"Label4", IdLabel4, L"Static", Parent::GroupBox1, {16, 84, 0, 97}, "Rock & Roll", true},
    {"Label5", IdLabel5, L"Static", Parent::GroupBox1, {16, 116, 0, 129}, "Musik\\", true},
    {"Button2", IdButton2, L"Button", Parent::GroupBox1, {408, 16, 521, 41}, "MP3Player setzen", false},
    {"Button3", IdButton3, L"Button", Parent::GroupBox1, {408, 48, 521, 73}, "iTunes-Pfad", false},
    {"Button4", IdButton4, L"Button", Parent::GroupBox1, {408, 80, 521, 105}, "Playliste", false},
    {"Button5", IdButton5, L"Button", Parent::GroupBox1, {408, 112, 521, 137}, "Pfad im Player wählen", false},
    {"UpDown1", IdUpDown1, L"msctls_updown32", Parent::Window, {536, 224, 544, 257}, "", false},
    {"GroupBox2", IdGroupBox2, L"Button", Parent::Window, {-8, -5, 553, 60}, "", false},
    {"Image1", IdImage1, L"Static", Parent::GroupBox2, {4, 10, 93, 59}, nullptr, false},
    {"Label1", IdLabel1, L"Static", Parent::GroupBox2, {87, 46, 190, 59}, "PC Version 0.3.1b", false},
    {"Label6",
     IdLabel6,
     L"Static",
     Parent::Window,
     {8, 240, 433, 253},
     "MelodropPC – Ihre Playlist auf dem MP3-Player",
     false},
};

std::wstring className(HWND window)
{
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

// Rectangles are compared as text so that a failure prints readable numbers: {448, 224, 529, 257}
// becomes "448,224 81x33".
std::string show(const RECT &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x"
           + std::to_string(r.bottom - r.top);
}

SIZE clientSize(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
}

class WindowLayoutTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        const auto player = mapPlayer('E', "Rock &#38; Roll");
        // Written before the start, so the labels can come from this file: PATHTO supplies the
        // text expected in Label5, and the playlist's escaped ampersand shows as a plain one in
        // Label4.
        TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=Rock &#38; Roll\r\nPATHTO=Musik\\\r\n");
        app.start();
    }
};

TEST_F(WindowLayoutTest, EveryControlOfTheMainWindowStandsAtItsRectangleWithItsCaption)
{
    // start() only waits for the main window to be visible, not for its labels, so the player's
    // label is awaited before any caption is compared.
    ASSERT_TRUE(AppUnderTest::waitFor([this] { return label(IdLabel2) == L"MP3Player an E:"; }))
        << "Label2: " << testing::PrintToString(label(IdLabel2));
    const SIZE client = clientSize(app.mainWindow());
    EXPECT_EQ(client.cx, 550);
    EXPECT_EQ(client.cy, 262);
    for (const Expected &row : MainWindowControls) {
        SCOPED_TRACE(row.name);
        HWND control = app.control(row.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(className(control), row.className);
        // control() searches at any depth and would find a control in the wrong group as well, so
        // the parent is worked out from the table and checked separately.
        HWND parent = row.parent == Parent::GroupBox1   ? app.control(IdGroupBox1)
                      : row.parent == Parent::GroupBox2 ? app.control(IdGroupBox2)
                                                        : app.mainWindow();
        EXPECT_EQ(GetParent(control), parent);
        RECT expected = row.rect;
        const RECT actual = AppUnderTest::rectInParent(control);
        // "MP3Player an E:" has 15 characters, so its label must be wider than 45 pixels. This
        // catches a label left without width, which copying the measured right edge would let
        // through.
        if (row.sizedToText) {
            // As wide as its text: some pixels for each character.
            EXPECT_GT(actual.right - actual.left, 3 * static_cast<long>(wide(row.caption).size()));
            expected.right = expected.left + (actual.right - actual.left);
        }
        EXPECT_EQ(show(actual), show(expected));
        if (row.caption)
            EXPECT_EQ(AppUnderTest::text(control), wide(row.caption));
        EXPECT_TRUE(IsWindowVisible(control));
    }
    EXPECT_FALSE(IsWindowEnabled(app.control(IdLabel6))) << "the credit line is drawn greyed";
    EXPECT_TRUE(IsWindowEnabled(app.control(IdLabel1)));
}

// A dialog border with only the close button, on top of the other windows;
// Button1 has the focus and Tab walks Button1, then the group's four buttons.
TEST_F(WindowLayoutTest, TheMainWindowIsAFixedDialogOnTopWithButton1First)
{
    HWND window = app.mainWindow();
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    // rfind with position 0 tests for a prefix. The rest of the caption changes while the window
    // is open, so it cannot be compared whole here.
    EXPECT_EQ(AppUnderTest::text(window).rfind(L"MelodropPC", 0), 0u);
    // Timer1 runs the caption's arrows: both directions come round.
    for (const wchar_t *caption : {L"MelodropPC >>", L"MelodropPC    <"})
        EXPECT_TRUE(AppUnderTest::waitFor([&] { return AppUnderTest::text(window) == caption; }))
            << testing::PrintToString(std::wstring(caption));

    // GetFocus sees only the calling thread's own windows, so the focus in the other process is
    // asked for by its thread id. The call fails unless cbSize is set.
    GUITHREADINFO thread{};
    thread.cbSize = sizeof(thread);
    ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread));
    EXPECT_EQ(thread.hwndFocus, app.control(IdButton1));

    // The walk starts on Button1, so Button2 comes first and Button1 last, which shows that the
    // order wraps round. Buttons 2 to 5 are children of GroupBox1, and GetNextDlgTabItem enters
    // that group only if it has WS_EX_CONTROLPARENT.
    const int tabOrder[] = {IdButton2, IdButton3, IdButton4, IdButton5, IdButton1};
    HWND at = app.control(IdButton1);
    for (int id : tabOrder) {
        at = GetNextDlgTabItem(window, at, FALSE);
        EXPECT_EQ(GetDlgCtrlID(at), id);
    }
}

TEST_F(WindowLayoutTest, TheChooserHasItsListAndTwoButtons)
{
    press(IdButton4);
    HWND chooser = nullptr;
    // chooser() also returns a hidden window, so visibility is part of the condition; the handle
    // is kept for the checks below.
    ASSERT_TRUE(AppUnderTest::waitFor([&] { return (chooser = app.chooser()) && IsWindowVisible(chooser); }));
    EXPECT_EQ(AppUnderTest::text(chooser), L"MelodropPC - Playlistauswahl");
    const SIZE client = clientSize(chooser);
    EXPECT_EQ(client.cx, 331);
    EXPECT_EQ(client.cy, 186);
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(chooser, GWL_EXSTYLE));
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    const struct
    {
        int id;
        const wchar_t *className;
        RECT rect;
        const wchar_t *caption;
    } rows[] = {
        {IdListBox1, L"ListBox", {0, 0, 329, 145}, nullptr},
        {IdChooserButton1, L"Button", {0, 152, 89, 185}, L"Auswählen"},
        {IdChooserButton2, L"Button", {240, 152, 329, 185}, L"Abbrechen"},
    };
    for (const auto &row : rows) {
        HWND control = GetDlgItem(chooser, row.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(className(control), row.className);
        EXPECT_EQ(show(AppUnderTest::rectInParent(control)), show(row.rect));
        if (row.caption)
            EXPECT_EQ(AppUnderTest::text(control), row.caption);
    }
    screenshot("chooser");
}

// The executable's resources: the version record, German (Germany) with
// code page 1252, and the icon in the sizes Windows shows.
TEST(ProgramResourcesTest, TheProgramCarriesItsVersionRecordAndIcon)
{
    const std::wstring program = programPath();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    ASSERT_GT(size, 0u);
    // The pointers VerQueryValueW gives out lead into this buffer, so it has to live as long as
    // fixed, translation and value are read.
    std::vector<char> record(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, record.data()));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00000003u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
    WORD *translation = nullptr;
    ASSERT_TRUE(
        VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation), &length));
    // The length is in bytes here: one language and code page pair is two WORDs, so 4.
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0407);
    EXPECT_EQ(translation[1], 1252);
    const struct
    {
        const wchar_t *key;
        const wchar_t *value;
    } strings[] = {{L"InternalName", L"MelodropPC"}, {L"FileVersion", L"0.3.1.0"}, {L"ProductVersion", L"1.0.0.0"}};
    for (const auto &entry : strings) {
        wchar_t *value = nullptr;
        // The string table is named by that pair in hexadecimal: 0407 for the language and 04E4
        // for 1252.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040704E4\\") + entry.key;
        ASSERT_TRUE(VerQueryValueW(record.data(), key.c_str(), reinterpret_cast<void **>(&value), &length));
        EXPECT_EQ(std::wstring(value), entry.value);
    }

    // Loaded as a data file, the program is mapped for reading its resources and none of its code
    // runs.
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    auto *directory = static_cast<BYTE *>(LockResource(LoadResource(module, group)));
    for (int pixels : {16, 32, 48, 256}) {
        SCOPED_TRACE(pixels);
        // The lookup picks the best fit, so it can give an id even when the asked size is missing.
        // The width check below is what shows that the exact size is there.
        const int id = LookupIconIdFromDirectoryEx(directory, TRUE, pixels, pixels, LR_DEFAULTCOLOR);
        HRSRC icon = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3)); // RT_ICON
        ASSERT_NE(icon, nullptr);
        // Width and height 0 without LR_DEFAULTSIZE keep the image's own size; if it were scaled
        // to the asked size, the width check would prove nothing.
        HICON handleOfIcon = CreateIconFromResourceEx(static_cast<BYTE *>(LockResource(LoadResource(module, icon))),
                                                      SizeofResource(module, icon), TRUE, 0x00030000, 0, 0,
                                                      LR_DEFAULTCOLOR);
        ASSERT_NE(handleOfIcon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(handleOfIcon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, pixels);
        // GetIconInfo makes copies of both bitmaps, which DestroyIcon does not free, so they are
        // deleted here.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(handleOfIcon);
    }
    FreeLibrary(module);
}

} // namespace
