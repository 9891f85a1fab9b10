// A player whose files were written by someone else: index lines that name
// paths, huge lines and huge indexes, odd sub-directories, and links that
// lead off the player. Nothing outside the music folder may be deleted or
// written, and nothing outside the player's drive may change at all.
#include "itunesplugs_testlib.h"

#include "winapi/errors.h"
#include "winapi/inifile.h"

#include <gtest/gtest.h>

namespace {

using namespace testlib;
namespace fs = std::filesystem;

class HostilePlayerTest : public SyncTest
{
protected:
    HostilePlayerTest()
    {
        outside = w.world.root() / "outside";
        TempWorld::writeFile(outside / "x", "outside-x");
        TempWorld::writeFile(outside / "passwd", "outside-passwd");
        TempWorld::writeFile(outside / "music" / "alt.mp3", "outside-alt");
        TempWorld::writeFile(outside / "music" / kStille, "outside-stille");
        TempWorld::writeFile(outside / "music" / ".melodrop-copy-ABCDEFGH.tmp", "outside-temp");
        TempWorld::writeFile(w.player / "x", "root-x");
        TempWorld::writeFile(w.player / "notiz.txt", "root-notiz");
        TempWorld::writeFile(w.player / "Musik" / "a" / "b", "musik-a-b");
        TempWorld::writeFile(w.pc / "x", "pc-x");
        outsideBefore = TempWorld::snapshot(outside);
        pcBefore = TempWorld::snapshot(w.pc);
    }

    // Everything outside the player's drive is as it was.
    void expectOffPlayerUnchanged()
    {
        EXPECT_EQ(TempWorld::snapshot(outside), outsideBefore);
        EXPECT_EQ(TempWorld::snapshot(w.pc), pcBefore);
    }

    void writeIndex(const std::string &bytes) { TempWorld::writeFile(w.player / ".index.dat", bytes); }

    // The player after a sync of "Urlaub" into Musik, with the files the
    // fixture put outside the music folder.
    Tree afterUrlaub() const
    {
        return playerAfterUrlaub()
            .file("notiz.txt", "root-notiz")
            .file("x", "root-x")
            .dir("Musik/a")
            .file("Musik/a/b", "musik-a-b");
    }

