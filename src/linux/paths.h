#pragma once
// Windows paths (drive letters, backslashes, Windows-1252) on the Linux file system.
//
// The Windows directory is $XDG_CONFIG_HOME/melodrop, or $HOME/.config/melodrop.
// Drive X: is the entry "x:" in its folder "drives/" (a symbolic link to the
// drive's root, or a plain folder), else a volume mounted below a media root
// or, for Z:, the file system's root (drives.h). A path without a drive
// letter is relative to the working directory.
#include "linux/windowsdir.h"
#include "winapi/nativepath.h"

#include <optional>
#include <string>
#include <string_view>

// For a write, rename or delete at a Windows path on a drive: true when the
// change lands inside the drive's root. The folder that holds the path's last
// part must lead, links followed, to the root or below it; with followLast
// (the call opens the path and so follows a link there) a link in the last
// part must lead inside the root as well, and a dangling one never passes.
// A file on a player may be a link anywhere; what the tool changes on the
// player stays on it. Paths without a drive, a drive that is not there and a
// folder that does not exist pass: the call then fails by itself.
bool landsOnDrive(std::string_view windowsPath, bool followLast);

// The Windows path of a native path: on the drive whose root is the longest
// beginning of it, Z: at the latest, in Windows-1252 (a character that has no
// byte there becomes '?'). Nothing for a path on no drive (drives/ has "z:").
std::optional<std::string> windowsPathOf(const std::string &nativePath);

// True for a name without drive, '\' and '/': the profile functions look such a
// name up in the Windows directory.
bool isBareFileName(std::string_view name);
