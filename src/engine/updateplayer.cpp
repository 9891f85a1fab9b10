// UpdatePlayer: the plan made and carried out under the player's lock.
#include "engine/playerupdate.h"

#include "engine/roomplan.h"
#include "engine/updateplan.h"

#include "texts.h"
#include "winapi/errors.h"
#include "winapi/files.h"

SyncReport UpdatePlayer(const std::vector<PlaylistEntry> &entries, const std::string &playerDrive,
                        const std::string &subDirectory, const SyncOptions &options, const std::string &playlistName)
{
    // One run per player: the run holds the player index locked from its
    // first look at the player to the replace of the index. The lock makes
    // the index of a player synced for the first time; it goes again when the
    // run ends before writing to it. Where the file system has no locks, or
    // the index cannot be opened, the run goes on without one and meets the
    // same trouble in its own steps.
    ExclusiveFileLock lock;
    if (lock.take(playerDrive + "\\" + texts::PlayerIndexName, true) == ExclusiveFileLock::Outcome::Busy)
        throw ESyncError(texts::PlayerBusy);

    const std::string playlistFile = options.playlistFile && !playlistName.empty()
                                         ? engine::playlistFileNameFor(playlistName)
                                         : std::string();
    engine::UpdatePlan plan = engine::PlanUpdate(entries, playerDrive, subDirectory, playlistFile);
    engine::planRoom(plan);
    // An index made just now for the lock is written as a run writes it: it
    // marks the drive as the player.
    if (lock.madeFile())
        plan.indexUnchanged = false;
    // The new index of a run cut off, or stopped by an error, is of no use.
    DeleteFileA(plan.newIndexPath.c_str());
    try {
        return engine::CarryOutPlan(plan, entries, options, &lock);
    } catch (...) {
        // A run stopped by an error leaves no new index behind either; the
        // player index stands as the run left it.
        DeleteFileA(plan.newIndexPath.c_str());
        throw;
    }
}
