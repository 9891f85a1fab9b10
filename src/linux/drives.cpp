#include "linux/drives.h"

#include "linux/nativepaths.h"

#include "linux/windowsdir.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr char kProcMountTable[] = "/proc/self/mountinfo";
constexpr long kProcSuperMagic = 0x9fa0;

std::string lastPartOf(const std::string &path)
{
    if (path == "/")
        return path;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> resolved(const std::string &path)
{
    char *real = realpath(path.c_str(), nullptr);
    if (!real)
        return std::nullopt;
    std::string result = real;
    std::free(real);
    return result;
}

bool isFolder(const std::string &path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string readWhole(int fd)
{
    std::string text;
    if (lseek(fd, 0, SEEK_SET) < 0)
        return text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// The letters worked out last, and what they were worked out from.
class DriveTable
{
public:
    std::mutex mutex;

    void setSource(const std::string &path, const std::vector<std::string> &roots)
    {
        closeTable();
        m_tablePath = path;
        m_roots.emplace();
        for (const std::string &root : roots)
            m_roots->push_back(withoutTrailingSlashes(root));
        m_letters.clear();
        m_valid = false;
    }

    const std::string &tablePath() const { return m_tablePath; }

    // Brings the letters up to date with the mount table and drives/.
    const std::vector<VolumeLetter> &letters()
    {
        const bool tableChanged = readTableIfChanged();
        refreshEntries();
        if (tableChanged || !m_mountPointsKnown)
            lookAtMountPoints(); // a link of drives/ that dangled may lead to a volume mounted since
        if (tableChanged || m_lettersStale || !m_valid) {
            if (!m_roots)
                m_roots = defaultMediaRoots();
            m_letters = assignDriveLetters(m_letters, m_mounts, *m_roots, m_takenLetters, m_takenMountPoints);
            m_valid = true;
            m_lettersStale = false;
        }
        return m_letters;
    }

    bool hasEntry(char letter)
    {
        refreshEntries();
        return m_takenLetters.find(letter) != std::string::npos;
    }

private:
    void closeTable()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
        m_mounts.clear();
    }

    // The kernel's table is kept open: poll tells when it changed since the
    // last look, which spares reading it before every file operation. Any
    // other file (a test's table) is read anew each time.
    bool readTableIfChanged()
    {
        if (m_fd >= 0) {
            pollfd p{m_fd, POLLPRI, 0};
            if (poll(&p, 1, 0) <= 0 || (p.revents & (POLLPRI | POLLERR)) == 0)
                return false;
            m_mounts = parseMountInfo(readWhole(m_fd));
            return true;
        }
        const int fd = open(m_tablePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const bool had = !m_mounts.empty();
            m_mounts.clear();
            return had;
        }
        struct statfs fsInfo
        {
        };
        const bool fromKernel = fstatfs(fd, &fsInfo) == 0 && static_cast<long>(fsInfo.f_type) == kProcSuperMagic;
        if (fromKernel) {
            // Takes the pending change note, so the next poll reports only later changes.
            pollfd p{fd, POLLPRI, 0};
            poll(&p, 1, 0);
        }
        std::vector<MountEntry> mounts = parseMountInfo(readWhole(fd));
        if (fromKernel)
            m_fd = fd;
        else
            close(fd);
        const bool changed = !m_valid || mounts.size() != m_mounts.size()
                             || !std::equal(mounts.begin(), mounts.end(), m_mounts.begin(),
                                            [](const MountEntry &a, const MountEntry &b) {
                                                return a.id == b.id && a.device == b.device && a.root == b.root
                                                       && a.mountPoint == b.mountPoint;
                                            });
        m_mounts = std::move(mounts);
        return changed;
    }

    void refreshEntries()
    {
        if (!entriesFolderChanged())
            return;
        lookAtEntries();
        m_lettersStale = true;
    }

    // True when drives/ is another folder than last time, or was changed (an
    // entry added, removed or replaced) since. The folder is held open, so
    // that asking costs no walk along its path: this is asked before every
    // file operation on a drive.
    bool entriesFolderChanged()
    {
        // The Windows directory follows XDG_CONFIG_HOME and HOME; while they
        // stay, so does the folder, and its path need not be made again.
        const char *xdg = std::getenv("XDG_CONFIG_HOME");
        const char *home = std::getenv("HOME");
        const bool sameEnvironment = m_entriesKnown && sameText(xdg, m_xdg) && sameText(home, m_home);
        if (!sameEnvironment) {
            m_xdg = xdg ? std::optional<std::string>(xdg) : std::nullopt;
            m_home = home ? std::optional<std::string>(home) : std::nullopt;
        }
        std::string rebuilt;
        if (!sameEnvironment)
            rebuilt = windowsDirectory() + "/drives";
        const std::string &folder = sameEnvironment ? m_entriesFolder : rebuilt;
        struct stat st
        {
        };
        bool reopen = m_entriesFd < 0 || folder != m_entriesFolder;
        // A folder removed since (no links left) may have been made anew.
        if (!reopen && (fstat(m_entriesFd, &st) != 0 || st.st_nlink == 0))
            reopen = true;
        if (reopen) {
            if (m_entriesFd >= 0)
                close(m_entriesFd);
            m_entriesFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_entriesFd >= 0 && fstat(m_entriesFd, &st) != 0) {
                close(m_entriesFd);
                m_entriesFd = -1;
            }
        }
        const bool there = m_entriesFd >= 0;
        const bool same = m_entriesKnown && folder == m_entriesFolder && there == m_entriesThere
                          && (!there
                              || (st.st_dev == m_entriesStat.st_dev && st.st_ino == m_entriesStat.st_ino
                                  && st.st_mtim.tv_sec == m_entriesStat.st_mtim.tv_sec
                                  && st.st_mtim.tv_nsec == m_entriesStat.st_mtim.tv_nsec));
        m_entriesKnown = true;
        if (!sameEnvironment)
            m_entriesFolder = folder;
        m_entriesThere = there;
        m_entriesStat = st;
        return !same;
    }

    // The letters of the entries in drives/. The folders they lead to are
    // looked up only when the automatic letters are needed.
    void lookAtEntries()
    {
        m_takenLetters.clear();
        m_takenMountPoints.clear();
        m_mountPointsKnown = false;
        if (m_entriesFd < 0)
            return;
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            const char name[3] = {letter, ':', 0};
            struct stat st
            {
            };
            if (fstatat(m_entriesFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                m_takenLetters += letter;
        }
    }

    // The folders the entries of drives/ lead to: no volume mounted there gets
    // a letter of its own.
    void lookAtMountPoints()
    {
        m_takenMountPoints.clear();
        for (const char letter : m_takenLetters) {
            if (const auto target = resolved(m_entriesFolder + '/' + letter + ':'))
                m_takenMountPoints.push_back(*target);
        }
        m_mountPointsKnown = true;
    }

    std::string m_tablePath = kProcMountTable;
    // Made on first use: the user's name may take a look-up in the system's
    // user database, which a program that only uses drives/ never needs.
    std::optional<std::vector<std::string>> m_roots;
    int m_fd = -1;
    std::vector<MountEntry> m_mounts;
    bool m_valid = false;

    static bool sameText(const char *now, const std::optional<std::string> &before)
    {
        return now ? before && *before == now : !before;
    }

    bool m_entriesKnown = false;
    std::optional<std::string> m_xdg;
    std::optional<std::string> m_home;
    int m_entriesFd = -1;
    bool m_lettersStale = false;
    std::string m_entriesFolder;
    bool m_entriesThere = false;
    struct stat m_entriesStat
    {
    };
    std::string m_takenLetters;
    std::vector<std::string> m_takenMountPoints;
    bool m_mountPointsKnown = false;

    std::vector<VolumeLetter> m_letters;
};

DriveTable &driveTable()
{
    static DriveTable table;
    return table;
}

} // namespace

std::vector<std::string> defaultMediaRoots()
{
    std::string user;
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name)
        user = pw->pw_name;
    else if (const char *name = std::getenv("USER"); name && *name)
        user = name;
    std::vector<std::string> roots;
    if (!user.empty() && user.find('/') == std::string::npos)
        roots.push_back("/media/" + user);
    roots.push_back("/media");
    if (!user.empty() && user.find('/') == std::string::npos)
        roots.push_back("/run/media/" + user);
    return roots;
}

