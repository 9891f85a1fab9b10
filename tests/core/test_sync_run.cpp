// The sync run end to end: the small library on drive C:, the player on E:,
// the player compared before and after as printed trees.
#include "itunesplugs_testlib.h"

#include "common/cp1252.h"
#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace testlib;
namespace fs = std::filesystem;

using SyncRunTest = SyncTest;

TEST_F(SyncRunTest, FirstSyncToEmptyPlayer)
{
    EXPECT_EQ(w.snapshot(), Tree().dir("Musik").str());
    const SyncReport report = sync("Urlaub");
    EXPECT_TRUE(syncSucceeded(report));
    EXPECT_EQ(report.entryCount, 2);
    EXPECT_EQ(syncReportText(report), "Abgeschlossen!\n2 kopiert, 0 gel\xC3\xB6scht, 0 schon vorhanden.");
    EXPECT_EQ(w.snapshot(), playerAfterUrlaub().str());
}

TEST_F(SyncRunTest, ResyncWithOneTrackAddedAndOneRemoved)
{
    sync("Urlaub");
    // The copy still on the player is not made again: a copy of the source's
    // size is the title's, even when its bytes changed.
    TempWorld::writeFile(w.player / "Musik" / pathOfUtf8(kStrasseDisk), "STRASSE");
    const SyncReport report = sync("Urlaub 2");
    EXPECT_TRUE(syncSucceeded(report));
    EXPECT_EQ(report.alreadyThereCount, 1);
    EXPECT_EQ(w.snapshot(), Tree()
                                .file(".index.dat", indexOf({kStrasse, kCafe}))
                                .dir("Musik")
                                .file("Musik/" + kStrasseDisk, "STRASSE")
                                .file("Musik/" + kCafeDisk, "cafe")
                                .str());
    // A file of the tool's of another size is another recording: copied again.
    TempWorld::writeFile(w.player / "Musik" / pathOfUtf8(kStrasseDisk), "strasse, eine andere Aufnahme");
    const SyncReport again = sync("Urlaub 2");
    EXPECT_EQ(again.copiedCount, 1);
    EXPECT_EQ(again.deletedCount, 1);
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / pathOfUtf8(kStrasseDisk)), "strasse");
}

TEST_F(SyncRunTest, SameSyncTwiceChangesNothing)
{
    sync("Mediathek");
    const std::string after = w.snapshot();
    sync("Mediathek");
    EXPECT_EQ(w.snapshot(), after);
}

TEST_F(SyncRunTest, HandDeletedFileCopiedAgain)
{
    sync("Urlaub");
    fs::remove(w.player / "Musik" / pathOfUtf8(kStrasseDisk));
    const SyncReport report = sync("Urlaub");
    EXPECT_TRUE(syncSucceeded(report));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / pathOfUtf8(kStrasseDisk)), "strasse");
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({kKaese, kStrasse}));
}

TEST_F(SyncRunTest, HandDeletedFileNoLongerInPlaylistDropsOut)
{
    sync("Urlaub");
    fs::remove(w.player / "Musik" / pathOfUtf8(kKaeseDisk));
    EXPECT_TRUE(syncSucceeded(sync("Urlaub 2")));
    EXPECT_EQ(w.snapshot(), Tree()
                                .file(".index.dat", indexOf({kStrasse, kCafe}))
                                .dir("Musik")
                                .file("Musik/" + kStrasseDisk, "strasse")
                                .file("Musik/" + kCafeDisk, "cafe")
                                .str());
}

TEST_F(SyncRunTest, TwoEntriesWithOneFileName)
{
    const SyncReport report = sync("Doppelt");
    // The first entry's file keeps its name, the second (another album) gets
    // the name of its album added; the same track a second time is the first.
    const std::string zwei = "01 K\xE4se & Brot (Album Zwei).mp3";
    EXPECT_EQ(w.snapshot(), Tree()
                                .file(".index.dat", indexOf({kKaese, zwei, kKaese}))
                                .dir("Musik")
                                .file("Musik/" + kKaeseDisk, "kaese-eins")
                                .file("Musik/01 K\xC3\xA4se & Brot (Album Zwei).mp3", "kaese-zwei")
                                .str());
    EXPECT_TRUE(syncSucceeded(report));
    EXPECT_EQ(report.entryCount, 3);
    EXPECT_EQ(report.copiedCount, 2);
    // The next run finds both where it put them.
    const std::string before = w.snapshot();
    const SyncReport again = sync("Doppelt");
    EXPECT_EQ(again.copiedCount, 0);
    EXPECT_EQ(again.alreadyThereCount, 2);
    EXPECT_EQ(w.snapshot(), before);
}

