#include "platform/fileapi.h"

#include "platform/errorcodes.h"
#include "platform/errors.h"

#include "platform/cp1252.h"
#include "platform/faults.h"
#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr long kFuseMagic = 0x65735546;
constexpr char kTempPrefix[] = ".melodrop-copy-";
constexpr char kTempSuffix[] = ".tmp";
constexpr std::size_t kTempPrefixLength = sizeof(kTempPrefix) - 1;
constexpr std::size_t kTempSuffixLength = sizeof(kTempSuffix) - 1;
constexpr std::size_t kTempRandomLength = 8;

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

bool isTempNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string folderOf(const std::string &nativePath)
{
    std::string::size_type slash = nativePath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return nativePath.substr(0, slash);
}

std::string randomTempName()
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kTempRandomLength];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device rd;
        for (unsigned char &b : bytes)
            b = static_cast<unsigned char>(rd());
    }
    std::string name = kTempPrefix;
    for (unsigned char b : bytes)
        name += alphabet[b % (sizeof(alphabet) - 1)];
    name += kTempSuffix;
    return name;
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

    struct stat st{};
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
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF ||
                errno == EPERM) {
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

std::int32_t FileAge(const std::string &windowsPath)
{
    std::optional<std::string> native = toNativePathUnverified(windowsPath);
    if (!native)
        return -1;
    struct stat st{};
    if (stat(native->c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    std::tm tm{};
    time_t t = st.st_mtim.tv_sec;
    if (!localtime_r(&t, &tm))
        return -1;
    int year = tm.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return -1;
    auto date = static_cast<std::uint32_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    auto time = static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return static_cast<std::int32_t>((date << 16) | time);
}

bool fileExists(const std::string &windowsPath)
{
    std::optional<std::string> native = toNativePathUnverified(windowsPath);
    struct stat st{};
    return native && stat(native->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

FolderFiles::FolderFiles(const std::string &windowsFolder)
    : m_prefix(windowsFolder.empty() || windowsFolder.back() == '\\' ? windowsFolder : windowsFolder + '\\')
{
    const std::optional<std::string> native = toNativePath(windowsFolder);
    if (!native)
        return;
    m_fd = ::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    // The listing gets a handle of its own: closedir closes it.
    const int listFd = ::dup(m_fd);
    DIR *dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    // The names go into one buffer first, and are looked up by views into it
    // once it stands still: no allocation per name.
    std::vector<std::pair<std::size_t, unsigned char>> ends;
    while (const dirent *entry = readdir(dir)) {
        m_names += entry->d_name;
        ends.emplace_back(m_names.size(), entry->d_type);
        if (entry->d_name[0] == '.' && isCopyTemporaryName(entry->d_name))
            m_copyTemporaries.emplace_back(entry->d_name);
    }
    closedir(dir);
    m_index = NameIndex(ends.size());
    m_kinds.reserve(ends.size());
    std::size_t start = 0;
    for (const auto &[end, kind] : ends) {
        if (m_index.add(std::string_view(m_names).substr(start, end - start)).second)
            m_kinds.push_back(kind);
        start = end;
    }
}

FolderFiles::~FolderFiles()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderFiles::fileExists(const std::string &name) const
{
    // An ASCII name is its own native name.
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string converted = ascii ? std::string() : cp1252ToUtf8(name);
    const std::string &native = ascii ? name : converted;
    const std::uint32_t number = m_index.find(native);
    if (number == NameIndex::kNone)
        return ::fileExists(m_prefix + name);
    switch (m_kinds[number]) {
    case DT_REG:
        return true;
    case DT_DIR:
        return false;
    default: {
        // A link (followed, as by the path), or a file system that does not tell.
        struct stat st{};
        return fstatat(m_fd, native.c_str(), &st, 0) == 0 && !S_ISDIR(st.st_mode);
    }
    }
}

std::optional<std::uint64_t> FolderFiles::fileSize(const std::string &name) const
{
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string native = ascii ? name : cp1252ToUtf8(name);
    if (m_fd < 0 || m_index.find(native) == NameIndex::kNone)
        return ::fileSize(m_prefix + name);
    struct stat st{};
    if (fstatat(m_fd, native.c_str(), &st, 0) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

namespace {

// The first half of a copy: the source's bytes and last-write time in a fresh
// temporary file beside the target, closed; with flush, on the disk as well.
// On failure nothing is left behind and errno tells why (ECANCELED: the
// cancel flag was set).
std::optional<PendingCopy> copyIntoTemporary(const char *existingFileName, const char *newFileName,
                                             const std::atomic<bool> *cancel, DWORD copyFlags, bool flush,
                                             bool sourceIsUtf8)
{
    const bool failIfExists = (copyFlags & COPY_FILE_FAIL_IF_EXISTS) != 0;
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

    struct stat existing{};
    if (failIfExists && lstat(target->c_str(), &existing) == 0) {
        errno = EEXIST;
        return std::nullopt;
    }

    FdCloser in{open(source->c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        return std::nullopt;
    struct stat sourceStat{};
    if (fstat(in.fd, &sourceStat) != 0)
        return std::nullopt;
    if (S_ISDIR(sourceStat.st_mode)) {
        errno = EISDIR;
        return std::nullopt;
    }

    const std::string folder = folderOf(*target);
    std::string temp;
    int out = -1;
    for (int attempt = 0; attempt < 16 && out < 0; ++attempt) {
        temp = folder + "/" + randomTempName();
        fileStep(FileStep::Create, temp.c_str());
        out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST)
            return std::nullopt;
    }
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

BOOL CopyFileA(const char *existingFileName, const char *newFileName, BOOL failIfExists)
{
    return CopyFileExA(existingFileName, newFileName, nullptr, failIfExists ? COPY_FILE_FAIL_IF_EXISTS : 0);
}

BOOL CopyFileExA(const char *existingFileName, const char *newFileName, const std::atomic<bool> *cancel,
                 DWORD copyFlags, bool sourceIsUtf8)
{
    const std::optional<PendingCopy> copy = copyIntoTemporary(existingFileName, newFileName, cancel, copyFlags, true,
                                                              sourceIsUtf8);
    return copy && placeCopy(*copy) ? 1 : 0;
}

std::optional<PendingCopy> copyToTemporary(const char *existingFileName, const char *newFileName,
                                           const std::atomic<bool> *cancel, bool flush, bool sourceIsUtf8)
{
    return copyIntoTemporary(existingFileName, newFileName, cancel, COPY_FILE_FAIL_IF_EXISTS, flush, sourceIsUtf8);
}

bool placeCopy(const PendingCopy &copy)
{
    fileStep(FileStep::Rename, copy.target.c_str());
    const bool ok = copy.failIfExists ? renameNoReplace(copy.temporary.c_str(), copy.target.c_str())
                                      : rename(copy.temporary.c_str(), copy.target.c_str()) == 0;
    if (!ok)
        dropCopy(copy);
    return ok;
}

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
    struct statfs fs{};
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
    return syncfs(m_fd) == 0;
}

BOOL DeleteFileA(const char *fileName)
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
    struct stat st{};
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

BOOL MoveFileA(const char *existingFileName, const char *newFileName)
{
    return MoveFileExA(existingFileName, newFileName, 0);
}

BOOL MoveFileExA(const char *existingFileName, const char *newFileName, DWORD flags)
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

bool isCopyTemporaryName(const std::string &name)
{
    if (name.size() != kTempPrefixLength + kTempRandomLength + kTempSuffixLength)
        return false;
    if (name.compare(0, kTempPrefixLength, kTempPrefix) != 0)
        return false;
    if (name.compare(kTempPrefixLength + kTempRandomLength, kTempSuffixLength, kTempSuffix) != 0)
        return false;
    for (std::size_t i = kTempPrefixLength; i < kTempPrefixLength + kTempRandomLength; ++i) {
        if (!isTempNameChar(name[i]))
            return false;
    }
    return true;
}

namespace {

void removeCopyTemporary(int dirFd, const char *name)
{
    if (!isCopyTemporaryName(name))
        return;
    struct stat st{};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
        fileStep(FileStep::Delete, name);
        unlinkat(dirFd, name, 0);
    }
}

} // namespace

void removeCopyTemporaries(const std::string &windowsFolder, const std::vector<std::string> &names)
{
    if (names.empty())
        return;
    std::optional<std::string> native = toNativePath(windowsFolder);
    if (!native || !landsOnDrive(windowsFolder, true))
        return;
    const int dirFd = ::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    for (const std::string &name : names)
        removeCopyTemporary(dirFd, name.c_str());
    ::close(dirFd);
}

std::vector<std::string> folderEntryNames(const std::string &windowsFolder)
{
    std::vector<std::string> names;
    std::optional<std::string> native = toNativePath(windowsFolder);
    if (!native)
        return names;
    DIR *dir = opendir(native->c_str());
    if (!dir)
        return names;
    while (const dirent *entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(utf8ToCp1252(name));
    }
    closedir(dir);
    return names;
}

std::optional<FileIdentity> fileIdentity(const std::string &windowsPath)
{
    std::optional<std::string> native = toNativePathUnverified(windowsPath);
    if (!native)
        return std::nullopt;
    struct stat st{};
    if (stat(native->c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

namespace {

std::optional<std::uint64_t> sizeOf(const std::optional<std::string> &native, bool followLinks)
{
    if (!native)
        return std::nullopt;
    struct stat st{};
    if ((followLinks ? stat(native->c_str(), &st) : lstat(native->c_str(), &st)) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

} // namespace

std::optional<std::uint64_t> fileSize(const std::string &windowsPath, bool followLinks)
{
    return sizeOf(toNativePathUnverified(windowsPath), followLinks);
}

std::optional<std::uint64_t> FileSizes::of(const std::string &windowsPath, bool utf8)
{
    const PathText text = utf8 ? PathText::Utf8 : PathText::Cp1252;
    // "X:\a\b": the drive's native root is found once per letter; a path
    // with "." or ".." or an empty part takes the whole translation.
    const bool plain = windowsPath.size() > 3 && windowsPath[1] == ':' && (windowsPath[2] == '\\' || windowsPath[2] == '/')
                       && std::isalpha(static_cast<unsigned char>(windowsPath[0]))
                       && windowsPath.find("\\.") == std::string::npos && windowsPath.find("/.") == std::string::npos
                       && windowsPath.find("\\\\") == std::string::npos && windowsPath.find("//") == std::string::npos
                       && windowsPath.back() != '\\' && windowsPath.back() != '/';
    if (!plain)
        return sizeOf(toNativePathUnverified(windowsPath, text), true);
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
    auto root = m_roots.find(letter);
    if (root == m_roots.end()) {
        // The root as the translation gives it for a name below it.
        std::optional<std::string> below = toNativePathUnverified(std::string(1, letter) + ":\\x", PathText::Cp1252);
        if (below && below->size() >= 2 && below->compare(below->size() - 2, 2, "/x") == 0)
            below->resize(below->size() - 2);
        else
            below.reset();
        root = m_roots.emplace(letter, std::move(below)).first;
    }
    if (!root->second)
        return sizeOf(toNativePathUnverified(windowsPath, text), true);
    std::string native = *root->second;
    native += '/';
    const std::string_view rest = std::string_view(windowsPath).substr(3);
    native += utf8 ? std::string(rest) : cp1252ToUtf8(rest);
    std::replace(native.end() - static_cast<std::ptrdiff_t>(native.size() - root->second->size()), native.end(), '\\', '/');
    return sizeOf(native, true);
}

std::optional<std::uint64_t> fileSizeUtf8(const std::string &utf8WindowsPath)
{
    return sizeOf(toNativePathUnverified(utf8WindowsPath, PathText::Utf8), true);
}

DWORD GetLastError()
{
    if (errno == ECANCELED)
        return static_cast<DWORD>(wincode::RequestAborted);
    return static_cast<DWORD>(windowsCodeFromErrno(errno));
}

BOOL CreateDirectoryA(const char *pathName)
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

bool isFolder(const std::string &windowsPath)
{
    std::optional<std::string> native = toNativePath(windowsPath);
    struct stat st{};
    return native && stat(native->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

BOOL GetDiskFreeSpaceExA(const char *directoryName, std::uint64_t *freeBytesAvailableToCaller)
{
    std::optional<std::string> native = directoryName ? toNativePath(directoryName) : std::nullopt;
    if (!native) {
        errno = ENOENT;
        return 0;
    }
    struct statvfs st{};
    if (statvfs(native->c_str(), &st) != 0)
        return 0;
    if (freeBytesAvailableToCaller)
        *freeBytesAvailableToCaller = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return 1;
}

BOOL GetDiskFreeSpaceA(const char *rootPathName, DWORD *sectorsPerCluster, DWORD *bytesPerSector,
                       DWORD *numberOfFreeClusters, DWORD *totalNumberOfClusters)
{
    std::optional<std::string> native = rootPathName ? toNativePath(rootPathName) : std::nullopt;
    if (!native) {
        errno = ENOENT;
        return 0;
    }
    struct statvfs st{};
    if (statvfs(native->c_str(), &st) != 0)
        return 0;
    // The file system's unit of allocation stands for the cluster.
    const std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    const std::uint64_t sector = unit >= 512 ? 512 : (unit ? unit : 1);
    auto clamp = [](std::uint64_t n) { return static_cast<DWORD>(std::min<std::uint64_t>(n, 0xFFFFFFFFu)); };
    if (sectorsPerCluster)
        *sectorsPerCluster = clamp(unit / sector ? unit / sector : 1);
    if (bytesPerSector)
        *bytesPerSector = clamp(sector);
    if (numberOfFreeClusters)
        *numberOfFreeClusters = clamp(st.f_bavail * st.f_frsize / (unit ? unit : 1));
    if (totalNumberOfClusters)
        *totalNumberOfClusters = clamp(st.f_blocks * st.f_frsize / (unit ? unit : 1));
    return 1;
}

ExclusiveFileLock::Outcome ExclusiveFileLock::take(const std::string &windowsPath, bool create)
{
    release();
    const std::optional<std::string> native = toNativePath(windowsPath);
    if (!native)
        return Outcome::NotTaken;
    // A few rounds: each one that finds the name moved to another file starts over.
    for (int round = 0; round < 8; ++round) {
        bool created = false;
        int fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create) {
            if (!landsOnDrive(windowsPath, true))
                return Outcome::NotTaken;
            fileStep(FileStep::Create, native->c_str());
            fd = ::open(native->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST)
                continue; // made by another at the same moment
            created = fd >= 0;
        }
        if (fd < 0)
            return Outcome::NotTaken;
        int locked;
        do {
            locked = flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            // A file made here stays: the holder may already use it.
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            return busy ? Outcome::Busy : Outcome::NotTaken;
        }
        // The holder before may have put another file under the name just
        // before it let go: the lock must be on the file the name has now.
        struct stat held{};
        struct stat named{};
        if (fstat(fd, &held) == 0 && stat(native->c_str(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            m_fd = fd;
            m_created = created;
            m_windowsPath = windowsPath;
            return Outcome::Taken;
        }
        ::close(fd);
    }
    return Outcome::NotTaken;
}

ExclusiveFileLock::Outcome ExclusiveFileLock::follow()
{
    if (m_fd < 0)
        return Outcome::NotTaken;
    const int before = m_fd;
    m_fd = -1;
    m_created = false;
    const Outcome outcome = take(m_windowsPath, false);
    ::close(before);
    return outcome;
}

void ExclusiveFileLock::release()
{
    if (m_fd < 0)
        return;
    if (m_created) {
        // Made only for the lock and still empty: nothing was written to it.
        struct stat held{};
        const std::optional<std::string> native = toNativePath(m_windowsPath);
        struct stat named{};
        if (native && fstat(m_fd, &held) == 0 && held.st_size == 0 && stat(native->c_str(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            DeleteFileA(m_windowsPath.c_str());
    }
    ::close(m_fd);
    m_fd = -1;
    m_created = false;
}
