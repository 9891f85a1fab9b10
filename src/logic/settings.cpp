/*
 * Maps the settings of the PC and of the player to keys in two ini files, one object per file.
 * Nothing is cached: getters read through m_file at each call, so a value just written by someone
 * else is seen. The two store methods read before they write, while the set methods write
 * unconditionally.
 */
#include "logic/settings.h"

#include "engine/playerupdate.h"
#include "texts.h"
#include "winapi/settingsplace.h"

PcSettings::PcSettings() : m_file(userSettingsFile(texts::ApplicationTitle, texts::PcSettingsFile))
{ }

std::string PcSettings::libraryPath() const
{
    return m_file.read(texts::SectionITunes, texts::KeyPath);
}

void PcSettings::setLibraryPath(const std::string &path)
{
    m_file.write(texts::SectionITunes, texts::KeyPath, path);
}

bool PcSettings::startsCompact() const
{
    return m_file.read(texts::SectionMelodrop, texts::KeyWindowMode) == texts::WindowModeMini;
}

void PcSettings::setCompact(bool compact)
{
    m_file.write(texts::SectionMelodrop, texts::KeyWindowMode,
                 compact ? texts::WindowModeMini : texts::WindowModeNormal);
}

bool PcSettings::writesPlaylistFile() const
{
    const std::string value = m_file.read(texts::SectionMelodrop, texts::KeyPlaylistFile);
    // A missing or empty value takes the default; any other text except PlaylistFileOff counts as
    // on.
    if (value.empty())
        return PlaylistFileByDefault;
    return value != texts::PlaylistFileOff;
}

// No separator is added here, so the suffix has to bring the backslash after "E:".
PlayerSettings::PlayerSettings(const std::string &playerDrive) : m_file(playerDrive + texts::PlayerSettingsSuffix)
{ }

bool PlayerSettings::holdsSettings() const
{
    // One of the two is enough; the folder is read only when the playlist is empty.
    return !playlist().empty() || !subDirectory().empty();
}

std::string PlayerSettings::playlist() const
{
    return m_file.read(texts::SectionMelodrop, texts::KeyPlaylist);
}

void PlayerSettings::setPlaylist(const std::string &name)
{
    m_file.write(texts::SectionMelodrop, texts::KeyPlaylist, name);
}

void PlayerSettings::storePlaylist(const std::string &name)
{
    if (playlist() != name)
        setPlaylist(name);
}

std::string PlayerSettings::subDirectory() const
{
    return m_file.read(texts::SectionMelodrop, texts::KeySubDirectory);
}

void PlayerSettings::setSubDirectory(const std::string &subDirectory)
{
    m_file.write(texts::SectionMelodrop, texts::KeySubDirectory, subDirectory);
}

void PlayerSettings::storeSubDirectory(const std::string &subDirectory)
{
    // The parameter hides the method of the same name, hence this->.
    if (this->subDirectory() != subDirectory)
        setSubDirectory(subDirectory);
}
