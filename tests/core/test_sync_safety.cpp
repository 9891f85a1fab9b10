// The sync run where the library, the player index or the player are not what
// a plain run expects: it stops or reports instead of hanging, losing files or
// reporting success.
#include "itunesplugs_testlib.h"

#include "common/cp1252.h"
#include "linux/paths.h"
#include "winapi/errors.h"
#include "winapi/files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace testlib;
namespace fs = std::filesystem;

class SyncSafetyTest : public SyncTest
{
protected:
    // A player that an earlier run filled with the playlist "Urlaub".
    void earlierRun() { sync("Urlaub"); }
};

TEST_F(SyncSafetyTest, LibraryErrorsStopBeforePlayerIsTouched)
{
    earlierRun();
    TempWorld::writeFile(w.player / ".index.tmp", "von einem abgebrochenen Lauf");
    const std::string before = w.snapshot();
    struct Case
    {
        std::string library;
        std::string playlist;
        std::string message;
    };
    const std::string noLibrary = w.installLibrary("<plist>\n\t<key>Playlists</key>\n", "keine.xml");
    const std::string brokenId = w.installLibrary(
        "\t<key>Tracks</key>\n\t<dict>\n\t\t<key>Q1</key>\n\t\t<dict>\n\t\t</dict>\n\t</dict>\n", "kaputt.xml");
    for (const Case &c : {Case{noLibrary, "Urlaub", "C:\\iTunes\\keine.xml ist keine iTunes-Mediathek"},
                          Case{w.library, "Weg", "Playliste \x84Weg\x93 nicht gefunden"},
                          Case{w.library, "", "Playliste \x84\x93 nicht gefunden"},
                          Case{brokenId, "Urlaub", "'Q1' ist kein g\xFCltiger Integerwert"},
                          Case{"C:\\iTunes\\fehlt.xml", "Urlaub", "Datei nicht gefunden"}}) {
        try {
            SyncPlaylist(c.library, "E:", c.playlist, "Musik\\");
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EMelodropError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(w.snapshot(), before) << c.message;
    }
}

TEST_F(SyncSafetyTest, EntriesWithoutFileNameAreNeitherCopiedNorIndexed)
{
    earlierRun();
    const SyncReport report = sync("Rock &#38; Roll");
    EXPECT_EQ(w.snapshot(), Tree()
                                .file(".index.dat", indexOf({kCafe, kStille}))
                                .dir("Musik")
                                .file("Musik/" + kCafeDisk, "cafe")
                                .file("Musik/" + kStille, "stille")
                                .str());
    EXPECT_EQ(syncReportText(report), "Abgeschlossen, aber 1 von 3 Titeln wurde nicht kopiert:\n"
                                      "1 \xC3\x97 kein Speicherort in der Mediathek\n\n"
                                      "Titel-ID 103 (kein Speicherort in der Mediathek)\n\n"
                                      "2 kopiert, 2 gel\xC3\xB6scht, 0 schon vorhanden.");

    // A path that ends with a backslash names no file either; it is listed by its path.
    const SyncReport direct = UpdatePlayer({{9, "C:\\Musik\\"}, {7, kStillePath}}, "E:", "Musik\\");
    EXPECT_EQ(direct.notCopied, (std::vector<NotCopiedTitle>{{"C:\\Musik\\", NotCopiedReason::NotAFileName, ""}}));
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({kStille}));
}

