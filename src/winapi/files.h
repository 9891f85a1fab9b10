#pragma once
// The project's own file helpers beside the Windows file calls (fileapi.h):
// what the player update needs beyond them, on Windows paths. Failures set
// the last error as the Windows calls do, where a call has one.
#include "common/nameindex.h"
#include "winapi/fileapi.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// True when a file, not a folder, stands at the path (links followed),
// whatever its time stamps say.
bool fileExists(const std::string &windowsPath);

// The entries of one folder, read once, for a run that asks about many names
// in it: fileExists(name) answers as fileExists(folder + "\\" + name) does,
// without a look-up of the whole path for each name the folder spells
// exactly. Other names are looked up in the folder only where a file may
// stand under them: one the listing spells in another letter case (a file
// system that ignores it), or any once the folder changed since the listing
// (a file made since). A name of neither kind costs no look-up.
class FolderFiles
{
public:
    explicit FolderFiles(const std::string &windowsFolder);
    ~FolderFiles();
    FolderFiles(const FolderFiles &) = delete;
    FolderFiles &operator=(const FolderFiles &) = delete;

    // For a plain name in Windows-1252.
    bool fileExists(const std::string &name) const;
    // The size of the file a plain name in Windows-1252 names there (links
    // followed), looked up by its name in the folder; nothing for no file.
    std::optional<std::uint64_t> fileSize(const std::string &name) const;
    // The names of the listing that have the form of a copy's temporary file.
    const std::vector<std::string> &copyTemporaries() const { return m_copyTemporaries; }

private:
    std::string m_prefix;               // the folder's Windows path and its closing '\\'
    int m_fd = -1;                      // the folder, for the entries whose kind needs a look (links)
    std::string m_names;                // the native names, one after the other
    NameIndex m_index;                  // of views into m_names
    std::vector<unsigned char> m_kinds; // each name's kind as the folder tells it, by its number
    std::vector<std::uint64_t> m_sizes; // each name's size, where the listing tells it (Windows)
    std::vector<std::string> m_copyTemporaries;
    // Linux: the listing's names in small letters, made at the first name
    // the listing does not spell; the folder's change time when listed.
    mutable std::string m_foldedNames;
    mutable std::optional<NameIndex> m_folded;
    std::int64_t m_listedChange[2] = {-1, -1};

    bool mayStandUnder(const std::string &native) const;
};

// CopyFileA with a cancel flag: when another thread sets it, the copy stops
// between two steps, its temporary file is removed, nothing stands under the
// new name, and the call fails with ERROR_REQUEST_ABORTED. With sourceIsUtf8
// the existing file's path is spelt in UTF-8 (toNativePathUtf8); the new
// name stays in Windows-1252. Sets the last error as the file calls do.
BOOL copyFileCancellable(const char *existingFileName, const char *newFileName, const std::atomic<bool> *cancel,
                         bool failIfExists, bool sourceIsUtf8 = false);

// True when the path names a folder (links followed).
bool isFolder(const std::string &windowsPath);
// As isFolder, for a Windows path spelt in UTF-8.
bool isFolderUtf8(const std::string &utf8WindowsPath);

// The two halves of CopyFileA (with failIfExists), for an update that makes
// many copies durable together: copyToTemporary writes the copy into a
// temporary file beside the target and closes it (with flush, its data is on
// the disk as well); placeCopy renames it to the target without replacing, and
// removes it when that fails: a taken name fails there, not before the copy
// (the caller knows its names free). Until then the target name is untouched,
// and a copy that is not placed must be dropped. Failures set errno and the
// last error. With sourceIsUtf8 the existing file's path is spelt in UTF-8, as
// for CopyFileExA.
struct PendingCopy
{
    std::string temporary; // native paths
    std::string target;
    bool failIfExists = true;
};
std::optional<PendingCopy> copyToTemporary(const char *existingFileName, const char *newFileName,
                                           const std::atomic<bool> *cancel, bool flush, bool sourceIsUtf8 = false);
bool placeCopy(const PendingCopy &copy);
void dropCopy(const PendingCopy &copy);

