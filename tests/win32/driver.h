#pragma once
// Drives MelodropPC.exe from another process, as UI automation does: it
// finds the windows by class and control id, presses buttons with a posted
// BM_CLICK (posted: a handler that opens a box would hold a sent one), types
// with WM_SETTEXT, chooses with LB_SETCURSEL and LBN_SELCHANGE, and reads
// back with WM_GETTEXT. Waits are for a state the program reaches, with a
// generous limit that only a hang reaches.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class AppUnderTest
{
public:
    AppUnderTest() = default;
    ~AppUnderTest();
    AppUnderTest(const AppUnderTest &) = delete;
    AppUnderTest &operator=(const AppUnderTest &) = delete;

    // Starts the program and waits for its main window to be shown.
    void start();
    // Starts the program once more and returns its exit code (a second
    // start ends by itself).
    static DWORD startAgainAndWait();
    // Closes the main window and waits for the program's end; its exit code.
    DWORD close();
    bool running() const;

    HWND mainWindow() const { return m_main; }
    DWORD processId() const { return m_processId; }
    HWND control(int id) const;
    HWND chooser() const;
    // The shown, enabled dialog (class #32770) of the program, once there is one.
    HWND waitForDialog() const;
    bool dialogOpen() const;

    static std::wstring text(HWND window);
    static std::wstring controlText(HWND dialog, int id);
    // The button with this caption among the dialog's controls.
    static HWND buttonOf(HWND dialog, const std::wstring &caption);
    static void click(HWND button);
    static void setText(HWND edit, const std::wstring &text);
    // The first child of class `className` (any depth).
    static HWND childOfClass(HWND parent, const wchar_t *className);
    static std::vector<std::wstring> listItems(HWND listBox);
    static void choose(HWND listBox, int row);
    // The control's rectangle in its parent's client area.
    static RECT rectInParent(HWND control);

    // Waits until `done` holds; false when it did not within the limit.
    static bool waitFor(const std::function<bool()> &done, DWORD limitMs = 30000);

private:
    HANDLE m_process = nullptr;
    DWORD m_processId = 0;
    HWND m_main = nullptr;
};

// The path of MelodropPC.exe as Windows sees it.
std::wstring programPath();
// UTF-8 (the tests' literals) to UTF-16.
std::wstring wide(const std::string &utf8);
