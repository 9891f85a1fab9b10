#include "winapi/profilefile.h"

#include "common/cp1252.h"
#include "linux/paths.h"
#include "winapi/faults.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The profile functions' files on Linux: the Windows directory of the drive
// table for a bare name, a write that never goes through a link off its drive,
// the old file replaced in one step. A failure leaves its reason in errno.

namespace {

mode_t currentUmask()
{
    // umask can only be read by setting it; set it straight back.
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

} // namespace

std::optional<std::string> profilefile::nativePath(const char *fileName)
{
    if (!fileName || !*fileName)
        return std::nullopt;
    if (isBareFileName(fileName))
        return windowsDirectory() + "/" + cp1252ToUtf8(fileName);
    return toNativePath(fileName);
}

profilefile::Load profilefile::load(const std::string &path, std::string &bytes)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Load::Missing : Load::Failed;
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EACCES : errno;
        close(fd);
        errno = err;
        return Load::Failed;
    }
    bytes.clear();
    char chunk[1 << 15];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            close(fd);
            errno = err;
            return Load::Failed;
        }
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    return Load::Loaded;
}

namespace {

bool makeFolders(const std::string &folder)
{
    std::string partial;
    std::size_t i = 0;
    while (i <= folder.size()) {
        std::size_t slash = folder.find('/', i);
        if (slash == std::string::npos)
            slash = folder.size();
        partial = folder.substr(0, slash);
        if (!partial.empty())
            fileStep(FileStep::Create, partial.c_str());
        if (!partial.empty() && mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        i = slash + 1;
    }
    struct stat st
    {
    };
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// A file that Windows would refuse to open for writing: one without any write
// permission bit (the read-only attribute; refused for root too), or one that
// this user may not write. The replacing rename would go around both, since
// it needs only the folder to be writable.
bool profilefile::isReadOnly(const std::string &path)
{
    struct stat st
    {
    };
    if (stat(path.c_str(), &st) != 0)
        return false; // gone meanwhile: the write creates it
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        return true;
    }
    if (access(path.c_str(), W_OK) != 0 && errno != ENOENT)
        return true;
    return false;
}

// Replaces the file in one step: the new content goes into a temporary file
// beside it, reaches the disk, and is renamed over the old name. Any failure
// leaves the old file as it was.
bool profilefile::replace(const std::string &path, const std::string &bytes)
{
    std::string target = path;
    struct stat st
    {
    };
    bool exists = false;
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // Write through a link to the file it names, keeping the link.
            char *real = realpath(path.c_str(), nullptr);
            if (real) {
                target = real;
                std::free(real);
            }
        }
        exists = stat(target.c_str(), &st) == 0;
    }

    std::string::size_type slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : target.substr(0, slash);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folder + "/." + base + ".XXXXXX";
    fileStep(FileStep::Create, temp.c_str());
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;

    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        fileStep(FileStep::Write, temp.c_str());
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno != EINTR)
                ok = false;
            continue;
        }
        done += static_cast<std::size_t>(n);
    }
    if (ok) {
        // The temporary file starts as 0600; give it the old file's mode, or the
        // usual one for a new file. FAT media refuse modes, which is no failure.
        mode_t mode = exists ? (st.st_mode & 07777) : static_cast<mode_t>(0666 & ~currentUmask());
        (void)fchmod(fd, mode);
        ok = fsync(fd) == 0;
    }
    if (close(fd) != 0)
        ok = false;
    if (ok) {
        fileStep(FileStep::Rename, target.c_str());
        ok = rename(temp.c_str(), target.c_str()) == 0;
    }
    if (!ok) {
        int err = errno;
        unlink(temp.c_str());
        errno = err;
        return false;
    }
    // Make the rename itself durable; a player may be unplugged right after.
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)fsync(dirFd);
        close(dirFd);
    }
    return true;
}

bool profilefile::prepareWrite(const char *fileName)
{
    if (isBareFileName(fileName) && !makeFolders(windowsDirectory()))
        return false;
    // A settings file on a drive that is a link leading off the drive is
    // never written through.
    if (!landsOnDrive(fileName, true)) {
        errno = EACCES;
        return false;
    }
    return true;
}

void profilefile::fail(Failure failure)
{
    errno = failure == Failure::FileNotFound ? ENOENT : failure == Failure::AccessDenied ? EACCES : EINVAL;
}
