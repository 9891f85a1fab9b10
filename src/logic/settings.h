#pragma once
// The two settings files as typed objects. Each object opens its file for its
// own span (one handler) and closes it when it goes; every read and write goes
// straight to the profile functions, as SettingsFile does.
//
//   PcSettings      "melodrop.ini" of the user (userSettingsFile: the Windows
//                   directory on Linux, %APPDATA%\MelodropPC on Windows)
//                   [iTunes] Path, [Melodrop] FensterModus, [Melodrop] M3U
//   PlayerSettings  "<drive>\melodrop.ini" in the player's root
//                   [Melodrop] Playliste, [Melodrop] PATHTO
#include "winapi/inifile.h"

#include <string>

class PcSettings
{
public:
    PcSettings();

    // The library file's path; empty when none is set.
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

class PlayerSettings
{
public:
    // The settings file of the player at `playerDrive` ("E:").
    explicit PlayerSettings(const std::string &playerDrive);

    // The file names a playlist or a folder: a player that a sync or a
    // command has used.
    bool holdsSettings() const;
    std::string playlist() const;
    void setPlaylist(const std::string &name);
    std::string subDirectory() const;
    void setSubDirectory(const std::string &subDirectory);
    // Write only what the file does not hold already.
    void storePlaylist(const std::string &name);
    void storeSubDirectory(const std::string &subDirectory);

    void close() { m_file.close(); }

private:
    SettingsFile m_file;
};
