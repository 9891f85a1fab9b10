#include "engine/musicfolder.h"

#include "iTunesPlugs.h"
#include "winapi/errors.h"
#include "winapi/fileapi.h"
#include "linux/paths.h"

#include <sys/stat.h>

namespace {

constexpr std::string_view kMusicFolderKey = "<key>Music Folder</key><string>";
constexpr std::string_view kStringClose = "</string>";
// Skipped as in a Location line: "file://localhost/".
constexpr std::size_t kUrlPrefixLength = 17;

bool folderIsThere(const std::string &windowsPath)
{
    const std::optional<std::string> native = toNativePath(windowsPath);
    struct stat st{};
    return native && stat(native->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
    try {
        folder = ReplaceAll(DecodeLocation(std::string(value)), "/", "\\");
    } catch (const EConvertError &) {
        return; // a folder that cannot be decoded moves no track; its tracks fail by themselves
    }
    while (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    const std::size_t nameStart = folder.rfind('\\');
    const std::string name = nameStart == std::string::npos ? folder : folder.substr(nameStart + 1);
    if (name.empty() || name == "." || name == ".." || (name.size() == 2 && name[1] == ':'))
        return; // a drive's root: nothing beside the library stands for it
    m_folder = folder;
    if (folderIsThere(m_folder))
        return;

    const std::size_t slash = libraryPath.find_last_of("\\/");
    m_replacement = name;
    if (slash != std::string::npos)
        m_replacement = ReplaceAll(libraryPath.substr(0, slash), "/", "\\") + "\\" + name;
}

std::string MusicFolder::relocate(std::string path) const
{
    if (m_replacement.empty() || !startsWithFolder(path, m_folder))
        return path;
    std::string moved = m_replacement + path.substr(m_folder.size());
    return fileExists(moved) ? moved : path;
}

} // namespace engine
