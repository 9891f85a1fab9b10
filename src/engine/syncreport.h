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
    PlayerGone,    // the player went away during the run
    PlayerRefused, // the player refused to create, write or rename the copy (detail: the system's message)
};

// How the player failed a run; the run stopped copying there.
enum class PlayerFailure {
    None,
    Gone,           // its root or its index is no longer there (pulled, unmounted)
    RefusesWriting, // it refused to create, write or rename a file of the run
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
    PlayerFailure playerFailure = PlayerFailure::None;
    std::string playerDrive;   // the player's drive ("E:"), Windows-1252, for the text of a failure
    std::string playerMessage; // RefusesWriting: the system's message, UTF-8
};

// A run that put every title on the player, was not cancelled, and whose player did not fail.
bool syncSucceeded(const SyncReport &report);
// The text the window shows after a run, in UTF-8: "Abgeschlossen!", the
// warning with the reasons by count and its first ten titles, the
// cancelled run's line, or the sentence that names the failed player; always
// ending with the counts.
std::string syncReportText(const SyncReport &report);
// Every title not copied with its reason (where a source was looked for, too),
// in UTF-8, for the box's details; empty when there is none.
std::string syncReportDetails(const SyncReport &report);
