#pragma once
// A file's bytes read from its start, for telling two files of one size
// apart by what they hold.
#include <cstddef>
#include <optional>
#include <string>

class FileBytes
{
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    // Opens the file a Windows path names for reading (links followed), the
    // path in Windows-1252, or with utf8 in UTF-8 (toNativePathUtf8). False
    // when it cannot be read: missing, a folder, or no access.
    bool open(const std::string &windowsPath, bool utf8 = false);
    // Reads up to `size` bytes: how many were read, 0 at the end, -1 on an error.
    long long read(char *buffer, std::size_t size);

private:
    void close();
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

// Whether two files hold the same bytes; nothing when one of them cannot be read.
std::optional<bool> sameBytes(const std::string &pathA, bool utf8A, const std::string &pathB, bool utf8B);

// Whether the file can be opened and its first bytes read.
bool readable(const std::string &windowsPath, bool utf8 = false);