    fs::path outside;
    std::string outsideBefore;
    std::string pcBefore;
};

TEST_F(HostilePlayerTest, IndexLinesThatAreNoPlainNameDeleteNothing)
{
    writeIndex(indexOf({"..\\..\\x", "\\etc\\passwd", "C:\\x", "E:\\x", "a/b", "a\\b", "..", ".", "", "..\\notiz.txt",
                        "E:notiz.txt", "/x", std::string(100000, 'n'), "alt.mp3"}));
    TempWorld::writeFile(w.player / "Musik" / "alt.mp3", "alt");

    const SyncReport report = sync("Urlaub");

    EXPECT_TRUE(syncSucceeded(report)) << syncReportText(report);
    // Only the plain name the index holds goes; every other line leaves its target alone.
    EXPECT_EQ(w.snapshot(), afterUrlaub().str());
    expectOffPlayerUnchanged();
}

TEST_F(HostilePlayerTest, MillionLineIndexIsWorkedThrough)
{
    // The tool's own files among a million names, most of which name nothing.
    auto nameOf = [](int i) {
        char name[32];
        std::snprintf(name, sizeof name, "n%07d.mp3", i);
        return std::string(name);
    };
    std::string index;
    index.reserve(18 * 1000000);
    for (int i = 0; i < 1000000; ++i)
        index += nameOf(i) + "\r\n";
    writeIndex(index);
    for (int i : {0, 499999, 999999})
        TempWorld::writeFile(w.player / "Musik" / nameOf(i), "old");
    TempWorld::writeFile(w.player / "Musik" / "eigen.mp3", "eigen");

    const SyncReport report = sync("Urlaub");

    EXPECT_TRUE(syncSucceeded(report));
    EXPECT_EQ(w.snapshot(), afterUrlaub().file("Musik/eigen.mp3", "eigen").str());
}

TEST_F(HostilePlayerTest, SubDirectoryClimbingUpStaysOnTheDrive)
{
    // "..\" never climbs above the drive's root: the copies land in the root.
    const SyncReport report = sync("Urlaub", "..\\..\\..\\");
    EXPECT_TRUE(syncSucceeded(report));
    EXPECT_EQ(TempWorld::readFile(w.player / pathOfUtf8(kKaeseDisk)), "kaese-eins");
    EXPECT_EQ(TempWorld::readFile(w.player / pathOfUtf8(kStrasseDisk)), "strasse");
    EXPECT_FALSE(fs::exists(w.world.root() / pathOfUtf8(kKaeseDisk)));
    EXPECT_FALSE(fs::exists(w.world.root() / "drives" / pathOfUtf8(kKaeseDisk)));
    expectOffPlayerUnchanged();
}

TEST_F(HostilePlayerTest, OverlongSubDirectoryFromSettingsFailsEveryCopy)
{
    // A settings value of 3,000 characters reads cut to 2047; no file name
    // can be that long, so every copy fails and is reported.
    TempWorld::writeFile(w.player / "MelodropPC.ini", "[Melodrop]\r\nPATHTO=" + std::string(3000, 'p') + "\\\r\n");
    SettingsFile settings("E:\\MelodropPC.ini");
    const std::string subDirectory = settings.read("Melodrop", "PATHTO");
    settings.close();
    ASSERT_EQ(subDirectory.size(), 2047u);

    const SyncReport report = sync("Urlaub", subDirectory);

    EXPECT_EQ(report.notCopiedCount, 2);
    // The index lists what is on the player: nothing.
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), "");
    EXPECT_EQ(TempWorld::readFile(w.player / "x"), "root-x");
    expectOffPlayerUnchanged();
}

#ifndef _WIN32 // Linux only: symbolic links
TEST_F(HostilePlayerTest, SubDirectoryLinkedOffThePlayerIsNeverWrittenOrCleaned)
{
    fs::remove_all(w.player / "Musik");
    fs::create_directory_symlink(outside / "music", w.player / "Musik");
    writeIndex(indexOf({"alt.mp3"}));

    const SyncReport report = sync("Urlaub");

    // No copy, no delete and no clean-up of temporaries through the link.
    EXPECT_EQ(report.notCopiedCount, 2);
    expectOffPlayerUnchanged();
    // The old name stays listed: its file was not deleted.
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({"alt.mp3"}));
}
#endif

#ifndef _WIN32 // Linux only: symbolic links
TEST_F(HostilePlayerTest, SubDirectoryLinkedWithinThePlayerWorks)
{
    fs::remove_all(w.player / "Musik");
    fs::create_directory(w.player / "Echt");
    fs::create_directory_symlink(w.player / "Echt", w.player / "Musik");
    TempWorld::writeFile(w.player / "Echt" / "alt.mp3", "alt");
    writeIndex(indexOf({"alt.mp3"}));

    const SyncReport report = sync("Urlaub");

    EXPECT_TRUE(syncSucceeded(report));
    EXPECT_EQ(TempWorld::readFile(w.player / "Echt" / pathOfUtf8(kKaeseDisk)), "kaese-eins");
    EXPECT_FALSE(fs::exists(w.player / "Echt" / "alt.mp3"));
}
#endif

