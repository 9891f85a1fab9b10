#pragma once
// The player update: UpdatePlayer plans it (updateplan.h) and carries the
// plan out under the player's lock, in an order that a run cut off at any
// step leaves the player with an index of every file the tool placed.
#include "engine/resolution.h"
#include "engine/syncreport.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class ExclusiveFileLock;

// What a run tells and asks while it goes. Called on the thread the run is on.
class SyncProgress
{
public:
    virtual ~SyncProgress() = default;
    // The library file is being read.
    virtual void readingLibrary() { }
    // `done` of `total` copies stand under their names on the player (0 of
    // total just before the first). `done` never goes back.
    virtual void copying(int done, int total) { (void)done, (void)total; }
    // Called before each copy, at a file boundary: a run whose window asks
    // the user something may wait here for the answer.
    virtual void beforeCopy() { }
    // The copies need more bytes than the player has free, even counting what
    // the run's deletes free. True: sync as many as fit.
    virtual bool syncWithoutRoom(std::uint64_t bytesNeeded, std::uint64_t bytesFree)
    {
        (void)bytesNeeded, (void)bytesFree;
        return true;
    }
    // Asked before anything changes when a run would delete 20 titles or
    // more. False: the run changes nothing and ends as cancelled.
    virtual bool confirmDeletes(int deletes, int copies)
    {
        (void)deletes, (void)copies;
        return true;
    }
};

// A Sync writes the playlist file unless the PC settings say otherwise.
inline constexpr bool PlaylistFileByDefault = true;

struct SyncOptions
{
    SyncProgress *progress = nullptr;
    // Set from another thread to stop the run after the file in hand; a copy
    // in flight is dropped with its temporary file.
    const std::atomic<bool> *cancel = nullptr;
    // Writes "<playlist name>.m3u" into the music folder. The engine writes
    // it only when asked; the window asks unless the PC settings turn it off
    // (PlaylistFileByDefault).
    bool playlistFile = false;
};

// Copies, deletes and rewrites the player index for the entries.
SyncReport UpdatePlayer(const std::vector<PlaylistEntry> &entries, const std::string &playerDrive,
                        const std::string &subDirectory, const SyncOptions &options = {},
                        const std::string &playlistName = {});

namespace engine {

struct UpdatePlan;

// Carries the plan out for the entries it was made from. lock: the run's lock
// on the player index, or none; it follows the index when the run replaces it.
SyncReport CarryOutPlan(const UpdatePlan &plan, const std::vector<PlaylistEntry> &entries,
                        const SyncOptions &options = {}, ExclusiveFileLock *lock = nullptr);

} // namespace engine
