// The playlist file a run writes beside the titles: its name, its lines, and
// that it is managed like a title.
#include "itunesplugs_testlib.h"

#include "engine/updateplan.h"

#include <gtest/gtest.h>

namespace {

using namespace testlib;
namespace fs = std::filesystem;

// Tests the playlist file at two levels: first the file name that engine::playlistFileNameFor
// makes from a library name, then whole syncs with the playlistFile option set, judged by what
// they leave on the player. Syncs within one test share the player folder, so each starts from the
// files and the .index.dat of the one before, and their order matters. That index decides whether
// an existing list may be replaced or removed.
struct NameCase
{
    const char *name;
    std::string playlist; // as it stands in the library
    std::string file;     // Windows-1252
};

class PlaylistFileNameTest : public testing::TestWithParam<NameCase>
{
};

TEST_P(PlaylistFileNameTest, ReadsAsTheUserReadsIt)
{
    EXPECT_EQ(engine::playlistFileNameFor(GetParam().playlist), GetParam().file);
}

// References are resolved before forbidden signs are replaced, so "&lt;Neu&gt;" becomes "<Neu>"
// and then "_Neu_". Each forbidden sign gives its own underscore: the six in "*\?<>|" give six. A
// character outside Windows-1252 gives one underscore, not one for each of its four UTF-8 bytes. A
// name that is not UTF-8 keeps its bytes and its references unresolved. The last argument names
// each test after its row, so those names must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Names, PlaylistFileNameTest,
    testing::Values(NameCase{"Plain", "Urlaub", "Urlaub.m3u"},
                    NameCase{"Reference", "Rock &#38; Pop", "Rock & Pop.m3u"},
                    NameCase{"NamedReferences", "&lt;Neu&gt; &amp; &apos;alt&apos;", "_Neu_ & 'alt'.m3u"},
                    NameCase{"HexReference", "&#x41;&#xe9;", "A\xE9.m3u"},
                    NameCase{"Utf8",
                             "Ruhige St\xC3\xBC"
                             "cke \xE2\x80\x93 Abend",
                             "Ruhige St\xFC"
                             "cke \x96 Abend.m3u"},
                    NameCase{"OutsideCp1252", "Musik \xF0\x9F\x8E\xB5", "Musik _.m3u"},
                    NameCase{"SignsAWindowsNameMayNotHold", "AC/DC: \"Best\" *\\?<>|", "AC_DC_ _Best_ ______.m3u"},
                    NameCase{"UnknownReferencesStay", "&bogus; &#; &#0; &#xZZ;", "&bogus; &#; &#0; &#xZZ;.m3u"},
                    NameCase{"NotUtf8StandsAsItsBytes", "Caf\xE9 &#38;", "Caf\xE9 &#38;.m3u"},
                    NameCase{"ClosingBlankKept", "Alternative &#38; Rock 90's - 2010's ",
                             "Alternative & Rock 90's - 2010's .m3u"}),
    [](const testing::TestParamInfo<NameCase> &row) { return std::string(row.param.name); });

class PlaylistFileTest : public SyncTest
{
protected:
    // Sets the option that the tests leave off when they call sync() directly; the library, drive
    // and folder stay the same for every call.
    SyncReport syncWithList(const std::string &playlist)
    {
        SyncOptions options;
        options.playlistFile = true;
        return SyncPlaylist(w.library, "E:", playlist, "Musik\\", options);
    }
};

