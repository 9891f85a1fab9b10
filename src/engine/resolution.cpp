// The library file read for the chooser (ListPlaylists) and for a sync run
// (ResolvePlaylist): one forward pass each, the lines of no interest passed
// over a read block at a time.
#include "engine/resolution.h"

#include "engine/libraryreader.h"
#include "engine/musicfolder.h"
#include "engine/texthelpers.h"
#include "engine/tracktable.h"
#include "texts.h"
#include "winapi/errorcodes.h"
#include "winapi/errors.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

using namespace engine;

namespace {

const Marker kMusicFolderKey("<key>Music Folder</key>");

// The Tracks section, from the first track key line to the section's closing
// line: each track's Location text and the Size of its file, by id.
void readTracks(LibraryReader &reader, TrackTable &tracks)
{
    std::string locationBefore; // a Location that came before its track's Size
    while (!holds(reader.line(), kDictClose) && !reader.pastEnd()) {
        const int id = toTrackId(kTrackKeyLine.valueOf(reader.line()));
        // Each search of a track ends at its own closing line, so no later
        // track's Size or Location lands under its id. A track without a
        // Location stores an empty text: a track listed again under an id
        // without a Location has none, whatever an earlier one of that id had.
        // iTunes writes the Size before the Location; one after it counts as well.
        const int first = reader.seekFirst(kSizeKey, kLocationKey, kDictClose);
        if (first == 0) {
            const std::uint64_t size = toLibrarySize(kSizeLine.valueOf(reader.line()));
            if (reader.seekWithin(kLocationKey, kDictClose))
                tracks.store(id, kLocationLine.valueOf(reader.line()), size);
            else
                tracks.store(id, {}, size);
        } else if (first == 1) {
            // The line in hand is gone with the next read: the text is kept.
            locationBefore.assign(kLocationLine.valueOf(reader.line()));
            const std::uint64_t size = reader.seekWithin(kSizeKey, kDictClose)
                                           ? toLibrarySize(kSizeLine.valueOf(reader.line()))
                                           : 0;
            tracks.store(id, locationBefore, size);
        } else {
            tracks.store(id, {});
        }
        reader.seek(kDictClose);
        reader.next();
    }
}

// The fewest bytes an item of a playlist takes as iTunes writes it: the
// opening and closing lines of its dictionary and its Track ID line, with an
// id of one digit and LF line ends.
constexpr std::uint64_t kLeastItemBytes = std::string_view("\t\t\t\t<dict>\n").size()
                                          + kItemLine.prefix.size() + 1 + kItemLine.suffix.size() + 1
                                          + std::string_view("\t\t\t\t</dict>\n").size();

// The room for the entries of the playlist whose name line is in hand: no
// more than the tracks, nor than the items the rest of the file holds as
// iTunes writes them. The vector then never moves for a playlist as iTunes
// writes it (each move would make fresh pages present again), and takes no
// room for far more entries than the playlist can have: where the system
// gives large pages to all memory, the pages a short playlist fills in room
// for every track would each be a large page.
std::size_t entryRoom(std::size_t tracks, std::uint64_t bytesLeft)
{
    return static_cast<std::size_t>(std::min<std::uint64_t>(tracks, bytesLeft / kLeastItemBytes + 1));
}

} // namespace

void ListPlaylists(const std::string &libraryPath, PlaylistList &list)
{
    list.clear();
    if (libraryPath.empty())
        raiseInOutError(wincode::PathNotFound);
    LibraryReader reader(libraryPath);
    if (!reader.seek(kPlaylistsMarker)) {
        reader.close();
        throw ESyncError(texts::format(texts::NoPlaylists, libraryPath));
    }

    // Every name line after the marker's line names a playlist, bounded by the
    // first "<string>" and the first "</string>" of the line; a name line that
    // is the last line of the file adds nothing. The name is taken before the
    // look past the line, which may read the next block over it.
    std::string name;
    while (reader.next() && reader.seek(kNameKey)) {
        const std::string_view line = reader.line();
        const std::size_t start = line.find(kNameTagOpen) + kNameTagOpen.size();
        const std::size_t close = line.find(kNameTagClose);
        if (close != std::string_view::npos && close >= start)
            name.assign(line.substr(start, close - start));
        else
            name.clear();
        if (reader.atEnd())
            break;
        list.add(name);
    }
    reader.close();
}

std::vector<PlaylistEntry> ResolvePlaylist(const std::string &libraryPath, const std::string &playlistName)
{
    if (libraryPath.empty())
        raiseInOutError(wincode::PathNotFound);
    LibraryReader reader(libraryPath);

    MusicFolder musicFolder;
    if (reader.seekWithin(kMusicFolderKey, kTracksMarker))
        musicFolder = MusicFolder(reader.line(), libraryPath);
    if (!reader.seek(kTracksMarker)) {
        reader.close();
        throw ESyncError(texts::format(texts::NotALibrary, libraryPath));
    }
    reader.next(); // the opening line of the Tracks dictionary
    reader.next(); // the first track key line, or the closing line of an empty Tracks section

    TrackTable tracks(reader.fileBytes());
    readTracks(reader, tracks);
    tracks.finish();

    const std::string nameLineText = std::string(kNameLinePrefix) + playlistName + std::string(kNameTagClose);
    const Marker nameLine(nameLineText);
    if (!reader.seek(nameLine)) {
        reader.close();
        throw ESyncError(texts::format(texts::PlaylistNotFound, playlistName));
    }

    std::vector<PlaylistEntry> entries;
    entries.reserve(entryRoom(tracks.count(), reader.bytesAfterLine()));
    // A playlist without items has no array: its own closing line ends the search.
    if (reader.seekWithin(kArrayOpen, kDictClose)) {
        reader.next();
        while (!holds(reader.line(), kArrayClose)) {
            if (!reader.next())
                break;
            PlaylistEntry entry;
            entry.trackId = toTrackId(kItemLine.valueOf(reader.line()));
            const std::string_view location = tracks.find(entry.trackId, &entry.librarySize);
            entry.path = pathOfLocation(location, entry.outsideCp1252);
            // Only the rare location with a character outside Windows-1252
            // is read again, for its two spellings.
            if (entry.outsideCp1252)
                outsideCp1252Paths(location, entry.path, entry.exactPath);
            musicFolder.relocate(entry);
            entries.push_back(std::move(entry));
            reader.next();
            reader.next();
        }
    }
    if (reader.pastEnd()) {
        // The file ends inside the chosen playlist: it was cut off, and what was
        // read is not the whole playlist.
        reader.close();
        raiseInOutError(RuntimeIoCode::ReadBeyondEnd);
    }
    reader.close();
    return entries;
}
