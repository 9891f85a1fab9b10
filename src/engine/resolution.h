#pragma once
// The library file read for the chooser (ListPlaylists) and for a sync run
// (ResolvePlaylist): one forward pass each. Windows-1252 texts and Windows
// paths only.
#include <cstdint>
#include <string>
#include <vector>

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

// Reads the library once and turns the named playlist into its entries.
// Touches nothing on the player.
std::vector<PlaylistEntry> ResolvePlaylist(const std::string &libraryPath, const std::string &playlistName);