// Flushes to the disk everything written to the file system that holds a
// folder (a Windows path): on Linux syncfs through a handle opened when the
// object is made, so that a write-back error since then fails the flush. On
// Windows, which has no such flush for programs, each file is flushed by
// itself (flushEachFile()).
class FileSystemFlush
{
public:
    explicit FileSystemFlush(const std::string &windowsFolder);
    ~FileSystemFlush();
    FileSystemFlush(const FileSystemFlush &) = delete;
    FileSystemFlush &operator=(const FileSystemFlush &) = delete;

    // True where one flush of the file system does not reach every file's
    // data (a file system in user space, or a folder that could not be
    // opened): each file must then be flushed by itself.
    bool flushEachFile() const { return m_flushEachFile; }
    // Marks the flush as a step of the run; call on the run's own thread just
    // before flush(), which may run on another.
    void announce() const;
    // Waits until the file system's data is on the disk; false on an error
    // (errno), a write-back error of any file since the object was made included.
    bool flush() const;

private:
    int m_fd = -1;
    bool m_flushEachFile = true;
};

// True for a name of the form CopyFileA gives its temporary files.
bool isCopyTemporaryName(const std::string &name);

// Removes leftover temporary files of interrupted copies from a folder
// (Windows path): those of the names a listing of it gave (FolderFiles), so
// the folder is not read again. Touches only names for which
// isCopyTemporaryName holds; a name that is no longer a temporary file there
// (gone, a link, a folder) is left alone.
void removeCopyTemporaries(const std::string &windowsFolder, const std::vector<std::string> &names);

// The names of a folder's entries as the folder spells them, in Windows-1252
// ("." and ".." left out); empty when the folder cannot be read.
std::vector<std::string> folderEntryNames(const std::string &windowsFolder);

// Device and inode of the file a Windows path names (symbolic links followed);
// nothing when there is no such file. Two paths name one file exactly when
// their identities are equal (on FAT, names differing in letter case do, but
// FAT through FUSE may give each spelling a number of its own).
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};
std::optional<FileIdentity> fileIdentity(const std::string &windowsPath);

// The size in bytes of the file a Windows path names; nothing for a missing
// path or a folder. With followLinks false a symbolic link counts as itself
// (what deleting the name frees), not as the file it leads to.
std::optional<std::uint64_t> fileSize(const std::string &windowsPath, bool followLinks = true);
// The sizes of many files, such as a playlist's sources: as fileSize (links
// followed), with each drive's root found once instead of for every path.
class FileSizes
{
public:
    // For a Windows path in Windows-1252, or with utf8 in UTF-8.
    std::optional<std::uint64_t> of(const std::string &windowsPath, bool utf8 = false);

private:
    std::unordered_map<char, std::optional<std::string>> m_roots; // drive letter -> native root
};

// As fileSize (links followed), for a Windows path spelt in UTF-8 (toNativePathUtf8).
std::optional<std::uint64_t> fileSizeUtf8(const std::string &utf8WindowsPath);

// An exclusive lock on a file, for work that only one process may do at a
// time; held until release() or the object's end. Another holder is told at
// once, never waited for. The file's name may take another file (a rename
// over it) while the lock is held.
//
// On Linux the lock is flock on the file itself. It belongs to the file, not
// its name: when the name takes another file while the lock is being taken,
// the file that then has the name is locked instead. On Windows, which
// refuses to replace a file that is held open, the lock is the sole open of
// a file beside it, the file's name with ".lock" added, which goes when the
// lock ends (also when the process does).
class ExclusiveFileLock
{
public:
    enum class Outcome {
        Taken,
        Busy,     // someone else holds it
        NotTaken, // the file cannot be opened, or its file system has no locks
    };

    ExclusiveFileLock() = default;
    ~ExclusiveFileLock() { release(); }
    ExclusiveFileLock(const ExclusiveFileLock &) = delete;
    ExclusiveFileLock &operator=(const ExclusiveFileLock &) = delete;

    // Locks the file at a Windows path. With create, a missing file is made
    // (empty) first; release() removes it again when it is still that empty file.
    Outcome take(const std::string &windowsPath, bool create);
    // After the holder put another file under the name (a rename over it),
    // locks that file instead; the file locked before is let go only then.
    Outcome follow();
    void release();
    // The file was made by take().
    bool madeFile() const { return m_created; }

private:
    int m_fd = -1; // a file descriptor, or the C runtime's file number on Windows
    bool m_created = false;
    std::string m_windowsPath;
};
