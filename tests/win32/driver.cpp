/*
 * Runs a program as a separate process and works its windows from outside, through handles and
 * messages. start() launches it and fills the process handle, process id and main window that
 * close(), control() and the dialog lookups read, so it has to come first. Window searches hand a
 * struct on the caller's stack to an enumeration callback, which writes the handle it finds back
 * into it. Clicks and the closing message are posted and return at once, so their effect has to be
 * awaited.
 */
#include "driver.h"

#include <stdexcept>

namespace {

struct Search
{
    DWORD processId = 0;
    const wchar_t *className = nullptr;
    bool visibleOnly = true;
    HWND found = nullptr;
};

// Returning FALSE ends the enumeration, so the first match is kept. When nothing matches, found
// stays null, which topLevelOf hands on as "no such window".
BOOL CALLBACK findTopLevel(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<Search *>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    if (processId == search->processId && wcscmp(name, search->className) == 0
        && (!search->visibleOnly || IsWindowVisible(window))) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND topLevelOf(DWORD processId, const wchar_t *className, bool visibleOnly)
{
    Search search{processId, className, visibleOnly, nullptr};
    EnumWindows(findTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct ChildSearch
{
    int id = 0;
    const wchar_t *className = nullptr;
    HWND found = nullptr;
};

BOOL CALLBACK findChild(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<ChildSearch *>(parameter);
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    // A null className selects the search by control id; otherwise id is ignored. Class names are
    // compared without case, as Windows itself treats them.
    const bool match = search->className ? _wcsicmp(name, search->className) == 0 : GetDlgCtrlID(window) == search->id;
    if (match) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

std::wstring exeFolderPath()
{
    std::string unixPath = MELODROP_WIN32_EXECUTABLE;
    std::wstring path = L"Z:";
    // The path /opt/a.exe becomes Z:\opt\a.exe. The cast through unsigned char keeps a byte above
    // 0x7F from being sign-extended to 0xFFxx.
    for (char c : unixPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return path;
}

} // namespace

std::wstring programPath()
{
    return exeFolderPath();
}

std::wstring wide(const std::string &utf8)
{
    if (utf8.empty())
        return std::wstring();
    // The first call only counts the UTF-16 units: the five bytes of "Café" give 4. The length is
    // passed explicitly, so no terminator is counted or written into the text.
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), units);
    return text;
}

AppUnderTest::~AppUnderTest()
{
    if (m_process) {
        if (running())
            TerminateProcess(m_process, 99);
        WaitForSingleObject(m_process, 10000);
        CloseHandle(m_process);
    }
}

namespace {

// Starts the program; its process, the thread's handle already closed.
// Wine (not Windows) now and then fails to make a new process before any of
// its code runs ("failed to map the shared user data", c0000018, where the
// address it needs is taken); the next attempt starts it.
PROCESS_INFORMATION launchProgram()
{
    // CreateProcessW may write into the command line, hence a modifiable string; the quotes keep a
    // path with spaces together as one program name.
    std::wstring commandLine = L"\"" + programPath() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    for (int attempt = 0;; ++attempt) {
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
            break;
        if (attempt == 2)
            throw std::runtime_error("MelodropPC.exe does not start");
        Sleep(200);
    }
    CloseHandle(info.hThread);
    return info;
}

} // namespace

void AppUnderTest::start()
{
    const PROCESS_INFORMATION info = launchProgram();
    m_process = info.hProcess;
    m_processId = info.dwProcessId;
    // Polling also stops when the process ends, which makes waitFor return true with m_main still
    // null; the second check turns that case into the same exception as a timeout.
    if (!waitFor([this] { return (m_main = topLevelOf(m_processId, L"TForm1", true)) != nullptr || !running(); })
        || !m_main)
        throw std::runtime_error("MelodropPC.exe shows no main window");
}

DWORD AppUnderTest::startAgainAndWait()
{
    const PROCESS_INFORMATION info = launchProgram();
    // 99 stands until a real exit code replaces it. A start that hangs for 30 seconds is ended
    // with 98, yet the caller still gets 99.
    DWORD code = 99;
    if (WaitForSingleObject(info.hProcess, 30000) == WAIT_OBJECT_0)
        GetExitCodeProcess(info.hProcess, &code);
    else
        TerminateProcess(info.hProcess, 98);
    CloseHandle(info.hProcess);
    return code;
}

DWORD AppUnderTest::close()
{
    PostMessageW(m_main, WM_CLOSE, 0, 0);
    DWORD code = 99;
    if (WaitForSingleObject(m_process, 30000) == WAIT_OBJECT_0)
        GetExitCodeProcess(m_process, &code);
    return code;
}

bool AppUnderTest::running() const
{
    return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

HWND AppUnderTest::control(int id) const
{
    // The enumeration goes down through all levels, so controls inside a group box are found too,
    // and ids have to be unique in the whole main window.
    ChildSearch search{id, nullptr, nullptr};
    EnumChildWindows(m_main, findChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND AppUnderTest::chooser() const
{
    // Hidden windows count here, so a handle does not mean the chooser is open; callers check
    // IsWindowVisible.
    return topLevelOf(m_processId, L"TForm2", false);
}

HWND AppUnderTest::waitForDialog() const
{
    HWND dialog = nullptr;
    waitFor([&] {
        dialog = topLevelOf(m_processId, L"#32770", true);
        return dialog && IsWindowEnabled(dialog);
    });
    return dialog;
}

bool AppUnderTest::dialogOpen() const
{
    return topLevelOf(m_processId, L"#32770", true) != nullptr;
}

std::wstring AppUnderTest::text(HWND window)
{
    wchar_t buffer[4096] = L"";
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 10000,
                             &length))
        return L"<no answer>";
    return std::wstring(buffer, length);
}

std::wstring AppUnderTest::controlText(HWND dialog, int id)
{
    return text(GetDlgItem(dialog, id));
}

HWND AppUnderTest::buttonOf(HWND dialog, const std::wstring &caption)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = L"";
        GetClassNameW(child, name, 64);
        if (_wcsicmp(name, L"Button") == 0 && text(child) == caption)
            return child;
    }
    return nullptr;
}

void AppUnderTest::click(HWND button)
{
    PostMessageW(button, BM_CLICK, 0, 0);
}

void AppUnderTest::setText(HWND edit, const std::wstring &text)
{
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

HWND AppUnderTest::childOfClass(HWND parent, const wchar_t *className)
{
    ChildSearch search{0, className, nullptr};
    EnumChildWindows(parent, findChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<std::wstring> AppUnderTest::listItems(HWND listBox)
{
    std::vector<std::wstring> items;
    const auto count = SendMessageW(listBox, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
        wchar_t buffer[1024] = L"";
        const auto length = SendMessageW(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
        // A text of 1024 characters or more, or a failed query, gives an empty item, so positions
        // in the result still match the rows.
        if (length >= 0 && length < 1024)
            SendMessageW(listBox, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer));
        items.emplace_back(buffer);
    }
    return items;
}

void AppUnderTest::choose(HWND listBox, int row)
{
    SendMessageW(listBox, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    // LB_SETCURSEL does not notify the parent, so the message a user's choice would cause is sent
    // by hand.
    SendMessageW(GetParent(listBox), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(listBox), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(listBox));
}

RECT AppUnderTest::rectInParent(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT *>(&r), 2);
    return r;
}

bool AppUnderTest::waitFor(const std::function<bool()> &done, DWORD limitMs)
{
    const ULONGLONG end = GetTickCount64() + limitMs;
    // The condition is tested before the clock, so it runs at least once, even with a limit of 0.
    while (!done()) {
        if (GetTickCount64() > end)
            return false;
        Sleep(10);
    }
    return true;
}
