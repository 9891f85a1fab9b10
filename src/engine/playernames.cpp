/*
 * Makes the names that titles and playlists get on the player, working on single Windows-1252
 * bytes, so a size in bytes is also a count of characters. A source name goes through
 * playerFileName first; NameCandidates then takes the result with the source path and computes
 * each alternative on demand from its number. The functions share no state and touch no disk, so
 * whether a name is free is for the caller to test, with foldCase making both sides comparable.
 */
#include "engine/playernames.h"

#include "common/cp1252.h"
#include "common/xmltext.h"
#include "texts.h"

namespace engine {

namespace {

constexpr std::string_view kForbidden = "\\/:*?\"<>|";
// A folder name longer than this is cut in a name made from it.
constexpr std::size_t kMaxAlbumBytes = 64;

bool forbiddenInName(char ch)
{
    // Without the cast, a signed char would make bytes from 0x80 up negative, and accented letters
    // would count as control characters.
    return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F || kForbidden.find(ch) != std::string_view::npos;
}

std::string withoutForbidden(std::string_view text)
{
    std::string out(text);
    for (char &ch : out) {
        if (forbiddenInName(ch))
            ch = '_';
    }
    return out;
}

// Windows drops a trailing dot or blank from a name; FAT cannot hold one.
void mendEnd(std::string &name)
{
    // Mending the last byte is enough: "a.." becomes "a._", which no longer ends in a dot.
    if (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.back() = '_';
}

} // namespace

bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The length is given because the set holds a NUL, where a bare literal would end.
    static constexpr std::string_view kNotInAName("\\/:\r\n\0", 6);
    return name.find_first_of(kNotInAName) == std::string_view::npos;
}

std::string foldCase(std::string_view name)
{
    std::string folded(name);
    for (char &ch : folded) {
        const auto c = static_cast<unsigned char>(ch);
        // 0xD7, the multiplication sign, sits among the capitals; adding 0x20 would make it equal
        // to the division sign.
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            ch = static_cast<char>(c + 0x20);
        else if (c == 0x8A || c == 0x8C || c == 0x8E)
            ch = static_cast<char>(c + 0x10);
        else if (c == 0x9F)
            ch = static_cast<char>(0xFF);
    }
    return folded;
}

std::string playerFileName(std::string_view sourceName)
{
    if (sourceName.empty() || sourceName == "." || sourceName == "..")
        return {};
    std::string name = withoutForbidden(sourceName);
    if (name.size() > kMaxNameBytes) {
        const std::size_t dot = name.rfind('.');
        const std::size_t extension = dot != std::string::npos && dot > 0 && name.size() - dot <= 16 ? name.size() - dot
                                                                                                     : 0;
        // The cut falls just before the extension: 300 bytes ending in ".mp3" lose 45 from
        // position 251, leaving 251 + 4 = 255.
        name.erase(kMaxNameBytes - extension, name.size() - kMaxNameBytes);
    }
    // Comes after the cut, which may itself leave a dot or blank at the end.
    mendEnd(name);
    return name;
}

NameCandidates::NameCandidates(std::string name, std::string_view sourcePath) : m_name(std::move(name))
{
    const std::size_t dot = m_name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    m_stem = hasExtension ? m_name.substr(0, dot) : m_name;
    m_extension = hasExtension ? m_name.substr(dot) : std::string();

    const std::size_t nameStart = sourcePath.rfind('\\');
    if (nameStart != std::string_view::npos && nameStart > 0) {
        const std::string_view folders = sourcePath.substr(0, nameStart);
        const std::size_t folderStart = folders.rfind('\\');
        // For "C:\Sing.mp3" the folders are just "C:", without a backslash, so a drive never
        // serves as album.
        const std::string_view folder = folderStart == std::string_view::npos ? std::string_view()
                                                                              : folders.substr(folderStart + 1);
        if (!folder.empty() && folder != "." && folder != "..")
            m_album = withoutForbidden(folder.substr(0, kMaxAlbumBytes));
    }
}

std::string NameCandidates::operator[](std::size_t number) const
{
    if (number == 0)
        return m_name;
    std::string suffix;
    if (!m_album.empty()) {
        suffix = " (" + m_album + ")";
        if (number > 1)
            suffix += " (" + std::to_string(number) + ")";
    } else {
        // The plain name counts as the first, so number 1 gives "(2)".
        suffix = " (" + std::to_string(number + 1) + ")";
    }
    std::string stem = m_stem;
    // The min keeps the unsigned subtraction from wrapping. " (Swing Classics)" and ".mp3" take 17
    // + 4 bytes, leaving 234 for the stem.
    const std::size_t room = kMaxNameBytes - std::min(kMaxNameBytes, suffix.size() + m_extension.size());
    if (stem.size() > room)
        stem.resize(room);
    std::string name = stem + suffix + m_extension;
    mendEnd(name);
    return name;
}

bool isPlaylistFileName(std::string_view name)
{
    const std::string_view suffix = texts::PlaylistFileSuffix;
    // Only the name's end is folded, so the suffix constant must be in small letters. A name that
    // is the suffix alone does not count.
    return name.size() > suffix.size() && foldCase(name.substr(name.size() - suffix.size())) == suffix;
}

std::string playlistFileNameFor(const std::string &playlistName)
{
    // A name that is not UTF-8 stands as its bytes, as the chooser shows it.
    const std::optional<std::string> decoded = decodeXmlText(playlistName);
    std::string name = decoded ? utf8ToCp1252(*decoded) : playlistName;
    for (char &ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || kForbidden.find(ch) != std::string_view::npos)
            ch = '_';
    }
    return name + texts::PlaylistFileSuffix;
}

} // namespace engine
