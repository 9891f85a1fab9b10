#pragma once
// A library that moved: iTunes keeps "iTunes Music Library.xml" in the
// iTunes folder, whose sub-folder ("iTunes Media", in older versions "iTunes
// Music") is the library's "Music Folder", named before the Tracks section:
//
//     <key>Music Folder</key><string>file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/</string>
//
// When that folder is not there (the library was copied to another computer
// with the iTunes folder), a track below it is looked for at the same place
// below the folder of that name beside the library file.
#include <string>
#include <string_view>

namespace engine {

class MusicFolder
{
public:
    // A music folder that moves no track.
    MusicFolder() = default;
    // From the library's Music Folder line and the Windows path of the library file.
    MusicFolder(std::string_view line, const std::string &libraryPath);

    static bool isMusicFolderLine(std::string_view line);

    // The decoded Windows path of the Music Folder (no trailing '\'), empty
    // when the line names none.
    const std::string &folder() const { return m_folder; }
    // Where tracks below it are looked for; empty while the folder is there.
    const std::string &replacement() const { return m_replacement; }

    // A track's decoded Windows path, or its path beside the library when it
    // lies below a Music Folder that is not there and the file is there.
    std::string relocate(std::string path) const;

private:
    std::string m_folder;
    std::string m_replacement;
};

} // namespace engine
