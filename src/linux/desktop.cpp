/*
 * Answers questions about drives and paths from the drive table and the file system, holding no
 * state of its own. A missing answer is an empty optional or string.
 */
#include "linux/desktop.h"

#include "linux/drives.h"
#include "linux/paths.h"
#include "texts.h"

#include <cstdlib>
#include <filesystem>

std::vector<DriveChoice> LinuxDesktop::playerDriveChoices() const
{
    std::vector<DriveChoice> choices;
    for (const MappedDrive &drive : mappedDrives()) {
        // The kind decides, not the letter: a Z: with its own entry in drives/ stays a choice.
        if (drive.kind != DriveKind::FileSystemRoot)
            choices.push_back({drive.letter, drive.label, drive.resolvedRoot});
    }
    return choices;
}

std::optional<std::string> LinuxDesktop::nativeLocation(const std::string &windowsPath) const
{
    const std::optional<std::string> native = toNativePath(windowsPath);
    if (!native)
        return std::nullopt;
    std::error_code ec;
    std::string location = std::filesystem::weakly_canonical(*native, ec).string();
    // On an error the unresolved path still serves as the location.
    if (ec)
        location = *native;
    // The length test keeps the root "/" from becoming empty.
    if (location.size() > 1 && location.back() == '/')
        location.pop_back();
    return location;
}

std::string LinuxDesktop::proposedLibraryPath() const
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
