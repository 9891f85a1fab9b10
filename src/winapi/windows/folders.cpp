// The folder and file queries of the file calls on Windows: the file-age
// query, the listing of a folder, sizes and identities, the lock of a file.
#include "winapi/windows/win32.h"

#include "winapi/faults.h"
#include "winapi/files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace {

enum Kind : unsigned char {
    File,
    Folder,
    Link, // a reparse point: what it leads to is looked up by the path
};

// A path with the wildcards of FindFirstFileA would name many files.
bool hasWildcard(const std::string &windowsPath)
{
    return windowsPath.find_first_of("*?") != std::string::npos;
}

std::uint64_t sizeOf(DWORD high, DWORD low)
{
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

bool isFolderAttributes(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// An entry of a folder listing, its name in Windows-1252.
struct FoundEntry
{
    std::string name;
    DWORD attributes;
    std::uint64_t size;
};

FoundEntry entryOf(const WIN32_FIND_DATAW &found)
{
    return FoundEntry{narrowed(found.cFileName), found.dwFileAttributes,
                      sizeOf(found.nFileSizeHigh, found.nFileSizeLow)};
}

// Calls `each` with every entry of a folder but "." and "..".
template <typename Each> void listFolder(const std::string &windowsFolder, Each each)
{
    std::string pattern = windowsFolder;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/')
        pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(widened(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            each(entryOf(found));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

DWORD attributesOf(const std::string &windowsPath)
{
    return ::GetFileAttributesW(widened(windowsPath).c_str());
}

std::optional<std::uint64_t> sizeFrom(BOOL got, const WIN32_FILE_ATTRIBUTE_DATA &data)
{
    if (!got || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return sizeOf(data.nFileSizeHigh, data.nFileSizeLow);
}

} // namespace

std::int32_t FileAge(const std::string &windowsPath)
{
    if (hasWildcard(windowsPath))
        return -1;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(widened(windowsPath).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return -1;
    ::FindClose(search);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return -1;
    FILETIME local;
    SYSTEMTIME parts;
    WORD date = 0;
    WORD time = 0;
    // Outside 1980-2107 there is no DOS date. The year is looked at first:
    // Wine's conversion wraps 2108 around to 1980 where Windows' fails.
    if (!::FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) || !::FileTimeToSystemTime(&local, &parts)
        || parts.wYear < 1980 || parts.wYear > 2107 || !::FileTimeToDosDateTime(&local, &date, &time))
        return -1;
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(date) << 16) | time);
}

bool fileExists(const std::string &windowsPath)
{
    const DWORD attributes = attributesOf(windowsPath);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFolder(const std::string &windowsPath)
{
    return isFolderAttributes(attributesOf(windowsPath));
}

bool isFolderUtf8(const std::string &utf8WindowsPath)
{
    return isFolderAttributes(::GetFileAttributesW(widened(utf8WindowsPath, true).c_str()));
}

FolderFiles::FolderFiles(const std::string &windowsFolder)
    : m_prefix(windowsFolder.empty() || windowsFolder.back() == '\\' ? windowsFolder : windowsFolder + '\\')
{
    // The names go into one buffer first, and are looked up by views into it
    // once it stands still: no allocation per name.
    std::vector<std::size_t> ends;
    std::vector<unsigned char> kinds;
    std::vector<std::uint64_t> sizes;
    listFolder(windowsFolder, [&](const FoundEntry &found) {
        m_names += found.name;
        ends.push_back(m_names.size());
        const DWORD attributes = found.attributes;
        kinds.push_back(attributes & FILE_ATTRIBUTE_REPARSE_POINT ? Link
                        : attributes & FILE_ATTRIBUTE_DIRECTORY   ? Folder
                                                                  : File);
        sizes.push_back(found.size);
        if (found.name[0] == '.' && isCopyTemporaryName(found.name))
            m_copyTemporaries.push_back(found.name);
    });
    m_index = NameIndex(ends.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (m_index.add(std::string_view(m_names).substr(start, ends[i] - start)).second) {
            m_kinds.push_back(kinds[i]);
            m_sizes.push_back(sizes[i]);
        }
        start = ends[i];
    }
}

FolderFiles::~FolderFiles() = default;

bool FolderFiles::fileExists(const std::string &name) const
{
    const std::uint32_t number = m_index.find(name);
    if (number == NameIndex::kNone || m_kinds[number] == Link)
        return ::fileExists(m_prefix + name);
    return m_kinds[number] == File;
}

std::optional<std::uint64_t> FolderFiles::fileSize(const std::string &name) const
{
    const std::uint32_t number = m_index.find(name);
    if (number == NameIndex::kNone || m_kinds[number] == Link)
        return ::fileSize(m_prefix + name);
    if (m_kinds[number] != File)
        return std::nullopt;
    return m_sizes[number];
}

void removeCopyTemporaries(const std::string &windowsFolder, const std::vector<std::string> &names)
{
    const std::string prefix = windowsFolder.empty() || windowsFolder.back() == '\\' ? windowsFolder
                                                                                     : windowsFolder + '\\';
    for (const std::string &name : names) {
        if (!isCopyTemporaryName(name))
            continue;
        const std::string path = prefix + name;
        const DWORD attributes = attributesOf(path);
        if (attributes == INVALID_FILE_ATTRIBUTES
            || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        fileStep(FileStep::Delete, path.c_str());
        ::DeleteFileW(widened(path).c_str());
    }
}

std::vector<std::string> folderEntryNames(const std::string &windowsFolder)
{
    std::vector<std::string> names;
    listFolder(windowsFolder, [&](const FoundEntry &found) { names.push_back(found.name); });
    return names;
}

std::optional<FileIdentity> fileIdentity(const std::string &windowsPath)
{
    HANDLE file = ::CreateFileW(widened(windowsPath).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information;
    const BOOL got = ::GetFileInformationByHandle(file, &information);
    ::CloseHandle(file);
    if (!got)
        return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        sizeOf(information.nFileIndexHigh, information.nFileIndexLow)};
}

std::optional<std::uint64_t> fileSize(const std::string &windowsPath, bool)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return sizeFrom(::GetFileAttributesExW(widened(windowsPath).c_str(), GetFileExInfoStandard, &data), data);
}

std::optional<std::uint64_t> fileSizeUtf8(const std::string &utf8WindowsPath)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return sizeFrom(::GetFileAttributesExW(widened(utf8WindowsPath, true).c_str(), GetFileExInfoStandard, &data), data);
}

std::optional<std::uint64_t> FileSizes::of(const std::string &windowsPath, bool utf8)
{
    // The system finds each drive by itself.
    return utf8 ? fileSizeUtf8(windowsPath) : fileSize(windowsPath);
}

ExclusiveFileLock::Outcome ExclusiveFileLock::take(const std::string &windowsPath, bool create)
{
    release();
    bool created = false;
    if (attributesOf(windowsPath) == INVALID_FILE_ATTRIBUTES) {
        if (!create)
            return Outcome::NotTaken;
        fileStep(FileStep::Create, windowsPath.c_str());
        HANDLE file = ::CreateFileW(widened(windowsPath).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            return Outcome::NotTaken;
        created = file != INVALID_HANDLE_VALUE;
        if (created)
            ::CloseHandle(file);
    }
    // The lock file is opened by one process at a time, and deleted by the
    // system when that one closes it (or ends). A lock file that a player
    // taken away kept stands in no one's way: it is opened as it is.
    const std::string lockPath = windowsPath + ".lock";
    HANDLE lockFile = ::CreateFileW(widened(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (lockFile == INVALID_HANDLE_VALUE) {
        // A file made here stays: the holder may already use it.
        const DWORD error = ::GetLastError();
        return error == ERROR_SHARING_VIOLATION ? Outcome::Busy : Outcome::NotTaken;
    }
    // Kept as the C runtime's file number, which closes the handle with it.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(lockFile), _O_RDWR);
    if (fd < 0) {
        ::CloseHandle(lockFile);
        return Outcome::NotTaken;
    }
    m_fd = fd;
    m_created = created;
    m_windowsPath = windowsPath;
    return Outcome::Taken;
}

ExclusiveFileLock::Outcome ExclusiveFileLock::follow()
{
    // The lock is on the file beside the name, not on the file the name has.
    m_created = false;
    return m_fd >= 0 ? Outcome::Taken : Outcome::NotTaken;
}

void ExclusiveFileLock::release()
{
    if (m_fd < 0)
        return;
    if (m_created && fileSize(m_windowsPath) == std::uint64_t(0)) {
        // Made only for the lock and still empty: nothing was written to it.
        winapi::DeleteFileA(m_windowsPath.c_str());
    }
    ::_close(m_fd);
    m_fd = -1;
    m_created = false;
}

FileSystemFlush::FileSystemFlush(const std::string &)
{
    // Windows has no flush of a whole file system for a program without
    // administrator rights: every file is flushed by itself.
    m_flushEachFile = true;
}

FileSystemFlush::~FileSystemFlush() = default;

void FileSystemFlush::announce() const
{
    fileStep(FileStep::Sync, nullptr);
}

bool FileSystemFlush::flush() const
{
    return true;
}
