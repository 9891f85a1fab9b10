#pragma once
// Why a title of the plan is not on the player, as the report names it, and
// which side a failed copy failed on: the PC's source or the player.
#include "engine/playlistentry.h"
#include "engine/syncreport.h"
#include "engine/updateplan.h"
#include "winapi/wintypes.h"

#include <string>

namespace engine {

// The title as the user knows it: the source's file name, in UTF-8.
std::string titleOf(const PlaylistEntry &entry);

// The report's line for an entry the plan found nothing to copy for.
NotCopiedTitle notPossible(const PlannedEntry &planned, const PlaylistEntry &entry);

// What a failed copy of an entry was, looked at once it failed.
struct CopyFailure
{
    NotCopiedTitle title;
    // The player's part: None when the source or the room was the cause.
    PlayerFailure player = PlayerFailure::None;
};

// Judges a failed copy by what is there now: the player gone (playerGone),
// the source missing or unreadable (the PC's side), or else the player
// refusing the file. Never called for a cancelled copy.
CopyFailure judgeFailedCopy(const PlaylistEntry &entry, DWORD error, bool playerGone);

} // namespace engine
