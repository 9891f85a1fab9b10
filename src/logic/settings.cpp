#include "logic/settings.h"

#include "linux/paths.h"
#include "texts.h"

#include <cstdlib>
#include <filesystem>

PcSettings::PcSettings() : m_file(texts::PcSettingsFile)
{ }

std::string PcSettings::libraryPath() const
{
    const std::string path = m_file.read(texts::SectionITunes, texts::KeyPath);
    return path.empty() ? proposedLibraryPath() : path;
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
    return m_file.read(texts::SectionMelodrop, texts::KeyPlaylistFile) != "0";
}

std::string proposedLibraryPath()
{
    const char *home = std::getenv("HOME");
    if (!home || *home != '/')
        return {};
    const std::string native = std::string(home) + "/Music/iTunes/" + texts::LibraryFileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec))
        return {};
    return windowsPathOf(native).value_or(std::string());
}

PlayerSettings::PlayerSettings(const std::string &playerDrive) : m_file(playerDrive + texts::PlayerSettingsSuffix)
{ }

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
