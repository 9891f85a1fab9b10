#pragma once
// Carrying out the plan of a player update (updateplan.h), in an order that a
// run cut off at any step leaves the player with an index of every file the
// tool placed. UpdatePlayer (iTunesPlugs.h) plans and carries out under the
// player's lock.
#include "engine/updateplan.h"

namespace engine {

// Carries the plan out for the entries it was made from. lock: the run's lock
// on the player index, or none; it follows the index when the run replaces it.
SyncReport CarryOutPlan(const UpdatePlan &plan, const std::vector<PlaylistEntry> &entries,
                        const SyncOptions &options = {}, ExclusiveFileLock *lock = nullptr);

} // namespace engine
