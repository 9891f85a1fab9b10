#pragma once
// Shared fixture of the window tests: a world with the library on C: (the
// drive its locations name), the PC settings file in the Windows directory,
// players on drive letters, and MelodropPC.exe started and driven through
// its controls (driver.h).
#include "driver.h"
#include "testenv.h"
#include "win32/layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The PC settings file, as the program reads it from the user's %APPDATA%.
    static std::filesystem::path pcSettingsFile();
    static void writePcSettings(const std::string &text);
    // A drive with a player index and a settings file naming `playlist` (raw bytes).
    std::filesystem::path mapPlayer(char letter, const std::string &playlist);

    std::wstring label(int id) const { return AppUnderTest::text(app.control(id)); }
    void press(int id) const { AppUnderTest::click(app.control(id)); }

    // Answers the input box that is open: its text, or "Abbrechen" for nothing.
    // Returns the box's caption and prompt ("caption|prompt").
    std::wstring answerInputBox(const std::optional<std::wstring> &answer) const;
    // The text of the box that is open, after pressing its button `button`.
    std::wstring closeBox(const std::wstring &button = L"OK") const;
    // Waits until no box of the program is open.
    bool noBoxOpen() const;

    // With MELODROP_WINDOW_SHOTS set (a folder), the screen as a BMP file there.
    static void screenshot(const std::string &name);

    TempWorld world;
    std::filesystem::path source;
    AppUnderTest app;
};

// The library path the tests' PC settings name.
inline constexpr char LibraryPath[] = "C:\\iTunes\\iTunes Music Library.xml";
