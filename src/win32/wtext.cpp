#include "win32/wtext.h"

#include "common/cp1252.h"
#include "win32/win32.h"

std::wstring wideOfUtf8(std::string_view utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (units <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
    return wide;
}

// Through UTF-8 rather than the system's code page 1252: the five bytes that
// the code page leaves undefined keep the characters the engine gives them.
std::wstring wideOfAnsi(std::string_view cp1252)
{
    return wideOfUtf8(cp1252ToUtf8(cp1252));
}

std::string utf8OfWide(std::wstring_view wide)
{
    if (wide.empty())
        return std::string();
    const int size = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}