TEST_F(SyncSafetyTest, FailedCopyIsReportedAndTriedAgain)
{
    fs::rename(w.pc / "Musik" / "Album Eins" / pathOfUtf8(kStrasseDisk), w.pc / "weg.mp3");
    const SyncReport report = sync("Urlaub");
    EXPECT_FALSE(syncSucceeded(report));
    EXPECT_EQ(syncReportText(report), "Abgeschlossen, aber 1 von 2 Titeln wurde nicht kopiert:\n"
                                      "1 \xC3\x97 Quelle fehlt\n\n"
                                          + kStrasseDisk
                                          + " (Quelle fehlt)\n\n1 kopiert, 0 gel\xC3\xB6scht, 0 schon vorhanden.");
    // The details name where the source was looked for.
    EXPECT_EQ(syncReportDetails(report), kStrasseDisk + " (Quelle fehlt: " + *toNativePath(kStrasseEins) + ")");
    // The index lists what is on the player; the title is still in the
    // playlist, so the next run tries again.
    EXPECT_EQ(
        w.snapshot(),
        Tree().file(".index.dat", indexOf({kKaese})).dir("Musik").file("Musik/" + kKaeseDisk, "kaese-eins").str());
    fs::rename(w.pc / "weg.mp3", w.pc / "Musik" / "Album Eins" / pathOfUtf8(kStrasseDisk));
    EXPECT_TRUE(syncSucceeded(sync("Urlaub")));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / pathOfUtf8(kStrasseDisk)), "strasse");
}

TEST_F(SyncSafetyTest, ReportGroupsTheReasonsThenListsTenTitles)
{
    std::vector<PlaylistEntry> entries;
    for (int i = 1; i <= 11; ++i)
        entries.push_back({i, "C:\\Nirgends\\fehlt" + std::to_string(i) + ".mp3", false});
    entries.insert(entries.begin() + 3, PlaylistEntry{77, "", false});
    entries.push_back({7, kStillePath, false});
    const SyncReport report = UpdatePlayer(entries, "E:", "Musik\\");
    EXPECT_EQ(report.entryCount, 13);
    EXPECT_EQ(report.notCopiedCount, 12);
    ASSERT_EQ(report.notCopied.size(), 12u);
    EXPECT_EQ(report.notCopied[3], (NotCopiedTitle{"Titel-ID 77", NotCopiedReason::NoLocation, ""}));
    // The largest group first; the empty entry stands fourth among the titles.
    const std::string m = " (Quelle fehlt)\n";
    const std::string expected = "Abgeschlossen, aber 12 von 13 Titeln wurden nicht kopiert:\n"
                                 "11 \xC3\x97 Quelle fehlt\n1 \xC3\x97 kein Speicherort in der Mediathek\n\n"
                                 "fehlt1.mp3"
                                 + m + "fehlt2.mp3" + m + "fehlt3.mp3" + m
                                 + "Titel-ID 77 (kein Speicherort in der Mediathek)\nfehlt4.mp3" + m + "fehlt5.mp3" + m
                                 + "fehlt6.mp3" + m + "fehlt7.mp3" + m + "fehlt8.mp3" + m + "fehlt9.mp3" + m
                                 + "\xE2\x80\xA6\n\n1 kopiert, 0 gel\xC3\xB6scht, 0 schon vorhanden.";
    EXPECT_EQ(syncReportText(report), expected);
    // The details list every title with its reason and where its source was looked for.
    const std::string details = syncReportDetails(report);
    EXPECT_EQ(std::count(details.begin(), details.end(), '\n'), 11);
    EXPECT_EQ(details.substr(details.rfind('\n') + 1),
              "fehlt11.mp3 (Quelle fehlt: " + *toNativePath("C:\\Nirgends\\fehlt11.mp3") + ")");
    EXPECT_TRUE(fs::exists(w.player / "Musik" / kStille));

    SyncReport exactlyTen;
    exactlyTen.entryCount = 12;
    exactlyTen.alreadyThereCount = 2;
    exactlyTen.notCopied.assign(10, NotCopiedTitle{"x.mp3", NotCopiedReason::NoRoom, ""});
    const std::string text = syncReportText(exactlyTen);
    EXPECT_NE(text.find("x.mp3 (kein Platz auf dem Player)\n\n0 kopiert"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xE2\x80\xA6"), std::string::npos) << text;
}

TEST_F(SyncSafetyTest, ARunThatPlacedNoTitleSaysSo)
{
    const SyncReport report = UpdatePlayer({{1, "C:\\Nirgends\\a.mp3"}, {2, "C:\\Nirgends\\b.mp3"}}, "E:", "Musik\\");
    EXPECT_EQ(syncReportText(report).substr(0, 35), "Keiner der 2 Titel wurde kopiert:\n2");
}

TEST_F(SyncSafetyTest, FileAlreadyThereFromSameSourceIsSuccess)
{
    TempWorld::writeFile(w.player / "Musik" / pathOfUtf8(kKaeseDisk), "kaese-eins");
    const SyncReport report = SyncPlaylist(w.library, "E:", "Doppelt", "Musik\\");
    // The first entry finds the file there (the user's, of its size), the
    // second (another album) gets a name of its own, the third is the first again.
    EXPECT_TRUE(syncSucceeded(report));
    EXPECT_EQ(report.alreadyThereCount, 1);
    EXPECT_EQ(report.copiedCount, 1);
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / pathOfUtf8("01 K\xC3\xA4se & Brot (Album Zwei).mp3")),
              "kaese-zwei");
    const SyncReport same = UpdatePlayer({{101, kKaeseEins}, {101, kKaeseEins}}, "E:", "Musik\\");
    EXPECT_TRUE(syncSucceeded(same));
}

