// Library files that iTunes itself wrote, read where they lie (drive L: is
// mapped onto their folder; the build option MELODROP_SHARED_LIBRARIES names
// it). Skipped, with a line saying so, when the folder is not there.
#include "itunesplugs_testlib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

using namespace testlib;
namespace fs = std::filesystem;

class SharedLibraryTest : public testing::Test
{
protected:
    // GTEST_SKIP returns from SetUp, so the link is not made and the test body does not run when
    // the folder is missing.
    void SetUp() override
    {
        const fs::path folder = MELODROP_SHARED_LIBRARIES;
        if (!fs::is_directory(folder)) {
            // Said on the output as well: a skip is easy to overlook in a summary.
            std::printf("[  SKIPPED ] no folder of real libraries at %s (set MELODROP_SHARED_LIBRARIES)\n",
                        utf8Of(folder).c_str());
            GTEST_SKIP() << "no folder of real libraries at " << folder << " (set MELODROP_SHARED_LIBRARIES)";
        }
        MELODROP_SKIP_ON_WINDOWS("the library folder is mapped to L: by a link of the drive table");
        // The target must be absolute: a relative one would be resolved from the directory that
        // holds the link, not from the working directory.
        fs::create_directory_symlink(fs::absolute(folder), world.windowsDir() / "drives" / "l:");
    }

    // Looks for the file by its real path but returns the L: spelling for the functions under
    // test. A missing file is reported by name and the path is returned all the same, so the test
    // goes on and further failures may follow.
    std::string path(const std::string &name)
    {
        if (!fs::exists(fs::path(MELODROP_SHARED_LIBRARIES) / name))
            ADD_FAILURE() << "missing " << name;
        return "L:\\" + name;
    }

    TempWorld world;
};

struct Expected
{
    // In UTF-8, as ListPlaylists reports it: the apostrophe in the "90s" name is the three bytes
    // E2 80 99.
    std::string playlist;
    std::size_t entries;
    // How many of the entries have an empty path. These are included in entries, so it can never
    // be the larger number.
    std::size_t empty;
};

// count_if returns a signed number. The cast lets it be compared with the unsigned counts of
// Expected without mixing signs.
std::size_t emptyEntries(const std::vector<PlaylistEntry> &entries)
{
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const PlaylistEntry &e) { return e.path.empty(); }));
}

TEST_F(SharedLibraryTest, SmallWindowsLibrary)
{
    const std::string library = path("windows-small.xml");
    RecordingList list;
    ListPlaylists(library, list);
    const std::vector<Expected> expected = {{"Library", 6, 0},         {"Music", 6, 0},
                                            {"Movies", 0, 0},          {"TV Shows", 0, 0},
                                            {"Podcasts", 0, 0},        {"Genius", 0, 0},
                                            {"iTunes DJ", 0, 0},       {"90\xE2\x80\x99s Music", 0, 0},
                                            {"Classical Music", 1, 0}, {"Music Videos", 0, 0},
                                            {"My Top Rated", 0, 0},    {"Recently Added", 6, 0},
                                            {"Recently Played", 0, 0}, {"Top 25 Most Played", 0, 0}};
    // Must stop the test on a mismatch, because the loop below indexes list.names up to the 14
    // rows of expected. The loop also checks the order of the playlists, and that those with no
    // tracks are listed too.
    ASSERT_EQ(list.names.size(), 14u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list.names[i], expected[i].playlist);
        const auto entries = ResolvePlaylist(library, expected[i].playlist);
        EXPECT_EQ(entries.size(), expected[i].entries) << expected[i].playlist;
        EXPECT_EQ(emptyEntries(entries), expected[i].empty) << expected[i].playlist;
    }

    const auto all = ResolvePlaylist(library, "Library");
    // Stops the test if entries are missing, since the checks below read the first two by index.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].trackId, 170);
    EXPECT_EQ(all[0].path, "C:\\Users\\Public\\Music\\Sample Music\\Sleep Away.mp3");
    // "&#38;" inside the location and percent escapes of brackets.
    EXPECT_EQ(all[1].path, "C:\\Users\\Administrator\\Music\\Jay-Z\\Run This Town [Jay-Z, Rihanna, & Kanye West] "
                           "[Explicit]\\01 Run This Town [Jay-Z, Rihanna, & Kanye West] (Explicit Album Version).mp3");
    const auto classical = ResolvePlaylist(library, "Classical Music");
    ASSERT_EQ(classical.size(), 1u);
    EXPECT_EQ(classical[0].path, "C:\\Users\\Public\\Music\\Sample Music\\Maid with the Flaxen Hair.mp3");
}

TEST_F(SharedLibraryTest, LibraryWithCloudTracks)
{
    const std::string library = path("windows-cloud-tracks.xml");
    RecordingList list;
    ListPlaylists(library, list);
    EXPECT_EQ(list.names.size(), 16u);
    // Playlist names need not be unique: the list keeps all three of this name instead of merging
    // them.
    EXPECT_EQ(std::count(list.names.begin(), list.names.end(), "Downloaded"), 3);

    // Half of the 16 playlists are checked. The numbers support each other: of the 556 entries in
    // "Library", 453 have no location, which leaves 103, just as many as "Downloaded" holds, where
    // none is empty.
    const std::vector<Expected> expected = {{"Library", 556, 453},
                                            {"Downloaded", 103, 0},
                                            {"Music", 556, 453},
                                            {"90\xE2\x80\x99s Music", 3, 3},
                                            {"Top 25 Most Played", 25, 25},
                                            {"My Shazam Tracks", 77, 77},
                                            {"Voice Memos", 100, 0},
                                            {"Movies", 0, 0}};
    for (const Expected &e : expected) {
        const auto entries = ResolvePlaylist(library, e.playlist);
        EXPECT_EQ(entries.size(), e.entries) << e.playlist;
        EXPECT_EQ(emptyEntries(entries), e.empty) << e.playlist;
    }

    // Every item of this playlist lacks a location; some come twice.
    const auto shazam = ResolvePlaylist(library, "My Shazam Tracks");
    std::set<int> ids;
    for (const PlaylistEntry &e : shazam)
        ids.insert(e.trackId);
    // 77 entries with 45 different ids mean that 32 are repeats. Dropping duplicates while
    // resolving would break the count of 77 above.
    EXPECT_EQ(ids.size(), 45u);

    // Track 876 follows track 874, which has no location: each keeps its own.
    const auto all = ResolvePlaylist(library, "Library");
    // Index 77 is read below, so at least 78 entries are needed; otherwise the test stops here.
    ASSERT_GT(all.size(), 77u);
    EXPECT_EQ(all[76].trackId, 874);
    // An entry without a location must stay in the list with an empty path. If it were left out,
    // or took a neighbour's location, the tracks after it would shift or get the wrong file.
    EXPECT_EQ(all[76].path, "");
    EXPECT_EQ(all[77].trackId, 876);
    EXPECT_EQ(all[77].path, "C:\\Users\\smsak\\Music\\iTunes\\iTunes Media\\Voice Memos\\20170422 234106.m4a");
}

} // namespace
