#pragma once
// What a sync run did and could not do, and the text the window shows of it.
#include <string>
#include <vector>

// Why a title of the playlist is not on the player after a run.
enum class NotCopiedReason {
    NoRoom,        // the player is full
    SourceMissing, // no file at the source's path on the PC
    AccessDenied,  // the player refused the file
    CopyFailed,    // the copy failed for another reason
    NoLocation,    // the track has no location in the library
    NotAFileName,  // the location ends in no file name
};

struct NotCopiedTitle
{
    std::string title; // as the user knows it, UTF-8: the source's file name, or its track id
    NotCopiedReason reason = NotCopiedReason::CopyFailed;
    // UTF-8. SourceMissing: the path looked at, as the system spells it;
    // CopyFailed: the error's message.
    std::string detail;
    bool operator==(const NotCopiedTitle &) const = default;
};

// What a run did, and what it could not do. Empty notCopied: every title is on the player.
struct SyncReport
{
    int entryCount = 0;
    int notCopiedCount = 0;
    std::vector<NotCopiedTitle> notCopied; // every title not on the player, in playlist order
    int copiedCount = 0;                   // titles copied by this run
    int deletedCount = 0;                  // titles deleted because they left the playlist (no playlist file counted)
    int alreadyThereCount = 0;             // titles whose file was on the player before
    int plannedCopies = 0;                 // the copies the run set out to make
    bool cancelled = false;                // stopped on request, or the user said no before anything changed
};

// A run that put every title on the player and was not cancelled.
bool syncSucceeded(const SyncReport &report);
// The text the window shows after a run, in UTF-8: "Abgeschlossen!", the
// warning with the reasons by count and its first ten titles, or the
// cancelled run's line; always ending with the counts.
std::string syncReportText(const SyncReport &report);
// Every title not copied with its reason (where a source was looked for, too),
// in UTF-8, for the box's details; empty when there is none.
std::string syncReportDetails(const SyncReport &report);
