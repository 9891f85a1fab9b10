// The drives there are, and the free room of a drive and its cluster, from
// the file system that holds the Windows path.
#include "winapi/files.h"

#include "linux/paths.h"
#include "winapi/linux/lasterror.h"

#include <algorithm>
#include <cerrno>
#include <sys/statvfs.h>

static BOOL GetDiskFreeSpaceExAErrno(const char *directoryName, std::uint64_t *freeBytesAvailableToCaller)
{
    std::optional<std::string> native = directoryName ? toNativePath(directoryName) : std::nullopt;
    if (!native) {
        errno = ENOENT;
        return 0;
    }
    struct statvfs st
    {
    };
    if (statvfs(native->c_str(), &st) != 0)
        return 0;
    // A file system that tells no size (a tmpfs without a limit, some in
    // user space) tells nothing of its room either: none of it is free.
    if (st.f_blocks == 0) {
        errno = ENOTSUP;
        return 0;
    }
    if (freeBytesAvailableToCaller)
        *freeBytesAvailableToCaller = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return 1;
}

static BOOL GetDiskFreeSpaceAErrno(const char *rootPathName, DWORD *sectorsPerCluster, DWORD *bytesPerSector,
                                   DWORD *numberOfFreeClusters, DWORD *totalNumberOfClusters)
{
    std::optional<std::string> native = rootPathName ? toNativePath(rootPathName) : std::nullopt;
    if (!native) {
        errno = ENOENT;
        return 0;
    }
    struct statvfs st
    {
    };
    if (statvfs(native->c_str(), &st) != 0)
        return 0;
    // The file system's unit of allocation stands for the cluster.
    const std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    const std::uint64_t sector = unit >= 512 ? 512 : (unit ? unit : 1);
    auto clamp = [](std::uint64_t n) { return static_cast<DWORD>(std::min<std::uint64_t>(n, 0xFFFFFFFFu)); };
    if (sectorsPerCluster)
        *sectorsPerCluster = clamp(unit / sector ? unit / sector : 1);
    if (bytesPerSector)
        *bytesPerSector = clamp(sector);
    if (numberOfFreeClusters)
        *numberOfFreeClusters = clamp(st.f_bavail * st.f_frsize / (unit ? unit : 1));
    if (totalNumberOfClusters)
        *totalNumberOfClusters = clamp(st.f_blocks * st.f_frsize / (unit ? unit : 1));
    return 1;
}

DWORD winapi::GetLogicalDrives()
{
    // A drive is there when its root leads to a folder (drives.h).
    DWORD drives = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (isFolder(std::string{letter, ':', '\\'}))
            drives |= DWORD(1) << (letter - 'A');
    }
    return drives;
}

BOOL winapi::GetDiskFreeSpaceExA(const char *directoryName, std::uint64_t *freeBytesAvailableToCaller)
{
    return keepingLastError(GetDiskFreeSpaceExAErrno(directoryName, freeBytesAvailableToCaller));
}

BOOL winapi::GetDiskFreeSpaceA(const char *rootPathName, DWORD *sectorsPerCluster, DWORD *bytesPerSector,
                               DWORD *numberOfFreeClusters, DWORD *totalNumberOfClusters)
{
    return keepingLastError(GetDiskFreeSpaceAErrno(rootPathName, sectorsPerCluster, bytesPerSector,
                                                   numberOfFreeClusters, totalNumberOfClusters));
}
