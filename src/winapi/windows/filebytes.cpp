/*
 * Reads a file's bytes in sequence through one owned handle, open() first, then read() until it
 * returns 0.
 */
#include "winapi/windows/win32.h"

#include "winapi/filebytes.h"

FileBytes::~FileBytes()
{
    close();
}

void FileBytes::close()
{
    if (m_handle)
        ::CloseHandle(m_handle);
    m_handle = nullptr;
}

bool FileBytes::open(const std::string &windowsPath, bool utf8)
{
    close();
    HANDLE file = ::CreateFileW(widened(windowsPath, utf8).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // Failure is INVALID_HANDLE_VALUE, not null, and must not reach m_handle: close() skips only
    // null.
    if (file == INVALID_HANDLE_VALUE)
        return false;
    m_handle = file;
    return true;
}

long long FileBytes::read(char *buffer, std::size_t size)
{
    DWORD done = 0;
    // ReadFile takes a 32-bit count, so a 3 GB request gets at most 1 GB.
    const DWORD ask = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!::ReadFile(static_cast<HANDLE>(m_handle), buffer, ask, &done, nullptr))
        return -1;
    return static_cast<long long>(done);
}
