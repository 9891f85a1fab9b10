// The mount table's lines and the letters the volumes get: the parsing and
// the assignment, without the file system.
#include "linux/drives.h"

#include "linux/nativepaths.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// "\040" and its kind: the kernel writes blank, tab, line end and backslash
// in paths as a backslash and three octal digits.
std::string decodeOctalEscapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs three octal digits after the backslash; anything else stays as it stands. "\040"
        // gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (text[i] == '\\' && i + 3 < text.size() && isOctal(text[i + 1]) && isOctal(text[i + 2])
            && isOctal(text[i + 3])) {
            const int value = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
            // Three octal digits reach 511, a byte only 255: "\400" and above are kept as text.
            if (value <= 0xFF) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A run of blanks separates once, so no field is empty. The fields are views into `line` and must
// not outlive its text.
std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Digits only, no sign. Nine of them at most, so that the sum stays within a 32-bit int; on false
// `value` may be half filled.
bool toInt(std::string_view text, int &value)
{
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text)
{
    std::vector<MountEntry> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // Split before decoding: a blank inside a path is still "\040" here and cannot cut the
        // path in two.
        const std::vector<std::string_view> fields = fieldsOf(text.substr(start, end - start));
        // Moved on before the checks below, whose `continue` would otherwise read the same line
        // for ever.
        start = end + 1;

        // id parent major:minor root mount-point options [optional...] - type source super-options
        const auto optionalFields = fields.begin()
                                    + static_cast<std::ptrdiff_t>(std::min<std::size_t>(6, fields.size()));
        // The number of optional fields varies, so type and source are found from the "-". The
        // search starts at the seventh field, so that a "-" in an earlier one is not taken for it.
        const auto separator = std::find(optionalFields, fields.end(), std::string_view("-"));
        if (fields.size() < 9 || separator == fields.end() || fields.end() - separator < 3)
            continue;
        MountEntry entry;
        if (!toInt(fields[0], entry.id) || !toInt(fields[1], entry.parentId))
            continue;
        entry.device = std::string(fields[2]);
        entry.root = decodeOctalEscapes(fields[3]);
        entry.mountPoint = decodeOctalEscapes(fields[4]);
        entry.fsType = decodeOctalEscapes(*(separator + 1));
        entry.source = decodeOctalEscapes(*(separator + 2));
        if (entry.mountPoint.empty() || entry.mountPoint.front() != '/')
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Two passes: volumes that held a letter first, then the rest. Nothing is remembered here; letters
// last only when the caller hands the result back as `previous`. The result is in the order of
// giving, not of letters.
std::vector<VolumeLetter> assignDriveLetters(const std::vector<VolumeLetter> &previous,
                                             const std::vector<MountEntry> &mounts,
                                             const std::vector<std::string> &mediaRoots, std::string_view takenLetters,
                                             const std::vector<std::string> &takenMountPoints)
{
    std::vector<std::string> roots;
    for (const std::string &root : mediaRoots)
        roots.push_back(withoutTrailingSlashes(root));
    const auto isRoot = [&](const std::string &path) {
        return std::find(roots.begin(), roots.end(), path) != roots.end();
    };

    // The volumes in mount order, each with its first visible mount point.
    struct Volume
    {
        std::string key;
        std::string mountPoint;
    };
    std::vector<Volume> volumes;
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        const MountEntry &mount = mounts[i];
        const std::string mountPoint = withoutTrailingSlashes(mount.mountPoint);
        // With the roots /media and /media/anna, /media/anna/PLAYER passes, while /media/anna
        // (itself a root) and /media/anna/PLAYER/x do not.
        if (isRoot(mountPoint) || !isRoot(parentOf(mountPoint)))
            continue;
        const bool hidden = std::any_of(
            mounts.begin() + static_cast<std::ptrdiff_t>(i) + 1, mounts.end(),
            [&](const MountEntry &later) { return withoutTrailingSlashes(later.mountPoint) == mountPoint; });
        if (hidden)
            continue;
        // The mount point is left out of the key, so a volume mounted elsewhere later is still
        // recognised in `previous`.
        std::string key = mount.device + ' ' + mount.root;
        const bool known = std::any_of(volumes.begin(), volumes.end(), [&](const Volume &v) { return v.key == key; });
        if (known)
            continue;
        // Compared as given: the caller's mount points must come without trailing slashes.
        if (std::find(takenMountPoints.begin(), takenMountPoints.end(), mountPoint) != takenMountPoints.end())
            continue;
        volumes.push_back({std::move(key), mountPoint});
    }

    std::vector<VolumeLetter> result;
    // Letters are compared exactly, so `takenLetters` must be lower case.
    std::string used(takenLetters);
    used += 'z'; // the file system's root, or the entry "z:"
    // Runs before free letters are given out, or a newcomer could take a held one. With d and e
    // held, d's volume gone and a new one mounted, e stays and the newcomer gets d.
    for (const VolumeLetter &held : previous) {
        const auto volume = std::find_if(volumes.begin(), volumes.end(),
                                         [&](const Volume &v) { return v.key == held.volume; });
        // A volume whose old letter is now taken stays in `volumes` and gets another one below.
        if (volume == volumes.end() || used.find(held.letter) != std::string::npos)
            continue;
        result.push_back({held.letter, volume->key, volume->mountPoint});
        used += held.letter;
        // An empty key can serve as the mark, since a real one holds at least the blank.
        volume->key.clear(); // placed
    }
    for (const Volume &volume : volumes) {
        if (volume.key.empty())
            continue;
        char letter = 'd';
        while (letter < 'z' && used.find(letter) != std::string::npos)
            ++letter;
        if (letter == 'z')
            break; // more volumes than letters: the later ones get none
        result.push_back({letter, volume.key, volume.mountPoint});
        used += letter;
    }
    return result;
}
