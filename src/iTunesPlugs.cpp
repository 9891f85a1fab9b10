// The sync run as a whole and the text of its result. The parts live in
// engine/: the text helpers, the library reader and the track table, the
// resolution, the player update's plan and its execution, and the report.
#include "iTunesPlugs.h"

#include "texts.h"

SyncReport SyncPlaylist(const std::string &libraryPath, const std::string &playerDrive, const std::string &playlistName,
                        const std::string &subDirectory, const SyncOptions &options)
{
    if (options.progress)
        options.progress->readingLibrary();
    const std::vector<PlaylistEntry> entries = ResolvePlaylist(libraryPath, playlistName);
    return UpdatePlayer(entries, playerDrive, subDirectory, options, playlistName);
}
