#pragma once
// The path the system's own file calls take for a Windows path (drive
// letter, '\\' or '/' separated). On Windows that is the Windows path itself;
// on Linux it leads through the drive table (linux/paths.h).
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
