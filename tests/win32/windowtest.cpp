/*
 * Builds and clears the surroundings of each window test and answers the program's boxes for it.
 * SetUp() supplies drive C:, the library and the PC settings, and a test adds players and starts
 * the program after that. The box helpers share one sequence: wait for a box, read it while it
 * exists, press a button, wait until its window is gone. The last wait keeps the next call from
 * finding the same box again.
 */
#include "windowtest.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

void WindowTest::SetUp()
{
    // The error_code overload does not throw, so a failed removal does not end the test here.
    std::error_code ec;
    fs::remove(pcSettingsFile(), ec);
    source = world.mapDrive('C');
    // This is the file LibraryPath names, since `source` stands for C:.
    TempWorld::writeFile(source / "iTunes" / "iTunes Music Library.xml",
                         TempWorld::readFile(testData("gui-library.xml")));
    writePcSettings(std::string("[iTunes]\r\nPath=") + LibraryPath + "\r\n");
}

void WindowTest::TearDown()
{
    // A test may have ended the program itself. Otherwise it is closed before the settings are
    // removed, so that it cannot write them anew afterwards.
    if (app.running())
        app.close();
    std::error_code ec;
    fs::remove(pcSettingsFile(), ec);
}

fs::path WindowTest::pcSettingsFile()
{
    // The user's, where the program keeps them (userSettingsFile).
    wchar_t folder[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"APPDATA", folder, MAX_PATH);
    return fs::path(folder) / "MelodropPC" / "melodrop.ini";
}

void WindowTest::writePcSettings(const std::string &text)
{
    TempWorld::writeFile(pcSettingsFile(), text);
}

fs::path WindowTest::mapPlayer(char letter, const std::string &playlist)
{
    const fs::path player = world.mapDrive(letter);
    // An empty index means no earlier titles; a test that needs some overwrites it.
    TempWorld::writeFile(player / ".index.dat", "");
    TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=" + playlist + "\r\nPATHTO=\r\n");
    return player;
}

std::wstring WindowTest::answerInputBox(const std::optional<std::wstring> &answer) const
{
    HWND box = app.waitForDialog();
    if (!box)
        return L"<no box>";
    const std::wstring asked = AppUnderTest::text(box) + L"|" + AppUnderTest::controlText(box, 0xFFFF);
    // No value cancels the box, while an empty string is a real answer: it clears the field and
    // presses OK.
    if (answer) {
        AppUnderTest::setText(AppUnderTest::childOfClass(box, L"Edit"), *answer);
        AppUnderTest::click(AppUnderTest::buttonOf(box, L"OK"));
    } else {
        AppUnderTest::click(AppUnderTest::buttonOf(box, L"Abbrechen"));
    }
    AppUnderTest::waitFor([box] { return !IsWindow(box); });
    return asked;
}

std::wstring WindowTest::closeBox(const std::wstring &button) const
{
    // Without a box the caller gets "<no box>", which makes a text comparison fail with a readable
    // message.
    HWND box = app.waitForDialog();
    if (!box)
        return L"<no box>";
    const std::wstring text = AppUnderTest::controlText(box, 0xFFFF);
    AppUnderTest::click(AppUnderTest::buttonOf(box, button));
    AppUnderTest::waitFor([box] { return !IsWindow(box); });
    return text;
}

bool WindowTest::noBoxOpen() const
{
    return AppUnderTest::waitFor([this] { return !app.dialogOpen(); });
}

void WindowTest::screenshot(const std::string &name)
{
    // Checked before the pause, so runs without screenshots lose no time.
    const char *folder = std::getenv("MELODROP_WINDOW_SHOTS");
    if (!folder || !*folder)
        return;
    // Let the windows finish drawing what the last step changed.
    Sleep(300);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // The DC of the whole screen, so boxes are in the picture along with the main window.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // A positive height stores the rows bottom-up, the usual order in a BMP file, so the pixels
    // can be written as they are.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    // A bitmap must not be selected in a DC when it is deleted, so the old one goes back first.
    SelectObject(memory, old);
    // BMP rows are padded to a multiple of four bytes: 1366 pixels take 4098 bytes, and the stride
    // is 4100.
    const DWORD stride = static_cast<DWORD>((width * 3 + 3) & ~3);
    const DWORD size = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                          static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
    std::ofstream out(fs::path(folder) / (name + ".bmp"), std::ios::binary);
    out.write(reinterpret_cast<const char *>(&file), sizeof(file));
    out.write(reinterpret_cast<const char *>(&info.bmiHeader), sizeof(info.bmiHeader));
    out.write(static_cast<const char *>(bits), size);
    // `bits` points into memory owned by the bitmap, so it is deleted after the pixels are
    // written.
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}
