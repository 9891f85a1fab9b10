/*
 * Reads a file's bytes through one descriptor, which the destructor closes; close() and a failed
 * open() leave m_fd at -1.
 */
#include "winapi/filebytes.h"

#include "winapi/nativepath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileBytes::~FileBytes()
{
    close();
}

void FileBytes::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool FileBytes::open(const std::string &windowsPath, bool utf8)
{
    close();
    const std::optional<std::string> native = toNativePathUnverified(windowsPath,
                                                                     utf8 ? PathText::Utf8 : PathText::Cp1252);
    if (!native)
        return false;
    m_fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st
    {
    };
    // A read-only open succeeds on a folder too, so folders are turned away here.
    if (m_fd >= 0 && (fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode)))
        close();
    return m_fd >= 0;
}

long long FileBytes::read(char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, size);
        // Only a read interrupted by a signal is repeated; 0 is end of file, -1 an error.
        if (n >= 0 || errno != EINTR)
            return n;
    }
}