TEST_F(SyncRunTest, SubDirectoryThatDoesNotExistIsMadeWithItsParents)
{
    const SyncReport report = sync("Urlaub", "Fehlt\\Tief\\");
    EXPECT_TRUE(syncSucceeded(report));
    EXPECT_EQ(w.snapshot(), Tree()
                                .file(".index.dat", indexOf({kKaese, kStrasse}))
                                .dir("Fehlt")
                                .dir("Fehlt/Tief")
                                .file("Fehlt/Tief/" + kKaeseDisk, "kaese-eins")
                                .file("Fehlt/Tief/" + kStrasseDisk, "strasse")
                                .dir("Musik")
                                .str());
    // Without a copy to make, no folder is made.
    EXPECT_TRUE(syncSucceeded(sync("Leere Liste", "Woanders\\")));
    EXPECT_FALSE(fs::exists(w.player / "Woanders"));
    // A folder that cannot be made (a file stands in its place): the copies fail and say so.
    TempWorld::writeFile(w.player / "Datei", "x");
    const SyncReport blocked = sync("urlaub", "Datei\\");
    EXPECT_EQ(blocked.notCopiedCount, 1);
    EXPECT_EQ(TempWorld::readFile(w.player / "Datei"), "x");
}

TEST_F(SyncRunTest, EmptySubDirectoryPutsFilesIntoRoot)
{
    EXPECT_TRUE(syncSucceeded(sync("urlaub", "")));
    EXPECT_EQ(w.snapshot(), Tree().file(".index.dat", indexOf({kStille})).dir("Musik").file(kStille, "stille").str());
    sync("Leere Liste", "");
    EXPECT_EQ(w.snapshot(), Tree().file(".index.dat", "").dir("Musik").str());
}

TEST_F(SyncRunTest, EmptyPlaylistDeletesAllManagedFiles)
{
    for (const char *empty : {"Leere Liste", "Ohne Titel"}) {
        sync("Mediathek");
        const SyncReport report = sync(empty);
        EXPECT_TRUE(syncSucceeded(report)) << empty;
        EXPECT_EQ(report.entryCount, 0);
        EXPECT_EQ(w.snapshot(), Tree().file(".index.dat", "").dir("Musik").str()) << empty;
    }
}

TEST_F(SyncRunTest, FilesNeverNamedByAnIndexLeftAlone)
{
    TempWorld::writeFile(w.player / "Musik" / "Eigenes.mp3", "eigenes");
    TempWorld::writeFile(w.player / "notiz.txt", "notiz");
    TempWorld::writeFile(w.player / "Musik" / "Alben" / "x.mp3", "x");
    sync("Mediathek");
    sync("Leere Liste");
    EXPECT_EQ(w.snapshot(), Tree()
                                .file(".index.dat", "")
                                .dir("Musik")
                                .dir("Musik/Alben")
                                .file("Musik/Alben/x.mp3", "x")
                                .file("Musik/Eigenes.mp3", "eigenes")
                                .file("notiz.txt", "notiz")
                                .str());
}

TEST_F(SyncRunTest, NameInIndexDifferingOnlyInCaseIsDeleted)
{
    // On a file system that tells letter case apart the old file is another file.
    TempWorld::writeFile(w.player / "Musik" / "stille.mp3", "alt");
    TempWorld::writeFile(w.player / ".index.dat", indexOf({"stille.mp3"}));
    EXPECT_TRUE(syncSucceeded(sync("urlaub")));
    EXPECT_EQ(w.snapshot(), playerAfterStille().str());
}

TEST_F(SyncRunTest, PlayerNotFoundStopsBeforeAnythingIsCopied)
{
    const std::string player = w.snapshot();
    const std::string cwd = TempWorld::snapshot(fs::current_path());
    try {
        SyncPlaylist(w.library, "NOTFOUND", "Urlaub", "Musik\\");
        FAIL() << "no error";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.code(), 3);
        EXPECT_EQ(e.message(), "Ung\xFCltiger Dateiname");
    }
    EXPECT_EQ(w.snapshot(), player);
    EXPECT_EQ(TempWorld::snapshot(fs::current_path()), cwd);
}

