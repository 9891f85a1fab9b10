// The sync run end to end: the small library on drive C:, the player on E:,
// the player compared before and after as printed trees.
#include "itunesplugs_testlib.h"

#include "winapi/errors.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(syncReportText(report), "Abgeschlossen!\n2 kopiert, 0 gel\xF6scht, 0 schon vorhanden.");
    EXPECT_EQ(w.snapshot(), playerAfterUrlaub().str());
}

TEST_F(SyncRunTest, ResyncWithOneTrackAddedAndOneRemoved)
{
    sync("Urlaub");
    // The copy still on the player is not made again: a changed copy stays as it is.
    TempWorld::writeFile(w.player / "Musik" / kStrasseDisk, "strasse, auf dem Player");
    const SyncReport report = sync("Urlaub 2");
    EXPECT_TRUE(syncSucceeded(report));
    EXPECT_EQ(w.snapshot(), Tree()
                                .file(".index.dat", indexOf({kStrasse, kCafe}))
                                .dir("Musik")
                                .file("Musik/" + kStrasseDisk, "strasse, auf dem Player")
                                .file("Musik/" + kCafeDisk, "cafe")
                                .str());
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
    fs::remove(w.player / "Musik" / kStrasseDisk);
    const SyncReport report = sync("Urlaub");
    EXPECT_TRUE(syncSucceeded(report));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / kStrasseDisk), "strasse");
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({kKaese, kStrasse}));
}

TEST_F(SyncRunTest, HandDeletedFileNoLongerInPlaylistDropsOut)
{
    sync("Urlaub");
    fs::remove(w.player / "Musik" / kKaeseDisk);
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
    // The first entry's file is copied, the second finds it and is reported; the
    // same track a second time is no such case.
    EXPECT_EQ(w.snapshot(), Tree()
                                .file(".index.dat", indexOf({kKaese, kKaese, kKaese}))
                                .dir("Musik")
                                .file("Musik/" + kKaeseDisk, "kaese-eins")
                                .str());
    EXPECT_FALSE(syncSucceeded(report));
    EXPECT_EQ(report.entryCount, 3);
    EXPECT_EQ(report.notCopiedCount, 1);
    EXPECT_EQ(syncReportText(report), "Abgeschlossen, aber 1 von 3 Titeln wurde nicht kopiert:\n" + kKaese +
                                          " (gleicher Dateiname wie ein anderer Titel)");
    // The next run sees the same clash.
    EXPECT_EQ(sync("Doppelt").notCopied, report.notCopied);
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
    EXPECT_TRUE(fs::exists(w.player / "Musik" / kGrossDisk));
    EXPECT_TRUE(fs::exists(w.player / "Musik" / kCafeDisk));
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({kKaese, kStrasse, kKaese, kCafe, kStille, kGross}));
}

} // namespace
