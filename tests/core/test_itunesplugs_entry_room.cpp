// The room the resolution takes for a playlist's entries: enough for the
// playlist at once, so that the entries never move, and no more than the rest
// of the library can hold, so that a short playlist in a large library does
// not take room for every track.
#include "itunesplugs_testlib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testlib;

class EntryRoomTest : public testing::Test
{
protected:
    EntryRoomTest() { pc = world.mapDrive('C'); }

    TempWorld world;
    fs::path pc;
};

TEST_F(EntryRoomTest, RoomForThePlaylistNotForTheLibrary)
{
    constexpr int kTracks = 3000;
    LibraryText lib;
    std::vector<std::string> all;
    for (int id = 1; id <= kTracks; ++id) {
        lib.tracks.push_back({std::to_string(id * 2), "C:/Musik/Album%20" + std::to_string(id / 12) + "/"
                                                          + std::to_string(id) + ".mp3"});
        all.push_back(std::to_string(id * 2));
    }
    const std::vector<std::string> few = {"20", "4000", "6", "20"};
    const std::vector<std::string> half(all.begin(), all.begin() + kTracks / 2);
    lib.playlists = {{"Mediathek", all}, {"Kurz", few}, {"Leer", std::nullopt},
                     {"Halb", half},     {"Ende", few}};
    struct Case
    {
        const char *name;
        const char *playlist;
        std::size_t entries;
        std::size_t mostRoom; // room for these entries at most
    };
    const std::vector<Case> cases = {
        // Every track: room for exactly as many (the entries never moved).
        {"EveryTrack", "Mediathek", kTracks, kTracks},
        // Half the tracks, with a short playlist after it: room for about
        // them (an item takes a few bytes more than the fewest the room is
        // counted by), far from room for every track.
        {"Half", "Halb", kTracks / 2, kTracks * 3 / 5},
        // A few items at the end of the file.
        {"FewAtTheEnd", "Ende", few.size(), few.size() + 10},
        {"NoItems", "Leer", 0, 2000},
    };
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        TempWorld::writeFile(pc / "lib.xml", lib.text(lineEnd));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lineEnd == "\n" ? " LF" : " CR LF"));
            const std::vector<PlaylistEntry> entries = ResolvePlaylist("C:\\lib.xml", c.playlist);
            ASSERT_EQ(entries.size(), c.entries);
            EXPECT_LE(entries.capacity(), c.mostRoom);
        }
    }
}

} // namespace
