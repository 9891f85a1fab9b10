#pragma once
// The Windows file calls the player update relies on, with their Windows
// contracts (BOOL results, no exceptions), on Windows paths.
#include "wintypes.h"
#include <cstdint>
#include <string>

// Packed DOS date and time of the file's last write in local time, or -1 for a
// missing path, a folder, or a time outside 1980-2107.
std::int32_t FileAge(const std::string &windowsPath);

// Copies into a temporary name in the target folder and renames it into place
// without replacing, so no partial file ever stands under the target name.
// Keeps the source's last-write time. With failIfExists an existing target is
// never touched.
BOOL CopyFileA(const char *existingFileName, const char *newFileName, BOOL failIfExists);

// Deletes a file; fails for folders and missing paths.
BOOL DeleteFileA(const char *fileName);

// Renames; fails when the new name exists.
BOOL MoveFileA(const char *existingFileName, const char *newFileName);

// True for a name of the form CopyFileA gives its temporary files.
bool isCopyTemporaryName(const std::string &name);

// Removes leftover temporary files of interrupted copies from a folder
// (Windows path). Touches only names for which isCopyTemporaryName holds.
void removeCopyTemporaries(const std::string &windowsFolder);

// Same device and inode: true when both Windows paths name one existing file.
bool isSameFile(const std::string &windowsPathA, const std::string &windowsPathB);
