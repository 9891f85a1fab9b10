#pragma once
// The library file read for the chooser (ListPlaylists) and for a sync run
// (ResolvePlaylist): one forward pass each. Windows-1252 texts and Windows
// paths only.
#include "engine/playlistentry.h"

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


// Reads the library once and turns the named playlist into its entries.
// Touches nothing on the player.
std::vector<PlaylistEntry> ResolvePlaylist(const std::string &libraryPath, const std::string &playlistName);
