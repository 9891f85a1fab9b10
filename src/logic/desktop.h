#pragma once
// What the window logic needs of the desktop it runs on, beside the Windows
// API layer: the drives there are and their names, where a Windows path lies
// for the user, the library a fresh start proposes, and word of a drive
// coming or going. Linux implements it over its drive table (src/linux);
// on Windows the system answers.
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A drive the drive prompt offers: "E: PLAYER (/media/anna/PLAYER)".
struct DriveChoice
{
    char letter = 0;   // upper case
    std::string label; // the volume's name, UTF-8; may be empty
    std::string root;  // where it lies for the user, UTF-8; may be empty
};

class Desktop
{
public:
    virtual ~Desktop() = default;

    // The drives a player may be on (not the system's own root).
    virtual std::vector<DriveChoice> playerDriveChoices() const = 0;
    // Where a Windows path lies on this computer, for a tooltip, in UTF-8;
    // nothing for a path on no drive, or where that is the path itself.
    virtual std::optional<std::string> nativeLocation(const std::string &windowsPath) const = 0;
    // The library a first start proposes when none is set (a Windows path
    // in Windows-1252), when that file is there; empty otherwise.
    virtual std::string proposedLibraryPath() const = 0;
    // Calls `changed` on the window's thread whenever a drive may have come
    // or gone; an empty function stops the watch.
    virtual void watchDrives(std::function<void()> changed) = 0;
};
