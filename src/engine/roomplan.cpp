// The room a player update needs, counted as the player's file system
// allocates it: whole clusters per file, the folder's entries, and the room
// the indexes and the playlist file take at the end of the run.
#include "engine/roomplan.h"

namespace engine {

namespace {

std::uint64_t roundUp(std::uint64_t bytes, std::uint64_t cluster)
{
    return (bytes + cluster - 1) / cluster * cluster;
}

// A FAT folder entry of 32 bytes, and one more for each 13 characters of a long name.
std::uint64_t folderEntryBytes(const std::string &name)
{
    return 32 * (1 + (name.size() + 12) / 13);
}

bool isCopy(const PlannedEntry &planned)
{
    return planned.action == EntryAction::Copy || planned.action == EntryAction::Replace;
}

} // namespace

void planRoom(UpdatePlan &plan)
{
    const std::string root = plan.playerDrive + "\\";
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    if (GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, nullptr, nullptr) && sectorsPerCluster > 0
        && bytesPerSector > 0)
        plan.clusterBytes = std::uint64_t(sectorsPerCluster) * bytesPerSector;
    const std::uint64_t cluster = plan.clusterBytes;

    std::uint64_t indexBytes = 0;
    std::uint64_t entryBytes = 0;
    std::uint64_t replaced = 0;
    plan.bytesToCopy = 0;
    for (const PlannedEntry &planned : plan.entries) {
        indexBytes += planned.name.size() + 2;
        if (!isCopy(planned))
            continue;
        plan.bytesToCopy += roundUp(planned.bytes, cluster);
        entryBytes += folderEntryBytes(planned.name);
        replaced += planned.replacedBytes;
    }
    if (!plan.playlistFile.empty())
        indexBytes += plan.playlistFile.size() + 2;
    // Two indexes (the one the run appends to and the new one), the playlist
    // file (about the size of an index), and the folder's new entries.
    plan.bytesKept = 3 * roundUp(indexBytes, cluster) + roundUp(entryBytes, cluster) + cluster;

    std::uint64_t free = 0;
    if (plan.bytesToCopy == 0 || !GetDiskFreeSpaceExA(root.c_str(), &free))
        return; // nothing to copy, or no telling: the copies find out for themselves
    // Copies cut off by an earlier run go before the room is used.
    const std::string folder = plan.copyFolder.back() == '\\' ? plan.copyFolder : plan.copyFolder + "\\";
    for (const std::string &temporary : plan.copyTemporaries)
        free += roundUp(fileSize(folder + temporary, false).value_or(0), cluster);
    plan.bytesFree = free;

    const std::uint64_t needed = plan.bytesToCopy + plan.bytesKept;
    const std::uint64_t freedByDeletes = plan.bytesFreed - std::min(plan.bytesFreed, replaced);
    plan.deletesFirst = needed > free;
    plan.roomShort = needed > free + plan.bytesFreed;
    if (!plan.roomShort)
        return;
    // In playlist order, as many as fit after the deletes; a replaced file
    // leaves just before its title's copy.
    std::uint64_t room = free + freedByDeletes;
    room -= std::min(room, plan.bytesKept);
    for (PlannedEntry &planned : plan.entries) {
        if (!isCopy(planned))
            continue;
        room += planned.replacedBytes;
        const std::uint64_t bytes = roundUp(planned.bytes, cluster);
        planned.fits = bytes <= room;
        if (planned.fits)
            room -= bytes;
    }
}

} // namespace engine
