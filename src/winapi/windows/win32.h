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

// Windows-1252 or UTF-8 text in UTF-16, for the system's W functions.
inline std::wstring widened(std::string_view text, bool utf8)
{
    if (text.empty())
        return std::wstring();
    const UINT codePage = utf8 ? CP_UTF8 : 1252;
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0)
        MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), units);
    return wide;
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