TEST_F(SyncRunTest, CrLfAndLfLibrariesGiveTheSameResult)
{
    sync("Mediathek");
    const std::string fromLf = w.snapshot();
    sync("Leere Liste");
    w.library = w.installLibrary(withCrLf(TempWorld::readFile(testData("library-small.xml"))), "crlf.xml");
    sync("Mediathek");
    EXPECT_EQ(w.snapshot(), fromLf);
}

TEST_F(SyncRunTest, AccentedNamesReachDiskAsUtf8AndIndexAsWindows1252)
{
    sync("Mediathek");
    EXPECT_TRUE(fs::exists(w.player / "Musik" / pathOfUtf8(kGrossDisk)));
    EXPECT_TRUE(fs::exists(w.player / "Musik" / pathOfUtf8(kCafeDisk)));
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"),
              indexOf({kKaese, kStrasse, "01 K\xE4se & Brot (Album Zwei).mp3", kCafe, kStille, kGross}));
}

} // namespace

namespace {

using namespace testlib;

class SyncNamesTest : public SyncTest
{
};

// A title whose path holds characters Windows-1252 lacks is read by its exact
// name and copied; on the player each such character is "_"; the report
// names it as the library spells it.
TEST_F(SyncNamesTest, NamesOutsideWindows1252AreCopied)
{
    const std::string japanese = "\xE7\xAB\xB9\xE5\x86\x85_\xE3\x81\xBE\xE3\x82\x8A\xE3\x82\x84"; // 竹内_まりや
    TempWorld::writeFile(w.pc / "Musik" / pathOfUtf8(japanese) / pathOfUtf8(japanese + ".mp3"), "plastic love");
    LibraryText library;
    library.tracks = {{"1", "C:/Musik/%E7%AB%B9%E5%86%85_%E3%81%BE%E3%82%8A%E3%82%84/"
                            "%E7%AB%B9%E5%86%85_%E3%81%BE%E3%82%8A%E3%82%84.mp3"},
                      {"2", "C:/Musik/%E7%AB%B9%E5%86%85_%E3%81%BE%E3%82%8A%E3%82%84/weg%E2%99%AA.mp3"}};
    library.playlists = {{"Mix", std::vector<std::string>{"1", "2"}}};
    const std::string path = w.installLibrary(library.text(), "japan.xml");
    SyncOptions options;
    options.playlistFile = true;
    const SyncReport report = SyncPlaylist(path, "E:", "Mix", "Musik\\", options);

    EXPECT_EQ(report.copiedCount, 1);
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / "______.mp3"), "plastic love");
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({"______.mp3", "Mix.m3u"}));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / "Mix.m3u"), "#EXTM3U\r\n______.mp3\r\n");
    // The missing one is named as the library spells it, with where it was looked for.
    ASSERT_EQ(report.notCopied.size(), 1u);
    EXPECT_EQ(report.notCopied[0].title, "weg\xE2\x99\xAA.mp3");
    EXPECT_EQ(report.notCopied[0].reason, NotCopiedReason::SourceMissing);
#ifdef _WIN32
    EXPECT_EQ(report.notCopied[0].detail, "C:\\Musik\\" + japanese + "\\weg\xE2\x99\xAA.mp3");
#else
    EXPECT_EQ(
        report.notCopied[0].detail,
        (w.world.root() / "config/melodrop/drives/c:/Musik" / japanese / pathOfUtf8("weg\xE2\x99\xAA.mp3")).string());
#endif
    EXPECT_NE(syncReportText(report).find("weg\xE2\x99\xAA.mp3 (Quelle fehlt)"), std::string::npos);
}

// A name written decomposed (a letter and its combining mark, as macOS
// writes it) reaches the player, its index and the playlist file composed,
// as Windows-1252 has the letter; the source is read by its exact name.
TEST_F(SyncNamesTest, DecomposedLettersArriveComposed)
{
    const std::string decomposed = "RU\xCC\x88"
                                   "FU\xCC\x88S DU SOL - No Place.mp3";
    const std::string composed = "R\xDC"
                                 "F\xDCS DU SOL - No Place.mp3";
    TempWorld::writeFile(w.pc / "Musik" / pathOfUtf8(decomposed), "no place");
    LibraryText library;
    library.tracks = {{"1", "C:/Musik/RU%CC%88FU%CC%88S%20DU%20SOL%20-%20No%20Place.mp3"}};
    library.playlists = {{"Mix", std::vector<std::string>{"1"}}};
    const std::string path = w.installLibrary(library.text(), "rufus.xml");
    SyncOptions options;
    options.playlistFile = true;
    const SyncReport report = SyncPlaylist(path, "E:", "Mix", "Musik\\", options);

    EXPECT_TRUE(syncSucceeded(report)) << syncReportText(report);
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / pathOfUtf8(cp1252ToUtf8(composed))), "no place");
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({composed, "Mix.m3u"}));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / "Mix.m3u"), "#EXTM3U\r\n" + composed + "\r\n");
    // The next run finds it under its composed name.
    const SyncReport again = SyncPlaylist(path, "E:", "Mix", "Musik\\", options);
    EXPECT_EQ(again.alreadyThereCount, 1);
    EXPECT_EQ(again.copiedCount, 0);
}

} // namespace

