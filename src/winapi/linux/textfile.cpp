// The text files' system calls on Linux: file descriptors, through the drive
// table.
#include "winapi/textfileio.h"

#include "linux/paths.h"
#include "winapi/errorcodes.h"
#include "winapi/errors.h"
#include "winapi/faults.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// posix_memalign takes this as the alignment, so it must stay a power of two and a multiple of the
// pointer size.
constexpr std::size_t kPageBytes = 4096;

bool folderExists(const std::string &nativePath)
{
    // "/a/b.txt" gives "/a", "/b.txt" gives "/" and "b.txt" gives ".", so stat never gets an empty
    // name.
    std::string::size_type slash = nativePath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : nativePath.substr(0, slash);
    struct stat st
    {
    };
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens, or raises with the Windows code: a missing file is code 2 only when its
// folder is there; a missing folder is a missing path (3).
int openOrRaise(const std::string &windowsPath, int flags, off_t *size = nullptr)
{
    std::optional<std::string> native = toNativePath(windowsPath);
    if (!native)
        raiseInOutError(wincode::PathNotFound);
    // O_RDONLY is 0 on Linux and has no bit to test, so a write is recognised by the other two
    // access modes.
    const bool writing = (flags & (O_WRONLY | O_RDWR)) != 0;
    if (writing) {
        // What is written through a path on a drive stays on that drive, also
        // when the file there is a link.
        if (!landsOnDrive(windowsPath, true))
            raiseInOutError(wincode::AccessDenied);
        fileStep(FileStep::Create, native->c_str());
    }
    int fd;
    do {
        // A signal can interrupt the open, which is then repeated. O_CLOEXEC keeps the descriptor
        // out of programs started later, and the umask narrows 0666 for a new file.
        fd = ::open(native->c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        struct stat st
        {
        };
        const bool known = fstat(fd, &st) == 0;
        // Linux lets a folder be opened for reading, so that case is caught here, and the
        // descriptor is closed before raising.
        if (known && S_ISDIR(st.st_mode)) {
            ::close(fd);
            raiseInOutError(wincode::AccessDenied);
        }
        if (size)
            *size = known ? st.st_size : 0;
        return fd;
    }
    int err = errno;
    // O_CREAT also gives ENOENT when the folder is missing, so creating a file there raises
    // PathNotFound.
    if (err == ENOENT)
        raiseInOutError(folderExists(*native) ? wincode::FileNotFound : wincode::PathNotFound);
    raiseInOutError(ioCodeFromErrno(err));
}

// After opening for appending: whether the file's last byte is not LF. The
// file is open for writing only; its last byte is read through a second handle.
bool endsWithoutLineEnd(const std::string &windowsPath, int fd)
{
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0) {
        // errno is saved first because close may overwrite it. This function closes the caller's
        // handle before it raises, as the caller has no chance to.
        int err = errno;
        ::close(fd);
        raiseInOutError(ioCodeFromErrno(err));
    }
    // An empty file has no line to finish, and the offset below would be -1.
    if (st.st_size == 0)
        return false;
    std::optional<std::string> native = toNativePath(windowsPath);
    int rfd = native ? ::open(native->c_str(), O_RDONLY | O_CLOEXEC) : -1;
    char last = '\n';
    // For a file of 10 bytes this reads the byte at offset 9; pread leaves the handle's position
    // alone.
    if (rfd < 0 || pread(rfd, &last, 1, st.st_size - 1) != 1) {
        int err = errno;
        if (rfd >= 0)
            ::close(rfd);
        ::close(fd);
        raiseInOutError(ioCodeFromErrno(err));
    }
    ::close(rfd);
    return last != '\n';
}

} // namespace

textio::Opened textio::open(const std::string &windowsPath, Open how)
{
    Opened opened;
    switch (how) {
    case Open::Read: {
        off_t size = 0;
        opened.handle = openOrRaise(windowsPath, O_RDONLY, &size);
        opened.bytes = static_cast<std::uint64_t>(size);
        break;
    }
    case Open::Create:
        opened.handle = openOrRaise(windowsPath, O_WRONLY | O_CREAT | O_TRUNC);
        break;
    case Open::Append:
        // Without O_CREAT, appending to a missing file raises instead of making one.
        opened.handle = openOrRaise(windowsPath, O_WRONLY | O_APPEND);
        opened.endsWithoutLineEnd = endsWithoutLineEnd(windowsPath, opened.handle);
        break;
    }
    return opened;
}

std::size_t textio::read(int handle, char *into, std::size_t bytes)
{
    ssize_t n;
    do {
        n = ::read(handle, into, bytes);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        raiseInOutError(ioCodeFromErrno(errno));
    // The count may be less than asked for; 0 means the end of the file.
    return static_cast<std::size_t>(n);
}

void textio::write(int handle, const char *bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // The system may take only part: if 4 of 10 bytes go out, the next round sends 6 from
        // offset 4.
        ssize_t n = ::write(handle, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseInOutError(ioCodeFromErrno(errno));
        }
        done += static_cast<std::size_t>(n);
    }
}

void textio::flushToDisk(int handle)
{
    int result;
    do {
        result = ::fdatasync(handle);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        raiseInOutError(ioCodeFromErrno(errno));
}

void textio::close(int handle)
{
    // Linux has released the descriptor even after EINTR. A second close could hit a file that
    // another thread has just opened under the same number.
    if (::close(handle) != 0 && errno != EINTR)
        raiseInOutError(ioCodeFromErrno(errno));
}

void textio::closeQuietly(int handle)
{
    ::close(handle);
}

char *textio::allocatePageAligned(std::size_t bytes)
{
    void *aligned = nullptr;
    // The error comes back as the result, not through errno.
    if (posix_memalign(&aligned, kPageBytes, bytes) != 0)
        throw std::bad_alloc();
    return static_cast<char *>(aligned);
}

void textio::freePageAligned(char *block)
{
    // Memory from posix_memalign is released with free, which accepts null.
    std::free(block);
}
