#include "winapi/windows/win32.h"

#include "winapi/settingsplace.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace {

std::wstring knownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path)) && path)
        folder = path;
    ::CoTaskMemFree(path);
    return folder;
}

std::wstring windowsDirectory()
{
    wchar_t folder[MAX_PATH + 1] = L"";
    const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH + 1);
    return length > 0 && length <= MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

bool isFile(const std::wstring &path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The settings an older version kept under the bare name, where they are.
std::wstring olderSettings(const std::wstring &bareName)
{
    const std::wstring windows = windowsDirectory();
    if (windows.empty())
        return std::wstring();
    // Windows redirected a refused write to C:\Windows\x into
    // %LOCALAPPDATA%\VirtualStore\Windows\x (the path without its drive).
    const std::wstring local = knownFolder(FOLDERID_LocalAppData);
    const std::size_t drive = windows.find(L':');
    if (!local.empty() && drive != std::wstring::npos) {
        const std::wstring virtualised = local + L"\\VirtualStore" + windows.substr(drive + 1) + L"\\" + bareName;
        if (isFile(virtualised))
            return virtualised;
    }
    const std::wstring inWindows = windows + L"\\" + bareName;
    return isFile(inWindows) ? inWindows : std::wstring();
}

// The path as the layer spells it (Windows-1252). A folder whose name that
// cannot spell (a user "Łukasz") is given by its short name, which is ASCII.
std::string spelt(const std::wstring &folder, const std::wstring &bareName)
{
    std::string text = narrowed(folder);
    if (widened(text) != folder) {
        std::wstring shortName(MAX_PATH + 1, L'\0');
        const DWORD length = ::GetShortPathNameW(folder.c_str(), shortName.data(), MAX_PATH + 1);
        if (length > 0 && length <= MAX_PATH)
            text = narrowed(shortName.substr(0, length));
    }
    return text + "\\" + narrowed(bareName);
}

} // namespace

std::string userSettingsFile(const std::string &programFolder, const std::string &bareName)
{
    const std::wstring roaming = knownFolder(FOLDERID_RoamingAppData);
    if (roaming.empty())
        return bareName; // no profile folder: the system's place for a bare name
    const std::wstring folder = roaming + L"\\" + widened(programFolder);
    const std::wstring name = widened(bareName);
    const std::wstring file = folder + L"\\" + name;
    ::CreateDirectoryW(folder.c_str(), nullptr);
    if (!isFile(file)) {
        const std::wstring older = olderSettings(name);
        // Fails when another start carried them over first: that copy stands.
        if (!older.empty())
            ::CopyFileW(older.c_str(), file.c_str(), TRUE);
    }
    return spelt(folder, name);
}
