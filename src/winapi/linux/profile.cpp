#include "winapi/profile.h"

#include "common/cp1252.h"
#include "linux/paths.h"
#include "winapi/faults.h"
#include "winapi/profiletext.h"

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

// The file is edited as text: a write replaces only the changed line or
// inserts only the new lines, and every other byte stays as it was. A file
// that starts with FF FE is UTF-16LE and is edited in 16-bit units, so its
// other lines survive even where the ANSI code page has no character for them.

namespace {

using namespace profiletext;

// --- encodings ---------------------------------------------------------------

std::u16string toUtf16(const std::string &ansi)
{
    std::u16string out;
    out.reserve(ansi.size());
    for (char c : ansi)
        out += static_cast<char16_t>(cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string toAnsi(const std::u16string &units)
{
    std::string out;
    out.reserve(units.size());
    for (char16_t u : units) {
        int b = (u >= 0xD800 && u <= 0xDFFF) ? -1 : unicodeToCp1252(u);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::u16string unitsFromBytes(const std::string &bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i])
                                       | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return units;
}

std::string bytesFromUnits(const std::u16string &units)
{
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

bool isUtf16(const std::string &bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
           && static_cast<unsigned char>(bytes[1]) == 0xFE;
}

// --- files -------------------------------------------------------------------

mode_t currentUmask()
{
    // umask can only be read by setting it; set it straight back.
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

std::optional<std::string> nativeProfilePath(const char *fileName)
{
    if (!fileName || !*fileName)
        return std::nullopt;
    if (isBareFileName(fileName))
        return windowsDirectory() + "/" + cp1252ToUtf8(fileName);
    return toNativePath(fileName);
}

enum class LoadResult {
    Loaded,
    Missing,
    Failed
};

LoadResult loadFile(const std::string &path, std::string &bytes)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? LoadResult::Missing : LoadResult::Failed;
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EACCES : errno;
        close(fd);
        errno = err;
        return LoadResult::Failed;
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
            return LoadResult::Failed;
        }
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    return LoadResult::Loaded;
}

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

// A file that Windows would refuse to open for writing: one without any write
// permission bit (the read-only attribute; refused for root too), or one that
// this user may not write. The replacing rename would go around both, since
// it needs only the folder to be writable.
bool isReadOnly(const std::string &path)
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
bool replaceFile(const std::string &path, const std::string &bytes)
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

DWORD copyOut(const std::string &text, char *buffer, DWORD size)
{
    std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// NUL-separated names ending in a double NUL; a list that does not fit is cut
// and still ends in two NULs, the result then being size - 2.
DWORD copyList(const std::vector<std::string> &names, char *buffer, DWORD size)
{
    std::string list;
    for (const std::string &name : names) {
        list += name;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

} // namespace

DWORD winapi::GetPrivateProfileStringA(const char *section, const char *key, const char *defaultValue, char *buffer,
                                       DWORD size, const char *fileName)
{
    if (size == 0 || !buffer)
        return 0;

    std::string fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.pop_back();

    std::string bytes;
    std::optional<std::string> path = nativeProfilePath(fileName);
    LoadResult loaded = path ? loadFile(*path, bytes) : LoadResult::Missing;
    if (loaded != LoadResult::Loaded) {
        if (loaded == LoadResult::Missing)
            errno = ENOENT;
        bytes.clear();
    }

    const bool wide = isUtf16(bytes);
    std::u16string units = wide ? unitsFromBytes(bytes) : std::u16string();

    if (!section || !key) {
        std::vector<std::string> names;
        if (wide) {
            std::u16string wsection = section ? trimmed(toUtf16(section)) : std::u16string();
            for (const std::u16string &n : listNames(units, 1, section ? &wsection : nullptr))
                names.push_back(toAnsi(n));
        } else {
            std::string asection = section ? trimmed(std::string(section)) : std::string();
            names = listNames(bytes, 0, section ? &asection : nullptr);
        }
        return copyList(names, buffer, size);
    }

    std::optional<std::string> found;
    if (*key) { // an empty key name is never found
        if (wide) {
            if (auto v = lookup(units, 1, trimmed(toUtf16(section)), trimmed(toUtf16(key))))
                found = toAnsi(*v);
        } else {
            found = lookup(bytes, 0, trimmed(std::string(section)), trimmed(std::string(key)));
        }
    }
    return copyOut(found ? *found : fallback, buffer, size);
}

BOOL winapi::WritePrivateProfileStringA(const char *section, const char *key, const char *value, const char *fileName)
{
    if (!section && !key && !value)
        return 0; // the flush call: nothing is cached, so there is nothing to write
    if (!section) {
        errno = ENOENT;
        return 0;
    }
    if (key && !*key) {
        // An empty key name can never be read back; deleting it finds nothing.
        if (!value)
            return 1;
        errno = EINVAL;
        return 0;
    }
    if (!fileName || !*fileName) {
        errno = EACCES;
        return 0;
    }
    std::optional<std::string> path = nativeProfilePath(fileName);
    if (!path) {
        errno = ENOENT;
        return 0;
    }
    if (isBareFileName(fileName) && !makeFolders(windowsDirectory()))
        return 0;
    // A settings file on a drive that is a link leading off the drive is
    // never written through.
    if (!landsOnDrive(fileName, true)) {
        errno = EACCES;
        return 0;
    }

    std::string bytes;
    LoadResult loaded = loadFile(*path, bytes);
    if (loaded == LoadResult::Failed)
        return 0;
    if (loaded == LoadResult::Loaded && isReadOnly(*path))
        return 0;

    std::optional<std::string> result;
    if (isUtf16(bytes)) {
        std::u16string units = unitsFromBytes(bytes);
        std::u16string wsection = trimmed(toUtf16(section));
        std::u16string wkey = key ? trimmed(toUtf16(key)) : std::u16string();
        std::u16string wvalue = value ? toUtf16(value) : std::u16string();
        if (auto edited = edit(units, 1, wsection, key ? &wkey : nullptr, value ? &wvalue : nullptr)) {
            result = bytesFromUnits(*edited);
            if (bytes.size() % 2 != 0)
                *result += bytes.back(); // an odd last byte stays where it was
        }
    } else {
        std::string asection = trimmed(std::string(section));
        std::string akey = key ? trimmed(std::string(key)) : std::string();
        std::string avalue = value ? std::string(value) : std::string();
        result = edit(bytes, 0, asection, key ? &akey : nullptr, value ? &avalue : nullptr);
    }

    if (!result)
        return 1; // nothing to change
    return replaceFile(*path, *result) ? 1 : 0;
}
