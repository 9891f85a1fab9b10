#pragma once
// Library reading, location decoding and the sync run. Works on Windows-1252
// texts and Windows paths only; no window code and no globals here.
//
//   ListPlaylists   library file -> playlist names (for the chooser)
//   SyncPlaylist    = ResolvePlaylist (library file -> entries)
//                   + UpdatePlayer    (entries -> files and index on the player)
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
    std::string path;
    // The location held a character that Windows-1252 has no byte for, so
    // the path names no file there is.
    bool outsideCp1252 = false;
};

// What a run could not do. Empty notCopied: every title is on the player.
struct SyncReport
{
    int entryCount = 0;
    int notCopiedCount = 0;
    std::vector<std::string> notCopied; // the first ten lines of the warning
};

// Reads the library once and turns the named playlist into its entries.
// Touches nothing on the player.
std::vector<PlaylistEntry> ResolvePlaylist(const std::string &libraryPath, const std::string &playlistName);

// Copies, deletes and rewrites the player index for the entries.
SyncReport UpdatePlayer(const std::vector<PlaylistEntry> &entries, const std::string &playerDrive,
                        const std::string &subDirectory);

SyncReport SyncPlaylist(const std::string &libraryPath, const std::string &playerDrive,
                        const std::string &playlistName, const std::string &subDirectory);

// The text the Sync button shows after a run: "Abgeschlossen!" or the warning.
bool syncSucceeded(const SyncReport &report);
std::string syncReportText(const SyncReport &report);
