// The text files' system calls on Windows: the C runtime's files, opened in
// binary mode (the text file writes its own CR LF and reads every byte).
#include "winapi/windows/win32.h"

#include "winapi/errorcodes.h"
#include "winapi/errors.h"
#include "winapi/faults.h"
#include "winapi/textfileio.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <new>
#include <sys/stat.h>

namespace {

constexpr std::size_t kPageBytes = 4096;
// The runtime reads and writes at most INT_MAX bytes a call.
constexpr std::size_t kLargestCall = std::size_t(1) << 30;

// The Windows code of the runtime call that failed: the system's own where
// the runtime kept it, else the one its errno stands for.
[[noreturn]] void raiseLastFailure()
{
    const int err = errno;
    const unsigned long system = _doserrno;
    // A full disk is the runtime's own code, whatever the system said.
    if (err == ENOSPC || system == ERROR_DISK_FULL || system == ERROR_HANDLE_DISK_FULL)
        raiseInOutError(RuntimeIoCode::DiskFull);
    if (system != 0)
        raiseInOutError(static_cast<int>(system));
    raiseInOutError(ioCodeFromErrno(err));
}

// A missing file is code 2 only when its folder is there; a missing folder
// (or drive) is a missing path, 3.
bool folderIsMissing(const std::string &windowsPath)
{
    const std::size_t separator = windowsPath.find_last_of("\\/");
    if (separator == std::string::npos)
        return false;
    const std::string folder = windowsPath.substr(0, separator + 1);
    const DWORD attributes = ::GetFileAttributesW(widened(folder).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int openOrRaise(const std::string &windowsPath, int flags)
{
    if (windowsPath.empty())
        raiseInOutError(wincode::PathNotFound);
    if ((flags & (_O_WRONLY | _O_RDWR)) != 0)
        fileStep(FileStep::Create, windowsPath.c_str());
    _doserrno = 0;
    const int fd = ::_wopen(widened(windowsPath).c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd >= 0)
        return fd;
    if (errno == ENOENT)
        raiseInOutError(folderIsMissing(windowsPath) ? wincode::PathNotFound : wincode::FileNotFound);
    raiseLastFailure();
}

// After opening for appending: whether the file's last byte is not LF, read
// through a second handle (the first is open for writing only).
bool endsWithoutLineEnd(const std::string &windowsPath, int fd)
{
    const long long size = ::_filelengthi64(fd);
    if (size <= 0)
        return false;
    const int reader = ::_wopen(widened(windowsPath).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    char last = '\n';
    if (reader < 0 || ::_lseeki64(reader, size - 1, SEEK_SET) < 0 || ::_read(reader, &last, 1) != 1) {
        const int err = errno;
        if (reader >= 0)
            ::_close(reader);
        ::_close(fd);
        raiseInOutError(ioCodeFromErrno(err));
    }
    ::_close(reader);
    return last != '\n';
}

} // namespace

textio::Opened textio::open(const std::string &windowsPath, Open how)
{
    Opened opened;
    switch (how) {
    case Open::Read: {
        opened.handle = openOrRaise(windowsPath, _O_RDONLY);
        const long long size = ::_filelengthi64(opened.handle);
        opened.bytes = size > 0 ? static_cast<std::uint64_t>(size) : 0;
        break;
    }
    case Open::Create:
        opened.handle = openOrRaise(windowsPath, _O_WRONLY | _O_CREAT | _O_TRUNC);
        break;
    case Open::Append:
        opened.handle = openOrRaise(windowsPath, _O_WRONLY | _O_APPEND);
        opened.endsWithoutLineEnd = endsWithoutLineEnd(windowsPath, opened.handle);
        break;
    }
    return opened;
}

std::size_t textio::read(int handle, char *into, std::size_t bytes)
{
    _doserrno = 0;
    const int n = ::_read(handle, into, static_cast<unsigned>(bytes < kLargestCall ? bytes : kLargestCall));
    if (n < 0)
        raiseLastFailure();
    return static_cast<std::size_t>(n);
}

void textio::write(int handle, const char *bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const std::size_t step = size - done < kLargestCall ? size - done : kLargestCall;
        _doserrno = 0;
        const int n = ::_write(handle, bytes + done, static_cast<unsigned>(step));
        if (n < 0)
            raiseLastFailure();
        if (n == 0)
            raiseInOutError(RuntimeIoCode::DiskFull); // the runtime's short write: the disk is full
        done += static_cast<std::size_t>(n);
    }
}

void textio::flushToDisk(int handle)
{
    _doserrno = 0;
    if (::_commit(handle) != 0)
        raiseLastFailure();
}

void textio::close(int handle)
{
    _doserrno = 0;
    if (::_close(handle) != 0)
        raiseLastFailure();
}

void textio::closeQuietly(int handle)
{
    ::_close(handle);
}

char *textio::allocatePageAligned(std::size_t bytes)
{
    void *block = _aligned_malloc(bytes, kPageBytes);
    if (!block)
        throw std::bad_alloc();
    return static_cast<char *>(block);
}

void textio::freePageAligned(char *block)
{
    _aligned_free(block);
}