TEST_F(SyncSafetyTest, PlayerIndexReplacedInOneStep)
{
    earlierRun();
    TempWorld::writeFile(w.player / ".index.tmp", "alt\r\nalt\r\n");
    sync("urlaub");
    // No new index is left beside it, and the player index holds this run's names only.
    EXPECT_EQ(w.snapshot(), playerAfterStille().str());
}

TEST_F(SyncSafetyTest, IndexLinesOutsideTheSubDirectoryNeverDelete)
{
    TempWorld::writeFile(w.player / "notiz.txt", "notiz");
    TempWorld::writeFile(w.player / "Musik" / "Alben" / "x.mp3", "x");
    TempWorld::writeFile(w.player / "Musik" / "weg.mp3", "weg");
    TempWorld::writeFile(w.pc / "Musik" / "eigen.mp3", "eigen");
    TempWorld::writeFile(w.player / ".index.dat",
                         indexOf({"", ".", "..", "..\\notiz.txt", "../notiz.txt", "/notiz.txt", "Alben\\x.mp3", "Alben",
                                  "E:notiz.txt", "C:\\Musik\\eigen.mp3", "..\\.index.dat", "weg.mp3"}));
    sync("urlaub");
    // Only the plain name inside the sub-directory is deleted.
    EXPECT_EQ(w.snapshot(),
              playerAfterStille().dir("Musik/Alben").file("Musik/Alben/x.mp3", "x").file("notiz.txt", "notiz").str());
    EXPECT_TRUE(fs::exists(w.pc / "Musik" / "eigen.mp3"));
}

TEST_F(SyncSafetyTest, IndexLineNamingTheNewIndexDoesNotStopTheReplace)
{
    // With no sub-directory the names are looked for in the root, beside the index files.
    TempWorld::writeFile(w.player / ".index.dat", indexOf({".index.tmp", "alt.mp3"}));
    TempWorld::writeFile(w.player / "alt.mp3", "alt");
    sync("urlaub", "");
    EXPECT_EQ(w.snapshot(), Tree().file(".index.dat", indexOf({kStille})).dir("Musik").file(kStille, "stille").str());
}

#ifndef _WIN32 // Linux only: two names of one file (a hard link) on a file system that tells letter case apart
// On FAT two names that differ in letter case are one file. Here the second name
// is a hard link to the first, which the player sees the same way.
TEST_F(SyncSafetyTest, FileThePlaylistHoldsIsNeverDeletedUnderAnotherName)
{
    TempWorld::writeFile(w.player / "Musik" / kStille, "stille");
    fs::create_hard_link(w.player / "Musik" / kStille, w.player / "Musik" / "STILLE.MP3");
    TempWorld::writeFile(w.player / ".index.dat", indexOf({"STILLE.MP3"}));
    EXPECT_TRUE(syncSucceeded(sync("urlaub")));
    EXPECT_TRUE(fs::exists(w.player / "Musik" / "STILLE.MP3"));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / kStille), "stille");
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf({kStille}));
}
#endif

