// The temporaries of copies that are dropped, and the flush that puts a
// batch of copies on the disk at once.
#include "linux/paths.h"
#include "winapi/faults.h"
#include "winapi/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// A file system in user space (FAT through fusefat among them).
constexpr long kFuseMagic = 0x65735546;

} // namespace

void dropCopy(const PendingCopy &copy)
{
    const int err = errno;
    fileStep(FileStep::Delete, copy.temporary.c_str());
    unlink(copy.temporary.c_str());
    errno = err;
}

FileSystemFlush::FileSystemFlush(const std::string &windowsFolder)
{
    const std::optional<std::string> native = toNativePath(windowsFolder);
    if (native)
        m_fd = open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct statfs fs
    {
    };
    // A file system in user space passes syncfs on to its server only where
    // both sides have it: there each file is flushed by itself instead.
    m_flushEachFile = m_fd < 0 || fstatfs(m_fd, &fs) != 0 || fs.f_type == kFuseMagic;
}

FileSystemFlush::~FileSystemFlush()
{
    if (m_fd >= 0)
        close(m_fd);
}

void FileSystemFlush::announce() const
{
    fileStep(FileStep::Sync, nullptr);
}

bool FileSystemFlush::flush() const
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    if (const int error = flushFault()) {
        errno = error;
        return false;
    }
    return syncfs(m_fd) == 0;
}