namespace {

using namespace testlib;
namespace fs = std::filesystem;

using SameRecordingTest = SyncTest;

// Two recordings of one song under one name and of one size ("Hit The Road
// Jack" by two bands): the size cannot tell their files on the player apart,
// their bytes do. Whatever order a playlist gives them, the player holds each
// recording once, under a name that stays from run to run.
TEST_F(SameRecordingTest, BytesTellTwoRecordingsOfOneSizeApart)
{
    struct Case
    {
        const char *name;
        const char *otherSpelling; // the second band's file name
        bool librarySizes;         // the library records the sizes (the sources are looked at only for a copy)
    };
    const std::string first = "first band's take!";
    const std::string second = "the second's take!";
    ASSERT_EQ(first.size(), second.size());
    for (const Case &c : {Case{"one spelling", "Hit The Road Jack.mp3", false},
                          Case{"one spelling, sizes in the library", "Hit The Road Jack.mp3", true},
                          Case{"another letter case", "Hit the Road Jack.mp3", false},
                          Case{"another letter case, sizes in the library", "Hit the Road Jack.mp3", true}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(w.player);
        fs::create_directories(w.player / "Musik");
        TempWorld::writeFile(w.pc / "Musik" / "Throttle" / "Hit The Road Jack.mp3", first);
        TempWorld::writeFile(w.pc / "Musik" / "ProleteR" / c.otherSpelling, second);
        LibraryText library;
        library.tracks = {{"1", "C:/Musik/Throttle/Hit%20The%20Road%20Jack.mp3"},
                          {"2", "C:/Musik/ProleteR/" + ReplaceAll(c.otherSpelling, " ", "%20")}};
        if (c.librarySizes)
            library.sizes = {{"1", std::to_string(first.size())}, {"2", std::to_string(second.size())}};
        library.playlists = {{"Klein", std::vector<std::string>{"2"}},
                             {"Beide", std::vector<std::string>{"1", "2"}},
                             {"Umgekehrt", std::vector<std::string>{"2", "1"}}};
        const std::string path = w.installLibrary(library.text(), "jack.xml");

        // The files in the music folder by what they hold.
        const auto namesByTake = [&] {
            std::map<std::string, std::vector<std::string>> names;
            for (const auto &file : fs::directory_iterator(w.player / "Musik"))
                names[TempWorld::readFile(file.path())].push_back(file.path().filename().string());
            return names;
        };
        ASSERT_TRUE(syncSucceeded(SyncPlaylist(path, "E:", "Klein", "Musik\\")));
        EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / c.otherSpelling), second);

        const SyncReport both = SyncPlaylist(path, "E:", "Beide", "Musik\\");
        EXPECT_TRUE(syncSucceeded(both)) << syncReportText(both);
        EXPECT_EQ(both.copiedCount, 1);
        EXPECT_EQ(both.deletedCount, 0);
        const auto names = namesByTake();
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names.at(first).size(), 1u);
        EXPECT_EQ(names.at(second), std::vector<std::string>{c.otherSpelling});

        for (const char *playlist : {"Umgekehrt", "Beide", "Umgekehrt"}) {
            SCOPED_TRACE(playlist);
            const SyncReport again = SyncPlaylist(path, "E:", playlist, "Musik\\");
            EXPECT_TRUE(syncSucceeded(again)) << syncReportText(again);
            EXPECT_EQ(again.copiedCount, 0);
            EXPECT_EQ(again.deletedCount, 0);
            EXPECT_EQ(again.alreadyThereCount, 2);
            EXPECT_EQ(namesByTake(), names);
        }
    }
}

} // namespace
