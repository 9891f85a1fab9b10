#pragma once
// The names titles take in the music folder. Every title of a playlist gets a
// name of its own there, valid on FAT: its source's file name where that is
// free, else the name with the source's folder (the album) added, then
// numbered. Names are compared without regard to letter case, as FAT does.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The longest name FAT keeps (its long names hold 255 characters; a
// Windows-1252 character is one of them).
inline constexpr std::size_t kMaxNameBytes = 255;

// A name that can stand for a file inside the music folder and nothing else:
// not empty, not "." or "..", without a folder or drive separator, and without
// the bytes that end a line of the index or a path of the system (CR, LF, NUL).
bool isPlainFileName(std::string_view name);

// A name in one letter case, as a file system that ignores case compares it:
// the letters of Windows-1252 fold to their small forms.
std::string foldCase(std::string_view name);

// A source's file name as a name on the player: the characters FAT forbids
// (\ / : * ? " < > | and the control characters) and a trailing dot or blank
// become "_", and a name longer than FAT keeps loses the end of its stem (the
// extension stays). Empty for a name that names no file ("", ".", "..").
std::string playerFileName(std::string_view sourceName);

// The names a title may take, in the order it prefers them: its own name
// (number 0), then with its source's folder ("Sing (Swing Classics).mp3",
// number 1), then numbered as well ("Sing (Swing Classics) (2).mp3", ...).
// A source without a folder goes from its name to "Sing (2).mp3" on.
class NameCandidates
{
public:
    // name: the title's player name (playerFileName); sourcePath: its Windows path.
    NameCandidates(std::string name, std::string_view sourcePath);
    std::string operator[](std::size_t number) const;

private:
    std::string m_name;
    std::string m_stem;      // the name without its extension
    std::string m_extension; // ".mp3", or empty
    std::string m_album;     // the source's folder as a name, or empty
};

// The file name of a playlist's file on the player: the name as the user reads
// it (UTF-8 and character references decoded into Windows-1252), the
// characters a Windows file name may not hold replaced by "_", and ".m3u".
std::string playlistFileNameFor(const std::string &playlistName);
// A name of the form playlistFileNameFor gives (".m3u" in any letter case).
bool isPlaylistFileName(std::string_view name);

} // namespace engine