#ifndef _WIN32 // Linux only: symbolic links
TEST_F(SyncSafetyTest, NameLinkedToPlaylistFileIsNotDeleted)
{
    TempWorld::writeFile(w.player / "Musik" / kStille, "stille");
    fs::create_symlink(kStille, w.player / "Musik" / "stille.mp3");
    TempWorld::writeFile(w.player / ".index.dat", indexOf({"stille.mp3"}));
    sync("urlaub");
    EXPECT_TRUE(fs::is_symlink(w.player / "Musik" / "stille.mp3"));
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / kStille), "stille");
}
#endif

TEST_F(SyncSafetyTest, PlayerIndexWithoutLastLineEndKeepsLinesApart)
{
    TempWorld::writeFile(w.player / "Musik" / "alt.mp3", "alt");
    TempWorld::writeFile(w.player / ".index.dat", "alt.mp3");
    EXPECT_TRUE(syncSucceeded(sync("Urlaub")));
    // "alt.mp3" is read as a line of its own and deleted; the copies' names were not glued to it.
    EXPECT_EQ(w.snapshot(), playerAfterUrlaub().str());
}

TEST_F(SyncSafetyTest, LeftoversOfInterruptedCopiesAreRemoved)
{
    const std::string leftover = ".melodrop-copy-Ab3dE5g7.tmp";
    ASSERT_TRUE(isCopyTemporaryName(leftover));
    TempWorld::writeFile(w.player / "Musik" / leftover, "halb");
    TempWorld::writeFile(w.player / "Musik" / "eigen.tmp", "eigen");
    TempWorld::writeFile(w.player / leftover, "im Wurzelordner");
    sync("urlaub");
    EXPECT_EQ(w.snapshot(), Tree()
                                .file(".index.dat", indexOf({kStille}))
                                .file(leftover, "im Wurzelordner")
                                .dir("Musik")
                                .file("Musik/eigen.tmp", "eigen")
                                .file("Musik/" + kStille, "stille")
                                .str());
    // With no sub-directory the copies go to the root, and so does the clean-up.
    sync("urlaub", "");
    EXPECT_FALSE(fs::exists(w.player / leftover));
}

TEST_F(SyncSafetyTest, ManyIndexLinesAllRead)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 10050; ++i)
        lines.push_back("alt" + std::to_string(i) + ".mp3");
    for (int i = 10040; i < 10050; ++i)
        TempWorld::writeFile(w.player / "Musik" / lines[static_cast<std::size_t>(i)], "alt");
    TempWorld::writeFile(w.player / ".index.dat", indexOf(lines));
    sync("urlaub");
    EXPECT_EQ(w.snapshot(), playerAfterStille().str());
}

TEST_F(SyncSafetyTest, ManyEntries)
{
    std::vector<PlaylistEntry> entries;
    std::vector<std::string> names;
    for (int i = 0; i < 10020; ++i) {
        names.push_back("t" + std::to_string(i) + ".mp3");
        entries.push_back({i, "C:\\Viele\\" + names.back(), false});
    }
    for (int i = 10000; i < 10020; ++i)
        TempWorld::writeFile(w.pc / "Viele" / names[static_cast<std::size_t>(i)], "viel");
    const SyncReport report = UpdatePlayer(entries, "E:", "Musik\\");
    EXPECT_EQ(report.entryCount, 10020);
    EXPECT_EQ(report.notCopiedCount, 10000);
    // The index lists the titles on the player.
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"),
              indexOf(std::vector<std::string>(names.begin() + 10000, names.end())));
    EXPECT_TRUE(fs::exists(w.player / "Musik" / "t10019.mp3"));
}

