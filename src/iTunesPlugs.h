#pragma once
// Library reading, location decoding and the sync run. Works on Windows-1252
// texts and Windows paths only; no window code and no globals here.
//
//   ListPlaylists   library file -> playlist names (for the chooser)
//   SyncPlaylist    = ResolvePlaylist (library file -> entries)
//                   + UpdatePlayer    (entries -> files and index on the player)
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

std::string ReplaceAll(const std::string &text, const std::string &pattern, const std::string &replacement);
std::string DecodeLocation(const std::string &location);
// As above; sets outsideCp1252 (never clears it) when the location holds a
// character, written as the escapes of its UTF-8 bytes, that Windows-1252
// has no byte for: its bytes then stand in the result one by one.
std::string DecodeLocation(const std::string &location, bool &outsideCp1252);
std::string ExtractName(const std::string &path);

// Where ListPlaylists puts the names; the chooser's list box implements it.
class PlaylistList
{
public:
    virtual ~PlaylistList() = default;
    virtual void clear() = 0;
    virtual void add(const std::string &name) = 0;
};

// Clears the list, then adds every playlist name of the library file in file
// order. Raises EInOutError on file errors (names added before stay) and
// ESyncError "%s enthält keine Playlisten" when the file has no Playlists marker.
void ListPlaylists(const std::string &libraryPath, PlaylistList &list);

// One playlist item after resolution: the decoded Windows path of its source
// file (beside the library when its Music Folder moved there), empty when its
// track has no location.
struct PlaylistEntry
{
    int trackId = 0;
    // In Windows-1252; when outsideCp1252, each character that Windows-1252
    // does not have stands as one "_".
    std::string path;
    // Its location held a character that Windows-1252 does not have.
    bool outsideCp1252 = false;
    // When outsideCp1252: the same Windows path in UTF-8 as the file system
    // spells it (drive letter and backslashes, moved as path is), the one that
    // reaches the file (toNativePathUtf8); empty otherwise.
    std::string exactPath;
    // The size of its file as the library records it ("Size"), 0 when it
    // names none: a copy of that size on the player is this title's.
    std::uint64_t librarySize = 0;
};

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
    int copiedCount = 0;       // titles copied by this run
    int deletedCount = 0;      // titles deleted because they left the playlist (no playlist file counted)
    int alreadyThereCount = 0; // titles whose file was on the player before
    int plannedCopies = 0;     // the copies the run set out to make
    bool cancelled = false;    // stopped on request, or the user said no before anything changed
};

// What a run tells and asks while it goes. Called on the thread the run is on.
class SyncProgress
{
public:
    virtual ~SyncProgress() = default;
    // The library file is being read.
    virtual void readingLibrary() {}
    // `done` of `total` copies stand under their names on the player (0 of
    // total just before the first). `done` never goes back.
    virtual void copying(int done, int total) { (void)done, (void)total; }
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

struct SyncOptions
{
    SyncProgress *progress = nullptr;
    // Set from another thread to stop the run after the file in hand; a copy
    // in flight is dropped with its temporary file.
    const std::atomic<bool> *cancel = nullptr;
    // Writes "<playlist name>.m3u" into the music folder.
    bool playlistFile = false;
};

// Reads the library once and turns the named playlist into its entries.
// Touches nothing on the player.
std::vector<PlaylistEntry> ResolvePlaylist(const std::string &libraryPath, const std::string &playlistName);

// Copies, deletes and rewrites the player index for the entries.
SyncReport UpdatePlayer(const std::vector<PlaylistEntry> &entries, const std::string &playerDrive,
                        const std::string &subDirectory, const SyncOptions &options = {},
                        const std::string &playlistName = {});

SyncReport SyncPlaylist(const std::string &libraryPath, const std::string &playerDrive,
                        const std::string &playlistName, const std::string &subDirectory,
                        const SyncOptions &options = {});

// A run that put every title on the player and was not cancelled.
bool syncSucceeded(const SyncReport &report);
// The text the window shows after a run, in UTF-8: "Abgeschlossen!", the
// warning with the reasons by count and its first ten titles, or the
// cancelled run's line; always ending with the counts.
std::string syncReportText(const SyncReport &report);
// Every title not copied with its reason (where a source was looked for, too),
// in UTF-8, for the box's details; empty when there is none.
std::string syncReportDetails(const SyncReport &report);
