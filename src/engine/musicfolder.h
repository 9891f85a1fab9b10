#pragma once
// A library that moved: iTunes keeps "iTunes Music Library.xml" in the
// iTunes folder, whose sub-folder ("iTunes Media", in older versions "iTunes
// Music") is the library's "Music Folder", named before the Tracks section:
//
//     <key>Music Folder</key><string>file://localhost/C:/Users/anna/Music/iTunes/iTunes%20Media/</string>
//
// When that folder is not there (the library was copied to another computer
// with the iTunes folder) and the folder of its name beside the library file
// is, every track below it is taken from the same place below the folder
// beside the library. Both folders are looked at once, when the library is
// read; the tracks move by their text alone, whether their files are there
// or not (a missing file is the update's to report).
#include "engine/playlistentry.h"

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

    // The decoded Windows path of the Music Folder (no trailing '\'; a
    // character outside Windows-1252 as "_", as in an entry's path), empty
    // when the line names none.
    const std::string &folder() const { return m_folder; }
    // The folder of the same name beside the library file, whether it is
    // there or not; empty when the line names no folder.
    const std::string &besideLibrary() const { return m_beside; }
    // The Music Folder is not there and the folder beside the library is:
    // tracks below the one are taken from the other.
    bool movesTracks() const { return m_moves; }

    // Moves an entry below the Music Folder (letter case aside, as Windows
    // compares paths) to the folder beside the library, both its spellings,
    // when movesTracks(); leaves it as it is otherwise. No file-system call.
    void relocate(PlaylistEntry &entry) const;

private:
    std::string m_folder;
    std::string m_beside;
    // The same two in UTF-8, for an entry's exactPath.
    std::string m_exactFolder;
    std::string m_exactBeside;
    // The Music Folder's path holds a character outside Windows-1252: only an
    // entry's exact spelling can tell whether it lies below it.
    bool m_folderOutsideCp1252 = false;
    bool m_moves = false;
};

} // namespace engine
