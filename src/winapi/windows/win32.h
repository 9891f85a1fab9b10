#pragma once
// The system's own Windows API, for the files of its implementation: they
// include this header first. With it the layer's headers leave their names in
// namespace winapi (winapi::CopyFileA is the layer's, ::CopyFileA the system's).
#define MELODROP_WINDOWS_HEADERS
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

#include "common/cp1252.h"

// Windows-1252 or UTF-8 text in UTF-16, for the system's W functions. The
// layer's texts are Windows-1252 whatever code page the system's A functions
// would take, so that a Windows set to Polish or Japanese reads and writes
// the same names as a German one: the conversion is the project's own table,
// not the system's code page 1252 (which a system may lack or map otherwise).
inline std::wstring widened(std::string_view text, bool utf8 = false)
{
    if (text.empty())
        return std::wstring();
    if (!utf8) {
        std::wstring wide(text.size(), L'\0');
        for (std::size_t i = 0; i < text.size(); ++i)
            wide[i] = static_cast<wchar_t>(cp1252ToUnicode(static_cast<unsigned char>(text[i])));
        return wide;
    }
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), units);
    return wide;
}

// A name the system gives in UTF-16, in Windows-1252: a character without a
// byte there (a surrogate pair counts as one) becomes '?'.
inline std::string narrowed(std::wstring_view wide)
{
    std::string text;
    text.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(wide[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
            ++i;
        const int byte = unit >= 0xD800 && unit <= 0xDFFF ? -1 : unicodeToCp1252(unit);
        text += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return text;
}

// Keeps the thread's last error across the calls of a scope (a clean-up after
// a failure must not change what the failure reported).
class LastErrorKept
{
public:
    LastErrorKept() : m_error(::GetLastError()) { }
    ~LastErrorKept() { ::SetLastError(m_error); }
    LastErrorKept(const LastErrorKept &) = delete;
    LastErrorKept &operator=(const LastErrorKept &) = delete;

private:
    DWORD m_error;
};
