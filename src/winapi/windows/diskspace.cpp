// The drives there are, and the free room of a drive and its cluster, from
// the system.
#include "winapi/windows/win32.h"

#include "winapi/files.h"

// Bit 0 stands for drive A:, so a result of 5 (binary 101) means A: and C:.
winapi::DWORD winapi::GetLogicalDrives()
{
    return ::GetLogicalDrives();
}

winapi::BOOL winapi::GetDiskFreeSpaceExA(const char *directoryName, std::uint64_t *freeBytesAvailableToCaller)
{
    ULARGE_INTEGER available;
    // The widened temporary lives until the whole condition is evaluated, so its c_str() holds
    // through the call. A null name asks about the current folder's drive.
    if (!::GetDiskFreeSpaceExW(directoryName ? widened(directoryName).c_str() : nullptr, &available, nullptr, nullptr))
        return 0;
    if (freeBytesAvailableToCaller)
        *freeBytesAvailableToCaller = available.QuadPart;
    return 1;
}

winapi::BOOL winapi::GetDiskFreeSpaceA(const char *rootPathName, DWORD *sectorsPerCluster, DWORD *bytesPerSector,
                                       DWORD *numberOfFreeClusters, DWORD *totalNumberOfClusters)
{
    ::DWORD sectors = 0;
    ::DWORD bytes = 0;
    ::DWORD freeClusters = 0;
    ::DWORD totalClusters = 0;
    // The counts go into locals first, so a failed call leaves the caller's variables untouched.
    // With 8 sectors of 512 bytes a cluster is 4096 bytes; multiply by the free clusters in 64
    // bits.
    if (!::GetDiskFreeSpaceW(rootPathName ? widened(rootPathName).c_str() : nullptr, &sectors, &bytes, &freeClusters,
                             &totalClusters))
        return 0;
    if (sectorsPerCluster)
        *sectorsPerCluster = sectors;
    if (bytesPerSector)
        *bytesPerSector = bytes;
    if (numberOfFreeClusters)
        *numberOfFreeClusters = freeClusters;
    if (totalNumberOfClusters)
        *totalNumberOfClusters = totalClusters;
    return 1;
}
