// On Windows a Windows path is the system's own: its native spelling is the
// same path, given here in UTF-8 like the native paths on Linux.
#include "winapi/windows/win32.h"

#include "common/cp1252.h"
#include "winapi/nativepath.h"

namespace {

// A path on a drive letter the system does not have leads nowhere.
bool driveIsMissing(std::string_view windowsPath)
{
    if (windowsPath.size() < 2 || windowsPath[1] != ':')
        return false;
    const char letter = windowsPath[0];
    const int number = letter >= 'a' && letter <= 'z'   ? letter - 'a'
                       : letter >= 'A' && letter <= 'Z' ? letter - 'A'
                                                        : -1;
    return number < 0 || !(::GetLogicalDrives() & (1u << number));
}

} // namespace

std::optional<std::string> toNativePath(std::string_view windowsPath)
{
    if (windowsPath.empty() || driveIsMissing(windowsPath))
        return std::nullopt;
    return cp1252ToUtf8(windowsPath);
}

std::optional<std::string> toNativePathUtf8(std::string_view utf8WindowsPath)
{
    if (utf8WindowsPath.empty() || driveIsMissing(utf8WindowsPath))
        return std::nullopt;
    return std::string(utf8WindowsPath);
}

std::optional<std::string> toNativePathUnverified(std::string_view windowsPath, PathText text)
{
    if (windowsPath.empty())
        return std::nullopt;
    return text == PathText::Utf8 ? std::string(windowsPath) : cp1252ToUtf8(windowsPath);
}