#ifndef _WIN32 // Linux only: symbolic links
TEST_F(HostilePlayerTest, LinksInTheMusicFolderAreRemovedNotFollowed)
{
    // An old index name that is a link off the player: the link goes, its
    // target stays. A playlist name that is such a link counts as there and
    // nothing is written through it.
    fs::create_symlink(outside / "music" / "alt.mp3", w.player / "Musik" / "alt.mp3");
    fs::create_symlink(outside / "x", w.player / "Musik" / pathOfUtf8(kKaeseDisk));
    writeIndex(indexOf({"alt.mp3"}));

    const SyncReport report = sync("Urlaub");

    EXPECT_TRUE(syncSucceeded(report));
    EXPECT_FALSE(fs::is_symlink(w.player / "Musik" / "alt.mp3"));
    EXPECT_TRUE(fs::is_symlink(w.player / "Musik" / pathOfUtf8(kKaeseDisk)));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / pathOfUtf8(kStrasseDisk)), "strasse");
    expectOffPlayerUnchanged();
}
#endif

#ifndef _WIN32 // Linux only: symbolic links
TEST_F(HostilePlayerTest, IndexFilesLinkedOffThePlayerAreNotWrittenThrough)
{
    // The player index is replaced whole, never written where it stands: a
    // link in its place is replaced by the new index, as a link. A new index
    // left behind is removed, as a link. Either way the run goes on.
    struct Case
    {
        const char *link;
        const char *target;
        bool runStops;
    };
    for (const Case &c : {Case{".index.dat", "x", false}, Case{".index.tmp", "passwd", false}}) {
        SCOPED_TRACE(c.link);
        fs::remove(w.player / ".index.dat");
        fs::remove(w.player / ".index.tmp");
        for (const char *name : {"01 K\xC3\xA4se & Brot.mp3", "02 Stra\xC3\x9F"
                                                              "e.mp3"})
            fs::remove(w.player / "Musik" / name);
        fs::create_symlink(outside / c.target, w.player / c.link);
        try {
            const SyncReport report = sync("Urlaub");
            EXPECT_FALSE(c.runStops) << "the run went on";
            EXPECT_TRUE(syncSucceeded(report));
            EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({kKaese, kStrasse}));
        } catch (const EInOutError &e) {
            EXPECT_TRUE(c.runStops);
            EXPECT_EQ(e.code(), 5);
        }
        expectOffPlayerUnchanged();
        fs::remove(w.player / c.link);
    }
}
#endif

#ifndef _WIN32 // Linux only: symbolic links
TEST_F(HostilePlayerTest, IndexLinkedWithinThePlayerIsFollowed)
{
    TempWorld::writeFile(w.player / "Daten" / "index.dat", indexOf({"alt.mp3"}));
    TempWorld::writeFile(w.player / "Musik" / "alt.mp3", "alt");
    fs::create_symlink(w.player / "Daten" / "index.dat", w.player / ".index.dat");

    EXPECT_TRUE(syncSucceeded(sync("Urlaub")));
    EXPECT_FALSE(fs::exists(w.player / "Musik" / "alt.mp3"));
    // The final rename replaces the link by the new index.
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({kKaese, kStrasse}));
}
#endif

#ifndef _WIN32 // Linux only: symbolic links
TEST_F(HostilePlayerTest, SettingsFileLinkedOffThePlayerIsNotWrittenThrough)
{
    fs::create_symlink(outside / "x", w.player / "MelodropPC.ini");
    SettingsFile settings("E:\\MelodropPC.ini");
    EXPECT_THROW(settings.write("Melodrop", "Playlist", "Urlaub"), ESettingsWriteError);
    settings.close();
    expectOffPlayerUnchanged();
}
#endif

#ifndef _WIN32 // Linux only: symbolic links
TEST_F(HostilePlayerTest, SourcesBehindLinksAreRead)
{
    // Music folders on the PC are often links; reading follows them.
    fs::rename(w.pc / "Musik", outside / "pc-musik");
    fs::create_directory_symlink(outside / "pc-musik", w.pc / "Musik");
    EXPECT_TRUE(syncSucceeded(sync("Urlaub")));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / pathOfUtf8(kKaeseDisk)), "kaese-eins");
}
#endif

} // namespace
