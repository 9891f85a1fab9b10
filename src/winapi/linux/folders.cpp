// The folder and file queries of the file calls on Linux: the file-age
// query, the listing of a folder, sizes and identities, the lock of a file.
#include "winapi/files.h"

#include "common/cp1252.h"
#include "linux/paths.h"
#include "winapi/faults.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// A name the listing did not spell that way: a file made since, or one the
// folder finds under another spelling (letter case on FAT). Looked up in the
// folder held open, links followed, as its path would be; 0 or the errno of
// the look. Nothing where the name is no plain name of the folder: its path
// decides then.
std::optional<int> lookInFolder(int folderFd, const std::string &native, struct stat &st)
{
    if (folderFd < 0 || native.empty() || native == "." || native == ".." || native.find('/') != std::string::npos
        || native.find('\\') != std::string::npos)
        return std::nullopt;
    return fstatat(folderFd, native.c_str(), &st, 0) == 0 ? 0 : errno;
}

// The name in small letters, for the letters whose case a file system may
// ignore: ASCII, and those of Windows-1252 (U+00C0-U+00DE but U+00D7, and
// Š, Œ, Ž, Ÿ), as they stand in UTF-8. Every pair keeps its length.
std::string smallLetters(std::string_view name)
{
    std::string folded(name);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        auto c = static_cast<unsigned char>(folded[i]);
        if (c >= 'A' && c <= 'Z') {
            folded[i] = static_cast<char>(c + 32);
            continue;
        }
        if (i + 1 >= folded.size())
            break;
        const auto next = static_cast<unsigned char>(folded[i + 1]);
        if (c == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {
            folded[++i] = static_cast<char>(next + 0x20);
        } else if (c == 0xC5 && (next == 0xA0 || next == 0x92 || next == 0xBD)) {
            folded[++i] = static_cast<char>(next + 1); // Š Œ Ž
        } else if (c == 0xC5 && next == 0xB8) {
            folded[i] = static_cast<char>(0xC3); // Ÿ to ÿ
            folded[++i] = static_cast<char>(0xBF);
        }
    }
    return folded;
}

bool changeTime(int fd, std::int64_t (&at)[2])
{
    struct stat st
    {
    };
    if (fd < 0 || fstat(fd, &st) != 0)
        return false;
    at[0] = static_cast<std::int64_t>(st.st_ctim.tv_sec);
    at[1] = static_cast<std::int64_t>(st.st_ctim.tv_nsec);
    return true;
}

} // namespace