TEST_F(PlaylistFileTest, ListsTheTitlesInOrderAndIsManagedLikeATitle)
{
    MELODROP_SKIP_ON_WINDOWS("a rename to another letter case keeps the old spelling under Wine");
    ASSERT_TRUE(syncSucceeded(syncWithList("Urlaub")));
    // The index lists the playlist file after the titles, by its bare name, which is how the next
    // run knows the file as one of its own.
    EXPECT_EQ(w.snapshot(), playerAfterUrlaub()
                                .file(".index.dat", indexOf({kKaese, kStrasse, "Urlaub.m3u"}))
                                .file("Musik/Urlaub.m3u", "#EXTM3U\r\n" + kKaese + "\r\n" + kStrasse + "\r\n")
                                .str());
    // Another playlist: the old list leaves with its titles.
    ASSERT_TRUE(syncSucceeded(syncWithList("urlaub")));
    // The two playlists differ only in the case of their first letter, so the exact snapshot also
    // proves that the file name took the new spelling.
    EXPECT_EQ(w.snapshot(), playerAfterStille()
                                .file(".index.dat", indexOf({kStille, "urlaub.m3u"}))
                                .file("Musik/urlaub.m3u", "#EXTM3U\r\n" + kStille + "\r\n")
                                .str());
    // Without the list, the old one goes as well.
    ASSERT_TRUE(syncSucceeded(sync("urlaub")));
    EXPECT_EQ(w.snapshot(), playerAfterStille().str());
}

TEST_F(PlaylistFileTest, TitlesNotOnThePlayerAreLeftOut)
{
    // The library still names this title, but its source is gone from the path given there, so the
    // run can copy only the other one.
    fs::rename(w.pc / "Musik" / "Album Eins" / pathOfUtf8(kStrasseDisk), w.pc / "weg.mp3");
    const SyncReport report = syncWithList("Urlaub");
    EXPECT_EQ(report.notCopiedCount, 1);
    // The list follows what reached the player, not what the playlist holds, so it has no entry
    // pointing at a missing file.
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / "Urlaub.m3u"), "#EXTM3U\r\n" + kKaese + "\r\n");
}

TEST_F(PlaylistFileTest, ATitleOfTheSameNameKeepsItsFile)
{
    // The single track of this library has the very file name the list would get, so both claim
    // Musik\Urlaub.m3u on the player.
    TempWorld::writeFile(w.pc / "Musik" / "Urlaub.m3u", "ein Titel");
    const std::string library = w.installLibrary(
        [] {
            LibraryText lib;
            lib.tracks.push_back({"1", std::string("C:/Musik/Urlaub.m3u")});
            lib.playlists.push_back({"Urlaub", std::vector<std::string>{"1"}});
            return lib.text();
        }(),
        "eigene.xml");
    SyncOptions options;
    options.playlistFile = true;
    ASSERT_TRUE(syncSucceeded(SyncPlaylist(library, "E:", "Urlaub", "Musik\\", options)));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / "Urlaub.m3u"), "ein Titel");
    // The name stands in the index once, for the title; the list adds no second entry.
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({"Urlaub.m3u"}));
}

TEST_F(PlaylistFileTest, AListOfTheUsersStaysAndOneOfTheToolsIsRenewed)
{
    // The user's own list under the name, listed by no index: it stays, and
    // the run writes none.
    TempWorld::writeFile(w.player / "Musik" / "Urlaub.m3u", "meine Liste");
    ASSERT_TRUE(syncSucceeded(syncWithList("Urlaub")));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / "Urlaub.m3u"), "meine Liste");
    // Since the index leaves the user's file out, the following run without the option has no
    // claim on it and must not delete it as an old list.
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({kKaese, kStrasse}));
    ASSERT_TRUE(syncSucceeded(sync("urlaub")));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / "Urlaub.m3u"), "meine Liste");

    // Once the tool's own (the index lists it), it is written anew.
    fs::remove(w.player / "Musik" / "Urlaub.m3u");
    // With the name free again, this run writes its own list and enters it in the index, which the
    // next step relies on.
    ASSERT_TRUE(syncSucceeded(syncWithList("Urlaub")));
    // Stale content under an indexed name shows that the run rewrites the list rather than keeping
    // whatever file it finds there.
    TempWorld::writeFile(w.player / "Musik" / "Urlaub.m3u", "veraltet");
    ASSERT_TRUE(syncSucceeded(syncWithList("Urlaub")));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / "Urlaub.m3u"),
              "#EXTM3U\r\n" + kKaese + "\r\n" + kStrasse + "\r\n");
}

} // namespace