std::string mountTablePath()
{
    DriveTable &table = driveTable();
    std::lock_guard lock(table.mutex);
    return table.tablePath();
}

void setMountTableForTesting(const std::string &path, const std::vector<std::string> &mediaRoots)
{
    DriveTable &table = driveTable();
    std::lock_guard lock(table.mutex);
    table.setSource(path, mediaRoots);
}

void resetMountTableForTesting()
{
    setMountTableForTesting(kProcMountTable, defaultMediaRoots());
}

std::optional<std::string> automaticDriveRoot(char letter)
{
    const char lower = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
    if (lower < 'a' || lower > 'z')
        return std::nullopt;
    DriveTable &table = driveTable();
    std::lock_guard lock(table.mutex);
    for (const VolumeLetter &volume : table.letters()) {
        if (volume.letter == lower)
            return volume.mountPoint;
    }
    if (lower == 'z')
        return std::string("/");
    return std::nullopt;
}

bool hasDriveEntry(char letter)
{
    const char lower = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
    if (lower < 'a' || lower > 'z')
        return false;
    DriveTable &table = driveTable();
    std::lock_guard lock(table.mutex);
    return table.hasEntry(lower);
}

std::vector<MappedDrive> mappedDrives()
{
    std::vector<MappedDrive> drives;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        MappedDrive drive;
        drive.letter = static_cast<char>(letter - 'a' + 'A');
        if (hasDriveEntry(letter)) {
            drive.kind = DriveKind::Entry;
            drive.root = driveFolder(letter);
        } else if (const auto root = automaticDriveRoot(letter)) {
            drive.kind = *root == "/" && letter == 'z' ? DriveKind::FileSystemRoot : DriveKind::Volume;
            drive.root = *root;
        } else {
            continue;
        }
        if (!isFolder(drive.root))
            continue;
        drive.resolvedRoot = resolved(drive.root).value_or(drive.root);
        drive.label = lastPartOf(drive.resolvedRoot);
        drives.push_back(std::move(drive));
    }
    return drives;
}