std::int32_t FileAge(const std::string &windowsPath)
{
    std::optional<std::string> native = toNativePathUnverified(windowsPath);
    if (!native)
        return -1;
    struct stat st
    {
    };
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
    struct stat st
    {
    };
    return native && stat(native->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

FolderFiles::FolderFiles(const std::string &windowsFolder)
    : m_prefix(windowsFolder.empty() || windowsFolder.back() == '\\' ? windowsFolder : windowsFolder + '\\')
{
    const std::optional<std::string> native = toNativePath(windowsFolder);
    if (!native)
        return;
    m_fd = ::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0 || !changeTime(m_fd, m_listedChange))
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

// Whether a file may stand under a name the listing does not spell.
bool FolderFiles::mayStandUnder(const std::string &native) const
{
    std::int64_t now[2] = {0, 0};
    if (!changeTime(m_fd, now) || now[0] != m_listedChange[0] || now[1] != m_listedChange[1])
        return true;
    if (!m_folded) {
        m_foldedNames.reserve(m_names.size());
        for (std::uint32_t k = 0; k < m_index.size(); ++k)
            m_foldedNames += smallLetters(m_index.name(k));
        m_folded.emplace(m_index.size());
        std::size_t at = 0;
        for (std::uint32_t k = 0; k < m_index.size(); ++k) {
            const std::size_t length = m_index.name(k).size();
            m_folded->add(std::string_view(m_foldedNames).substr(at, length));
            at += length;
        }
    }
    return m_folded->find(smallLetters(native)) != NameIndex::kNone;
}

bool FolderFiles::fileExists(const std::string &name) const
{
    // An ASCII name is its own native name.
    const bool ascii = std::all_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string converted = ascii ? std::string() : cp1252ToUtf8(name);
    const std::string &native = ascii ? name : converted;
    const std::uint32_t number = m_index.find(native);
    if (number == NameIndex::kNone) {
        if (m_fd >= 0 && !mayStandUnder(native))
            return false;
        struct stat st
        {
        };
        if (const std::optional<int> found = lookInFolder(m_fd, native, st))
            return *found == 0 && !S_ISDIR(st.st_mode);
        return ::fileExists(m_prefix + name);
    }
    switch (m_kinds[number]) {
    case DT_REG:
        return true;
    case DT_DIR:
        return false;
    default: {
        // A link (followed, as by the path), or a file system that does not tell.
        struct stat st
        {
        };
        return fstatat(m_fd, native.c_str(), &st, 0) == 0 && !S_ISDIR(st.st_mode);
    }
    }
}

std::optional<std::uint64_t> FolderFiles::fileSize(const std::string &name) const
{
    const bool ascii = std::all_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string native = ascii ? name : cp1252ToUtf8(name);
    struct stat st
    {
    };
    if (m_fd < 0 || m_index.find(native) == NameIndex::kNone) {
        if (m_fd >= 0 && !mayStandUnder(native))
            return std::nullopt;
        const std::optional<int> found = lookInFolder(m_fd, native, st);
        if (!found)
            return ::fileSize(m_prefix + name);
        if (*found != 0 || S_ISDIR(st.st_mode))
            return std::nullopt;
        return static_cast<std::uint64_t>(st.st_size);
    }
    if (fstatat(m_fd, native.c_str(), &st, 0) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

namespace {

void removeCopyTemporary(int dirFd, const char *name)
{
    if (!isCopyTemporaryName(name))
        return;
    struct stat st
    {
    };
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
    struct stat st
    {
    };
    if (stat(native->c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

namespace {

std::optional<std::uint64_t> sizeOf(const std::optional<std::string> &native, bool followLinks)
{
    if (!native)
        return std::nullopt;
    struct stat st
    {
    };
    if ((followLinks ? stat(native->c_str(), &st) : lstat(native->c_str(), &st)) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

} // namespace

std::optional<std::uint64_t> fileSize(const std::string &windowsPath, bool followLinks)
{
    return sizeOf(toNativePathUnverified(windowsPath), followLinks);
}

std::optional<std::uint64_t> fileSizeUtf8(const std::string &utf8WindowsPath)
{
    return sizeOf(toNativePathUnverified(utf8WindowsPath, PathText::Utf8), true);
}

std::optional<std::uint64_t> FileSizes::of(const std::string &windowsPath, bool utf8)
{
    const PathText text = utf8 ? PathText::Utf8 : PathText::Cp1252;
    // "X:\\a\\b": the drive's native root is found once per letter; a path
    // with "." or ".." or an empty part takes the whole translation.
    const bool plain = windowsPath.size() > 3 && windowsPath[1] == ':'
                       && (windowsPath[2] == '\\' || windowsPath[2] == '/')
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
    std::string native = *root->second + '/';
    const std::size_t restStart = native.size();
    const std::string_view rest = std::string_view(windowsPath).substr(3);
    native += utf8 ? std::string(rest) : cp1252ToUtf8(rest);
    std::replace(native.begin() + static_cast<std::ptrdiff_t>(restStart), native.end(), '\\', '/');
    return sizeOf(native, true);
}

namespace {

bool isNativeFolder(const std::optional<std::string> &native)
{
    struct stat st
    {
    };
    return native && stat(native->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool isFolder(const std::string &windowsPath)
{
    return isNativeFolder(toNativePath(windowsPath));
}

bool isFolderUtf8(const std::string &utf8WindowsPath)
{
    return isNativeFolder(toNativePathUtf8(utf8WindowsPath));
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
        struct stat held
        {
        };
        struct stat named
        {
        };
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
        struct stat held
        {
        };
        const std::optional<std::string> native = toNativePath(m_windowsPath);
        struct stat named
        {
        };
        if (native && fstat(m_fd, &held) == 0 && held.st_size == 0 && stat(native->c_str(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            DeleteFileA(m_windowsPath.c_str());
    }
    ::close(m_fd);
    m_fd = -1;
    m_created = false;
}