// A player that refuses the copies (here: a file stands where the music
// folder should be) is named as the cause, before the counts; no further
// copy is tried after the first, and no title reads as a missing source.
TEST_F(SyncSafetyTest, APlayerThatRefusesTheCopiesIsNamedAndStopsThem)
{
    earlierRun();
    TempWorld::writeFile(w.player / "Voll", "kein Ordner");
    const SyncReport report = sync("Mediathek", "Voll\\");

    EXPECT_EQ(report.playerFailure, PlayerFailure::RefusesWriting);
    EXPECT_FALSE(syncSucceeded(report));
    const std::string message = cp1252ToUtf8(ioErrorMessage(3));
    EXPECT_EQ(report.playerMessage, message);
    EXPECT_EQ(syncReportText(report), "Auf dem Player E: kann nicht geschrieben werden: " + message
                                          + ".\n0 kopiert, 0 gel\xC3\xB6scht, 0 schon vorhanden.");
    ASSERT_EQ(report.notCopied.size(), static_cast<std::size_t>(report.entryCount));
    bool first = true;
    for (const NotCopiedTitle &title : report.notCopied) {
        // A title without a location keeps its own reason.
        if (title.title == "Titel-ID 103") {
            EXPECT_EQ(title.reason, NotCopiedReason::NoLocation);
            continue;
        }
        EXPECT_EQ(title.reason, NotCopiedReason::PlayerRefused) << title.title;
        // The copy that met the refusal carries the system's word; the
        // titles after it were not tried.
        EXPECT_EQ(title.detail, first ? message : "") << title.title;
        first = false;
    }
    // The index lists what is in the music folder of this run: nothing; the
    // earlier run's files stand where they stood.
    EXPECT_EQ(TempWorld::readFile(w.player / ".index.dat"), "");
    EXPECT_EQ(TempWorld::readFile(w.player / "Voll"), "kein Ordner");
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / pathOfUtf8(kKaeseDisk)), "kaese-eins");
}

TEST(SyncReportTextTest, APlayerThatFailedIsNamedFirst)
{
    struct Case
    {
        const char *name;
        PlayerFailure failure;
        std::string message;
        std::string text;
    };
    const std::string counts = "\n3 kopiert, 1 gel\xC3\xB6scht, 2 schon vorhanden.";
    for (const Case &c : {Case{"gone", PlayerFailure::Gone, "", "Der Player E: ist nicht mehr erreichbar." + counts},
                          Case{"refuses", PlayerFailure::RefusesWriting, "Dateizugriff verweigert",
                               "Auf dem Player E: kann nicht geschrieben werden: Dateizugriff verweigert." + counts},
                          Case{"refuses, cancelled as well", PlayerFailure::RefusesWriting, "E/A-Fehler 1117",
                               "Auf dem Player E: kann nicht geschrieben werden: E/A-Fehler 1117." + counts}}) {
        SCOPED_TRACE(c.name);
        SyncReport report;
        report.entryCount = 9;
        report.copiedCount = 3;
        report.deletedCount = 1;
        report.alreadyThereCount = 2;
        report.playerDrive = "E:";
        report.playerFailure = c.failure;
        report.playerMessage = c.message;
        report.cancelled = std::string(c.name).find("cancelled") != std::string::npos;
        EXPECT_FALSE(syncSucceeded(report));
        EXPECT_EQ(syncReportText(report), c.text);
    }
    SyncReport refused;
    refused.notCopied = {{"a.mp3", NotCopiedReason::PlayerRefused, "Dateizugriff verweigert"},
                         {"b.mp3", NotCopiedReason::PlayerGone, ""}};
    EXPECT_EQ(syncReportDetails(refused),
              "a.mp3 (vom Player abgelehnt: Dateizugriff verweigert)\nb.mp3 (Player nicht erreichbar)");
}

} // namespace
