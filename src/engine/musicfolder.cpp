#include "engine/musicfolder.h"

#include "common/cp1252.h"
#include "engine/texthelpers.h"
#include "winapi/errors.h"
#include "winapi/files.h"

namespace {

constexpr std::string_view kMusicFolderKey = "<key>Music Folder</key><string>";
constexpr std::string_view kStringClose = "</string>";
// Skipped as in a Location line: "file://localhost/".
constexpr std::size_t kUrlPrefixLength = 17;

void dropTrailingSeparators(std::string &path)
{
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
}

std::string lastPart(const std::string &path)
{
    const std::size_t separator = path.rfind('\\');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Windows compares paths without regard to letter case.
bool startsWithFolder(const std::string &path, const std::string &folder)
{
    if (path.size() <= folder.size() || path[folder.size()] != '\\')
        return false;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (asciiLower(path[i]) != asciiLower(folder[i]))
            return false;
    }
    return true;
}

} // namespace

namespace engine {

bool MusicFolder::isMusicFolderLine(std::string_view line)
{
    return line.find(kMusicFolderKey) != std::string_view::npos;
}

MusicFolder::MusicFolder(std::string_view line, const std::string &libraryPath)
{
    const std::size_t key = line.find(kMusicFolderKey);
    if (key == std::string_view::npos)
        return;
    std::string_view value = line.substr(key + kMusicFolderKey.size());
    value = value.substr(0, value.find(kStringClose));
    if (value.size() <= kUrlPrefixLength)
        return;
    value.remove_prefix(kUrlPrefixLength);

    std::string folder;
    std::string exactFolder;
    bool outside = false;
    try {
        folder = pathOfLocation(value, outside);
        if (outside)
            outsideCp1252Paths(value, folder, exactFolder);
        else
            exactFolder = cp1252ToUtf8(folder);
    } catch (const EConvertError &) {
        return; // a folder that cannot be decoded moves no track; its tracks fail by themselves
    }
    dropTrailingSeparators(folder);
    dropTrailingSeparators(exactFolder);
    const std::string name = lastPart(folder);
    if (name.empty() || name == "." || name == ".." || (name.size() == 2 && name[1] == ':'))
        return; // a drive's root: nothing beside the library stands for it
    m_folder = std::move(folder);
    m_exactFolder = std::move(exactFolder);
    m_folderOutsideCp1252 = outside;

    const std::size_t slash = libraryPath.find_last_of("\\/");
    if (slash == std::string::npos) {
        m_beside = name;
        m_exactBeside = lastPart(m_exactFolder);
    } else {
        const std::string libraryFolder = ReplaceAll(libraryPath.substr(0, slash), "/", "\\");
        m_beside = libraryFolder + "\\" + name;
        m_exactBeside = cp1252ToUtf8(libraryFolder) + "\\" + lastPart(m_exactFolder);
    }
    // The two looks of the whole run: the tracks themselves are not looked at.
    m_moves = !isFolderUtf8(m_exactFolder) && isFolderUtf8(m_exactBeside);
}

void MusicFolder::relocate(PlaylistEntry &entry) const
{
    if (!m_moves)
        return;
    if (entry.outsideCp1252) {
        // The two spellings hold the same characters one for one, so the
        // folder's "_" spelling is as long as the part of the path it stands for.
        if (!startsWithFolder(entry.exactPath, m_exactFolder))
            return;
        entry.exactPath.replace(0, m_exactFolder.size(), m_exactBeside);
        entry.path.replace(0, m_folder.size(), m_beside);
    } else if (!m_folderOutsideCp1252 && startsWithFolder(entry.path, m_folder)) {
        entry.path.replace(0, m_folder.size(), m_beside);
    }
}

} // namespace engine
