#pragma once
// The Windows file calls the player update relies on, with their Windows
// names and contracts (BOOL results, a last error, no exceptions), on Windows
// paths, and the runtime's file-age query. The project's own helpers over
// them (folder listings, sizes, the copy in two halves, locks) are in
// winapi/files.h.
#include "wintypes.h"

#include <cstdint>
#include <string>

// Packed DOS date and time of the file's last write in local time, or -1 for a
// missing path, a folder, or a time outside 1980-2107.
std::int32_t FileAge(const std::string &windowsPath);

namespace winapi {

// Copies into a temporary name in the target folder and renames it into place
// without replacing, so no partial file ever stands under the target name.
// Keeps the source's last-write time. With failIfExists an existing target is
// never touched.
BOOL CopyFileA(const char *existingFileName, const char *newFileName, BOOL failIfExists);

// The Windows code of the last failed file call of this thread (of the calls
// here and of the helpers in files.h), kept by the call
// itself: libc calls made since do not change it.
DWORD GetLastError();
void SetLastError(DWORD code);

// Creates one folder; fails when its parent is missing or the name exists.
// Like every change through a drive path, it stays on that drive.
BOOL CreateDirectoryA(const char *pathName);

// The drives there are: bit 0 for A: to bit 25 for Z:.
DWORD GetLogicalDrives();

// The bytes free for the caller on the file system that holds the folder.
BOOL GetDiskFreeSpaceExA(const char *directoryName, std::uint64_t *freeBytesAvailableToCaller);

// The file system's cluster (sectorsPerCluster * bytesPerSector: the unit a
// file's size is rounded up to) and its clusters, free and in all (at most
// 2^32 - 1 each).
BOOL GetDiskFreeSpaceA(const char *rootPathName, DWORD *sectorsPerCluster, DWORD *bytesPerSector,
                       DWORD *numberOfFreeClusters, DWORD *totalNumberOfClusters);

// Deletes a file; fails for folders and missing paths.
BOOL DeleteFileA(const char *fileName);

// Renames; fails when the new name exists.
BOOL MoveFileA(const char *existingFileName, const char *newFileName);

// (<windows.h> has these flags as macros of the same values.)
#ifndef MELODROP_WINDOWS_HEADERS
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
#endif
// Renames; with MOVEFILE_REPLACE_EXISTING an existing new name is replaced in
// one atomic step (never a moment without a file under the new name). With
// MOVEFILE_WRITE_THROUGH the file's data is on the disk before the rename, and
// the rename is on the disk when the call returns; a failed flush fails the
// call (after the rename, the new name stands nonetheless).
BOOL MoveFileExA(const char *existingFileName, const char *newFileName, DWORD flags);

} // namespace winapi

#ifndef MELODROP_WINDOWS_HEADERS
using winapi::CopyFileA;
using winapi::CreateDirectoryA;
using winapi::DeleteFileA;
using winapi::GetDiskFreeSpaceA;
using winapi::GetDiskFreeSpaceExA;
using winapi::GetLastError;
using winapi::GetLogicalDrives;
using winapi::MOVEFILE_REPLACE_EXISTING;
using winapi::MOVEFILE_WRITE_THROUGH;
using winapi::MoveFileA;
using winapi::MoveFileExA;
using winapi::SetLastError;
#endif
