#pragma once
// The two settings files as typed objects. Each object opens its file for its
// own span (one handler) and closes it when it goes; every read and write goes
// straight to the profile functions, as SettingsFile does.
//
//   PcSettings      "melodrop.ini" in the Windows directory
//                   [iTunes] Path, [Melodrop] FensterModus, [Melodrop] M3U
//   PlayerSettings  "<drive>\melodrop.ini" in the player's root
//                   [Melodrop] Playliste, [Melodrop] PATHTO
#include "winapi/inifile.h"

#include <string>

class PcSettings
{
public:
    PcSettings();

    // The library file's path; when none is set, the one a copied iTunes
    // folder brings along (proposedLibraryPath), which is not written.
    std::string libraryPath() const;
    void setLibraryPath(const std::string &path);
    // Exactly "mini" means compact mode; any other value, or none, normal.
    bool startsCompact() const;
    void setCompact(bool compact);
    // Only "0" turns the playlist file of a Sync off.
    bool writesPlaylistFile() const;

    void close() { m_file.close(); }

private:
    SettingsFile m_file;
};

// ~/Music/iTunes/iTunes Music Library.xml in the Windows view of its path,
// when that file is there; empty otherwise.
std::string proposedLibraryPath();

class PlayerSettings
{
public:
    // The settings file of the player at `playerDrive` ("E:").
    explicit PlayerSettings(const std::string &playerDrive);

    std::string playlist() const;
    void setPlaylist(const std::string &name);
    // Writes the name only when the file does not hold it already.
    void storePlaylist(const std::string &name);
    std::string subDirectory() const;
    void setSubDirectory(const std::string &subDirectory);

    void close() { m_file.close(); }

private:
    SettingsFile m_file;
};
