#include "win32/windesktop.h"

#include "common/cp1252.h"
#include "win32/wtext.h"

#include <dbt.h>
#include <shlobj.h>

#include <cwctype>

namespace {

constexpr UINT_PTR DriveLookTimer = 1;
constexpr wchar_t WatchClass[] = L"MelodropDriveWatch";

// The letter of the drive Windows runs from: no player is there.
wchar_t systemDriveLetter()
{
    wchar_t folder[MAX_PATH] = L"";
    if (GetSystemWindowsDirectoryW(folder, MAX_PATH) == 0 || folder[1] != L':')
        return L'C';
    return static_cast<wchar_t>(std::towupper(folder[0]));
}

// The drives whose root is there. Wine lists a letter whose folder is gone
// (its link in dosdevices stays), and its mask does not change when the
// folder comes back: the root's type tells, without touching the drive.
DWORD presentDrives()
{
    DWORD present = 0;
    const DWORD mask = GetLogicalDrives();
    for (int number = 0; number < 26; ++number) {
        if (!(mask & (1u << number)))
            continue;
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + number), L':', L'\\', L'\0'};
        const UINT type = GetDriveTypeW(root);
        if (type != DRIVE_NO_ROOT_DIR && type != DRIVE_UNKNOWN)
            present |= 1u << number;
    }
    return present;
}

// Wine gives Z: to the root of the Unix file system: the system's own, as C:.
bool underWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::string volumeName(wchar_t letter)
{
    const wchar_t root[] = {letter, L':', L'\\', L'\0'};
    wchar_t name[MAX_PATH + 1] = L"";
    // No "insert a disk" box for an empty card reader.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const BOOL known = GetVolumeInformationW(root, name, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
    SetErrorMode(oldMode);
    return known ? utf8OfWide(name) : std::string();
}

} // namespace

WindowsDesktop::WindowsDesktop()
{
    registerClass(WatchClass, nullptr);
    // A hidden top-level window: broadcasts reach no message-only window.
    createWindow(WatchClass, WS_EX_TOOLWINDOW, WS_POPUP, L"", 0, 0, 0, 0, nullptr);
    m_driveMask = presentDrives();
}

WindowsDesktop::~WindowsDesktop()
{
    if (m_hwnd)
        DestroyWindow(m_hwnd);
}

std::vector<DriveChoice> WindowsDesktop::playerDriveChoices() const
{
    std::vector<DriveChoice> choices;
    const DWORD mask = presentDrives();
    const wchar_t systemDrive = systemDriveLetter();
    static const bool wine = underWine();
    // From D: on, as the player scan looks: A: and B: are floppy letters.
    for (wchar_t letter = L'D'; letter <= L'Z'; ++letter) {
        if (!(mask & (1u << (letter - L'A'))) || letter == systemDrive || (letter == L'Z' && wine))
            continue;
        DriveChoice choice;
        choice.letter = static_cast<char>(letter);
        choice.label = volumeName(letter);
        choices.push_back(std::move(choice));
    }
    return choices;
}

// On Windows a Windows path is where the file lies.
std::optional<std::string> WindowsDesktop::nativeLocation(const std::string &) const
{
    return std::nullopt;
}

// Where iTunes for Windows keeps its library: the user's music folder.
std::string WindowsDesktop::proposedLibraryPath() const
{
    wchar_t music[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_MYMUSIC, nullptr, SHGFP_TYPE_CURRENT, music)))
        return std::string();
    const std::wstring path = std::wstring(music) + L"\\iTunes\\iTunes Music Library.xml";
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::string();
    const std::string utf8 = utf8OfWide(path);
    const std::string ansi = utf8ToCp1252(utf8);
    // A path the engine cannot spell in Windows-1252 would name another file.
    return cp1252ToUtf8(ansi) == utf8 ? ansi : std::string();
}

void WindowsDesktop::watchDrives(std::function<void()> changed)
{
    m_changed = std::move(changed);
    if (!m_hwnd)
        return;
    if (m_changed) {
        m_driveMask = presentDrives();
        SetTimer(m_hwnd, DriveLookTimer, DriveLookMs, nullptr);
    } else {
        KillTimer(m_hwnd, DriveLookTimer);
    }
}

void WindowsDesktop::driveMayHaveChanged()
{
    m_driveMask = presentDrives();
    if (m_changed)
        m_changed();
}

LRESULT WindowsDesktop::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DEVICECHANGE && (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
        const auto *header = reinterpret_cast<const DEV_BROADCAST_HDR *>(lParam);
        if (header && header->dbch_devicetype == DBT_DEVTYP_VOLUME)
            driveMayHaveChanged();
        return TRUE;
    }
    if (message == WM_TIMER && wParam == DriveLookTimer) {
        if (presentDrives() != m_driveMask)
            driveMayHaveChanged();
        return 0;
    }
    return Window::handle(message, wParam, lParam);
}
