#include "linux/paths.h"

#include "common/cp1252.h"
#include "linux/drives.h"
#include "linux/windowsdir.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool hasDrive(std::string_view path)
{
    return path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':';
}

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

namespace {

// The entry may be a link to the drive's root or a folder; anything else, a
// dangling link included, is a drive that is not there.
bool driveIsThere(const std::string &folder)
{
    struct stat st
    {
    };
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The native folder that stands for a drive's root: its entry in drives/ when
// it has one (there or not), else its automatic root. A letter with neither
// gives its missing entry, through which every file operation fails.
std::string driveBase(char letter, bool &automatic)
{
    std::string entry = driveFolder(letter);
    automatic = false;
    if (hasDriveEntry(letter))
        return entry;
    if (std::optional<std::string> root = automaticDriveRoot(letter)) {
        automatic = true;
        return std::move(*root);
    }
    return entry;
}

std::optional<std::string> convert(std::string_view windowsPath, bool verifyDrive, PathText text)
{
    if (windowsPath.empty())
        return std::nullopt;

    std::string base;
    std::string_view rest = windowsPath;
    if (hasDrive(windowsPath)) {
        bool automatic = false;
        base = driveBase(windowsPath[0], automatic);
        if (verifyDrive && !driveIsThere(base))
            return std::nullopt;
        rest.remove_prefix(2);
    }

    // "E:foo" counts as "E:\foo"; a path without a drive is relative to the
    // working directory, so leading separators carry no meaning either way.
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && isSeparator(rest[i]))
            ++i;
        std::size_t start = i;
        while (i < rest.size() && !isSeparator(rest[i]))
            ++i;
        std::string_view part = rest.substr(start, i - start);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }

    // The drive's root is the entry itself: nothing below it would fail for a
    // missing drive.
    if (!verifyDrive && !base.empty() && parts.empty() && !driveIsThere(base))
        return std::nullopt;

    std::string native = base;
    for (std::string_view part : parts) {
        if (!native.empty() && native.back() != '/')
            native += '/';
        if (text == PathText::Utf8)
            native += part;
        else
            native += cp1252ToUtf8(part);
    }
    if (native.empty())
        native = ".";
    return native;
}

} // namespace

std::optional<std::string> toNativePath(std::string_view windowsPath)
{
    return convert(windowsPath, true, PathText::Cp1252);
}

std::optional<std::string> toNativePathUtf8(std::string_view utf8WindowsPath)
{
    return convert(utf8WindowsPath, true, PathText::Utf8);
}

std::optional<std::string> toNativePathUnverified(std::string_view windowsPath, PathText text)
{
    return convert(windowsPath, false, text);
}

namespace {

std::optional<std::string> resolved(const std::string &nativePath)
{
    char *real = realpath(nativePath.c_str(), nullptr);
    if (!real)
        return std::nullopt;
    std::string result = real;
    std::free(real);
    return result;
}

bool isWithin(const std::string &path, const std::string &root)
{
    if (root == "/")
        return true;
    return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

// True when the folder lies below the drive's entry and is reached from it
// through folders only: every part below the entry is a folder, not a link.
// Native paths hold no "..", so such a folder is inside the drive's root
// whatever the entry leads to. One lstat per part (a music folder has one or
// two), where resolving the whole path reads every link on the way from the
// file system's root; looked at anew on every call, so that a link swapped in
// during a run is seen by the next call.
bool reachedThroughFolders(const std::string &entry, const std::string &folder)
{
    if (folder.size() <= entry.size() || folder.compare(0, entry.size(), entry) != 0 || folder[entry.size()] != '/')
        return false;
    std::string part;
    for (std::size_t at = entry.size() + 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        part.assign(folder, 0, at);
        struct stat st
        {
        };
        if (lstat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

} // namespace

bool landsOnDrive(std::string_view windowsPath, bool followLast)
{
    if (!hasDrive(windowsPath))
        return true;
    const std::optional<std::string> native = convert(windowsPath, false, PathText::Cp1252);
    // The folder that stands for the drive's root: its entry in drives/, the
    // mount point of a volume, or "/" for Z:.
    bool automatic = false;
    const std::string entry = driveBase(windowsPath[0], automatic);
    if (!native || *native == entry)
        return true;

    const std::string folder = native->substr(0, native->rfind('/'));
    // The root is resolved only when a link is on the way, or the last part is one.
    std::optional<std::string> root;
    if (folder != entry && !reachedThroughFolders(entry, folder)) {
        root = resolved(entry);
        if (!root)
            return true;
        const std::optional<std::string> realFolder = resolved(folder);
        if (!realFolder)
            return true;
        if (!isWithin(*realFolder, *root))
            return false;
    }
    if (!followLast)
        return true;

    struct stat st
    {
    };
    if (lstat(native->c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return true;
    if (!root)
        root = resolved(entry);
    if (!root)
        return true;
    const std::optional<std::string> target = resolved(*native);
    return target && isWithin(*target, *root);
}

bool isBareFileName(std::string_view name)
{
    if (name.empty() || hasDrive(name))
        return false;
    for (char c : name) {
        if (isSeparator(c))
            return false;
    }
    return true;
}

std::optional<std::string> windowsPathOf(const std::string &nativePath)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(fs::path(nativePath), ec);
    if (ec || !file.is_absolute())
        return std::nullopt;

    // The drive whose root is the longest beginning of the path; of two with
    // one root, the lower letter. Z:, the file system's root, takes what no
    // other drive holds.
    const MappedDrive *best = nullptr;
    fs::path bestRelative;
    std::size_t bestLength = 0;
    const std::vector<MappedDrive> drives = mappedDrives();
    for (const MappedDrive &drive : drives) {
        const fs::path root(drive.resolvedRoot);
        const fs::path relative = file.lexically_relative(root);
        if (relative.empty() || *relative.begin() == "..")
            continue;
        const std::size_t length = drive.resolvedRoot == "/" ? 0 : drive.resolvedRoot.size();
        if (best && length <= bestLength)
            continue;
        best = &drive;
        bestRelative = relative;
        bestLength = length;
    }
    if (!best)
        return std::nullopt;

    std::string result{best->letter, ':'};
    for (const fs::path &part : bestRelative) {
        if (part == "." || part.empty())
            continue;
        result += '\\';
        result += utf8ToCp1252(part.string());
    }
    if (result.size() == 2)
        result += '\\';
    return result;
}
