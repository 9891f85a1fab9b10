#pragma once
// Windows paths (drive letters, backslashes, Windows-1252) on the Linux file system.
//
// The Windows directory is $XDG_CONFIG_HOME/melodrop, or $HOME/.config/melodrop.
// Drive X: is the entry "x:" in its folder "drives/" (a symbolic link to the
// drive's root, or a plain folder), else a volume mounted below a media root
// or, for Z:, the file system's root (drives.h). A path without a drive
// letter is relative to the working directory.
#include "linux/windowsdir.h"

#include <optional>
#include <string>
#include <string_view>

// Translates a Windows path (Windows-1252, '\' or '/' separated) to a native path.
// '.' is dropped, '..' never climbs above the drive's root. Returns nothing when
// the path names a drive letter that has no drive (a missing path, code 3) or
// is empty.
std::optional<std::string> toNativePath(std::string_view windowsPath);

// As toNativePath, for a Windows path spelt in UTF-8 (drive letter, '\' or '/'
// separated): its parts reach the file system as they stand, where
// toNativePath converts each from Windows-1252. A file whose name holds a
// character that Windows-1252 has no byte for is reached only this way.
std::optional<std::string> toNativePathUtf8(std::string_view utf8WindowsPath);

// How a Windows path spells its names.
enum class PathText {
    Cp1252,
    Utf8
};

// As toNativePath, but for a path below a drive's root without looking whether
// the drive is there: the native path then leads through the drive's missing
// entry, so that any file operation on it fails as on a missing path (ENOENT,
// or ENOTDIR for an entry that is no folder). For the calls made once per file
// of a large folder, which would otherwise look at the drive every time. The
// drive's root itself is still looked at. PathText::Utf8 takes a path spelt
// as for toNativePathUtf8.
std::optional<std::string> toNativePathUnverified(std::string_view windowsPath, PathText text = PathText::Cp1252);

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
