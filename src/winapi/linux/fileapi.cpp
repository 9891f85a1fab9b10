#include "winapi/files.h"

#include "winapi/errorcodes.h"
#include "winapi/errors.h"

#include "common/cp1252.h"
#include "linux/paths.h"
#include "winapi/copynames.h"
#include "winapi/faults.h"
#include "winapi/linux/lasterror.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Bytes per step of a copy. The build with fault points copies in small steps,
// so that a test can cut a copy off in its middle.
#ifdef MELODROP_FAULT_POINTS
constexpr std::size_t kCopyStep = std::size_t(1) << 16;
constexpr std::size_t kCancellableCopyStep = kCopyStep;
#else
constexpr std::size_t kCopyStep = std::size_t(1) << 30;
// A copy that may be cancelled looks at its flag every few megabytes: soon
// enough for a slow stick, rarely enough to cost nothing.
constexpr std::size_t kCancellableCopyStep = std::size_t(8) << 20;
#endif

std::string folderOf(const std::string &nativePath)
{
    std::string::size_type slash = nativePath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return nativePath.substr(0, slash);
}

bool unsupportedRename(int err)
{
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// rename() that never replaces. RENAME_NOREPLACE where the file system has it,
// else a hard link (which fails on an existing name) and removal of the old
// name, else - on file systems without links such as FAT - a check before a
// plain rename.
bool renameNoReplace(const char *from, const char *to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (!unsupportedRename(errno))
        return false;

    if (link(from, to) == 0) {
        unlink(from);
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return false;

    struct stat st
    {
    };
    if (lstat(to, &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    return rename(from, to) == 0;
}

bool copyContents(int in, int out, const std::atomic<bool> *cancel)
{
    const std::size_t step = cancel ? kCancellableCopyStep : kCopyStep;
    bool useCopyRange = true;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            errno = ECANCELED;
            return false;
        }
        fileStep(FileStep::Write, nullptr);
        if (useCopyRange) {
            ssize_t n = copy_file_range(in, nullptr, out, nullptr, step, 0);
            if (n > 0)
                continue;
            if (n == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF
                || errno == EPERM) {
                // Both offsets have moved by what was copied; go on from there.
                useCopyRange = false;
                continue;
            }
            return false;
        }
        char buffer[std::min(kCopyStep, std::size_t(1) << 16)];
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        ssize_t done = 0;
        while (done < n) {
            ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
    }
}

struct FdCloser
{
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Waits until the file's data (and what is needed to read it back) is on the disk.
bool syncFile(const std::string &nativePath)
{
    FdCloser file{open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (file.fd < 0)
        return false;
    fileStep(FileStep::Sync, nativePath.c_str());
    return fdatasync(file.fd) == 0;
}

// Waits until the folder's entries (names created, renamed or removed) are on the disk.
bool syncFolder(const std::string &nativeFolder)
{
    FdCloser folder{open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0)
        return false;
    fileStep(FileStep::Sync, nativeFolder.c_str());
    // Some file systems (FAT through FUSE among them) cannot flush a folder by
    // itself; their folder entries go to the disk with the file system's own
    // flush, so that one is asked for instead.
    if (fsync(folder.fd) == 0)
        return true;
    if (errno != EINVAL && errno != ENOTSUP && errno != ENOSYS)
        return false;
    return syncfs(folder.fd) == 0;
}

} // namespace

namespace {

// A fresh temporary file beside the target, open for writing, its path in
// temp; -1 with errno on failure.
int openTemporary(const std::string &folder, std::string &temp)
{
    int out = -1;
    for (int attempt = 0; attempt < 16 && out < 0; ++attempt) {
        temp = folder + "/" + copyTemporaryName();
        fileStep(FileStep::Create, temp.c_str());
        out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST)
            return -1;
    }
    return out;
}

// The first half of a copy: the source's bytes and last-write time in a fresh
// temporary file beside the target, closed; with flush, on the disk as well.
// On failure nothing is left behind and errno tells why (ECANCELED: the
// cancel flag was set).
std::optional<PendingCopy> copyIntoTemporary(const char *existingFileName, const char *newFileName,
                                             const std::atomic<bool> *cancel, bool failIfExists, bool flush,
                                             bool sourceIsUtf8, bool lookFirst = true)
{
    if (!existingFileName || !newFileName) {
        errno = EINVAL;
        return std::nullopt;
    }
    std::optional<std::string> source = toNativePathUnverified(existingFileName,
                                                               sourceIsUtf8 ? PathText::Utf8 : PathText::Cp1252);
    std::optional<std::string> target = toNativePathUnverified(newFileName);
    if (!source || !target) {
        errno = ENOENT;
        return std::nullopt;
    }
    fileStep(FileStep::Copy, target->c_str());
    // The copy is made beside the target and renamed into its name, which
    // replaces a link there rather than following it.
    if (!landsOnDrive(newFileName, false)) {
        errno = EACCES;
        return std::nullopt;
    }

    struct stat existing
    {
    };
    if (failIfExists && lookFirst && lstat(target->c_str(), &existing) == 0) {
        errno = EEXIST;
        return std::nullopt;
    }

    FdCloser in{open(source->c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        return std::nullopt;
    struct stat sourceStat
    {
    };
    if (fstat(in.fd, &sourceStat) != 0)
        return std::nullopt;
    if (S_ISDIR(sourceStat.st_mode)) {
        errno = EISDIR;
        return std::nullopt;
    }

    std::string temp;
    const int out = openTemporary(folderOf(*target), temp);
    if (out < 0)
        return std::nullopt;

    bool ok = copyContents(in.fd, out, cancel);
    if (ok) {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_NOW;
        times[1] = sourceStat.st_mtim;
        ok = futimens(out, times) == 0;
    }
    if (ok && flush) {
        fileStep(FileStep::Sync, temp.c_str());
        ok = fdatasync(out) == 0;
    }
    if (close(out) != 0)
        ok = false;
    if (!ok) {
        int err = errno;
        fileStep(FileStep::Delete, temp.c_str());
        unlink(temp.c_str());
        errno = err;
        return std::nullopt;
    }
    return PendingCopy{std::move(temp), std::move(*target), failIfExists != 0};
}

} // namespace

static BOOL copyFileErrno(const char *existingFileName, const char *newFileName, const std::atomic<bool> *cancel,
                          bool failIfExists, bool sourceIsUtf8)
{
    const std::optional<PendingCopy> copy = copyIntoTemporary(existingFileName, newFileName, cancel, failIfExists, true,
                                                              sourceIsUtf8);
    return copy && placeCopy(*copy) ? 1 : 0;
}

static std::optional<PendingCopy> copyToTemporaryErrno(const char *existingFileName, const char *newFileName,
                                                       const std::atomic<bool> *cancel, bool flush, bool sourceIsUtf8)
{
    // No look at the target first: the rename that places the copy refuses
    // a name that is taken, and the caller's plan found it free.
    return copyIntoTemporary(existingFileName, newFileName, cancel, true, flush, sourceIsUtf8, false);
}

static bool placeCopyErrno(const PendingCopy &copy)
{
    fileStep(FileStep::Rename, copy.target.c_str());
    const bool ok = copy.failIfExists ? renameNoReplace(copy.temporary.c_str(), copy.target.c_str())
                                      : rename(copy.temporary.c_str(), copy.target.c_str()) == 0;
    if (!ok)
        dropCopy(copy);
    return ok;
}

static BOOL DeleteFileAErrno(const char *fileName)
{
    if (!fileName) {
        errno = EINVAL;
        return 0;
    }
    std::optional<std::string> native = toNativePathUnverified(fileName);
    if (!native) {
        errno = ENOENT;
        return 0;
    }
    struct stat st
    {
    };
    if (lstat(native->c_str(), &st) != 0)
        return 0;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return 0;
    }
    // A link is removed itself, never what it leads to.
    if (!landsOnDrive(fileName, false)) {
        errno = EACCES;
        return 0;
    }
    fileStep(FileStep::Delete, native->c_str());
    return unlink(native->c_str()) == 0 ? 1 : 0;
}

static BOOL MoveFileAErrno(const char *existingFileName, const char *newFileName)
{
    return MoveFileExA(existingFileName, newFileName, 0);
}

static BOOL MoveFileExAErrno(const char *existingFileName, const char *newFileName, DWORD flags)
{
    if (!existingFileName || !newFileName) {
        errno = EINVAL;
        return 0;
    }
    std::optional<std::string> from = toNativePath(existingFileName);
    std::optional<std::string> to = toNativePath(newFileName);
    if (!from || !to) {
        errno = ENOENT;
        return 0;
    }
    if (!landsOnDrive(existingFileName, false) || !landsOnDrive(newFileName, false)) {
        errno = EACCES;
        return 0;
    }
    // The file's data reaches the disk before its new name does: a cut after
    // the rename never finds the name on a file that was not wholly written.
    if ((flags & MOVEFILE_WRITE_THROUGH) && !syncFile(*from))
        return 0;
    fileStep(FileStep::Rename, to->c_str());
    const bool moved = (flags & MOVEFILE_REPLACE_EXISTING) ? rename(from->c_str(), to->c_str()) == 0
                                                           : renameNoReplace(from->c_str(), to->c_str());
    if (!moved)
        return 0;
    if (flags & MOVEFILE_WRITE_THROUGH) {
        // The rename itself lives in the folders: on the disk only once they are.
        const std::string toFolder = folderOf(*to);
        const std::string fromFolder = folderOf(*from);
        if (!syncFolder(toFolder) || (fromFolder != toFolder && !syncFolder(fromFolder)))
            return 0;
    }
    return 1;
}

static BOOL CreateDirectoryAErrno(const char *pathName)
{
    if (!pathName) {
        errno = EINVAL;
        return 0;
    }
    std::optional<std::string> native = toNativePath(pathName);
    if (!native) {
        errno = ENOENT;
        return 0;
    }
    if (!landsOnDrive(pathName, false)) {
        errno = EACCES;
        return 0;
    }
    fileStep(FileStep::Create, native->c_str());
    return mkdir(native->c_str(), 0777) == 0 ? 1 : 0;
}

// The calls of the Windows API keep the code of their failure as this
// thread's last error (lasterror.h); the implementations above leave errno
// telling why they failed.

BOOL winapi::CopyFileA(const char *existingFileName, const char *newFileName, BOOL failIfExists)
{
    return keepingLastError(copyFileErrno(existingFileName, newFileName, nullptr, failIfExists != 0, false));
}

BOOL copyFileCancellable(const char *existingFileName, const char *newFileName, const std::atomic<bool> *cancel,
                         bool failIfExists, bool sourceIsUtf8)
{
    return keepingLastError(copyFileErrno(existingFileName, newFileName, cancel, failIfExists, sourceIsUtf8));
}

BOOL winapi::CreateDirectoryA(const char *pathName)
{
    return keepingLastError(CreateDirectoryAErrno(pathName));
}

BOOL winapi::DeleteFileA(const char *fileName)
{
    return keepingLastError(DeleteFileAErrno(fileName));
}

BOOL winapi::MoveFileA(const char *existingFileName, const char *newFileName)
{
    return keepingLastError(MoveFileAErrno(existingFileName, newFileName));
}

BOOL winapi::MoveFileExA(const char *existingFileName, const char *newFileName, DWORD flags)
{
    return keepingLastError(MoveFileExAErrno(existingFileName, newFileName, flags));
}

std::optional<PendingCopy> copyToTemporary(const char *existingFileName, const char *newFileName,
                                           const std::atomic<bool> *cancel, bool flush, bool sourceIsUtf8)
{
    return keepingLastError(copyToTemporaryErrno(existingFileName, newFileName, cancel, flush, sourceIsUtf8));
}

bool placeCopy(const PendingCopy &copy)
{
    return keepingLastError(placeCopyErrno(copy));
}
