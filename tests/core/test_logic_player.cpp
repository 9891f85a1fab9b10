// The player's settings follow the player: a Sync leaves its playlist and
// folder on it before it copies, a player taken up while the window runs
// shows its own, and a new stick under a known letter keeps the window's.
#include "logictest.h"

#include "logic/syncrun.h"

#include <functional>

namespace fs = std::filesystem;

namespace {

class PlayerSettingsTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        TempWorld::writeFile(driveC() / "iTunes Music Library.xml", "<dict>\n</dict>\n");
        writePcSettings("[iTunes]\r\nPath=C:\\iTunes Music Library.xml\r\n");
        // The run reads the player's settings file as it starts.
        setSyncFunctionForTesting([this](const SyncRequest &, const SyncOptions &) {
            settingsAtRun = TempWorld::readFile(playerRoot / "melodrop.ini");
            if (duringRun)
                duringRun();
            return report;
        });
    }
    void TearDown() override
    {
        logic.reset();
        setSyncFunctionForTesting({});
    }
    void sync()
    {
        handle(&MainLogic::Button1Click);
        EXPECT_TRUE(view.deliverUntil([this] { return !logic->syncRunning(); }));
    }

    fs::path playerRoot;
    std::string settingsAtRun;
    std::function<void()> duringRun;
    SyncReport report;
};

TEST_F(PlayerSettingsTest, ANewStickUnderTheSameLetterGetsTheFolderAtItsFirstSync)
{
    const fs::path stick = playerRoot = mapPlayer('E');
    TempWorld::writeFile(stick / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\nPATHTO=Musik\\\r\n");
    start();
    // Stick A goes, stick B (used by no sync yet) comes under the same letter.
    fs::rename(stick, world.root() / "stick-a");
    desktop.drivesChanged();
    ASSERT_EQ(PlayerDrive, "NOTFOUND");
    fs::create_directories(stick);
    TempWorld::writeFile(stick / ".index.dat", "");
    desktop.drivesChanged();
    ASSERT_EQ(PlayerDrive, "E:");
    EXPECT_EQ(view.label(MainLabel::SubDirectory), "Musik\\") << "B has no settings: the window's stay";
    EXPECT_EQ(view.label(MainLabel::Playlist), "Mix");
    EXPECT_FALSE(fs::exists(stick / "melodrop.ini")) << "written by the Sync, not by the plug";

    sync();
    EXPECT_EQ(view.lastBox().rfind("Abgeschlossen!", 0), 0u) << view.lastBox();
    EXPECT_EQ(settingsAtRun, "[Melodrop]\r\nPlayliste=Mix\r\nPATHTO=Musik\\\r\n") << "before the first copy";

    // The next start, on any PC, syncs into the same folder.
    logic.reset();
    view.reset();
    start();
    EXPECT_EQ(view.label(MainLabel::SubDirectory), "Musik\\");
    EXPECT_EQ(logic->playlistName(), "Mix");
}

// A player pulled during a run: the box names it first, and the window shows
// it gone once the run has ended.
TEST_F(PlayerSettingsTest, APlayerThatWentDuringTheRunIsNamedAndShownGone)
{
    playerRoot = mapPlayer('E');
    TempWorld::writeFile(playerRoot / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\n");
    report.entryCount = 5;
    report.plannedCopies = 5;
    report.copiedCount = 2;
    report.playerFailure = PlayerFailure::Gone;
    report.playerDrive = "E:";
    duringRun = [this] { fs::rename(playerRoot, world.root() / "pulled"); };
    start();
    sync();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].icon, BoxIcon::Warning);
    EXPECT_EQ(view.boxes[0].text.rfind("Der Player E: ist nicht mehr erreichbar.", 0), 0u) << view.boxes[0].text;
    EXPECT_EQ(view.boxes[0].text.find("Abgeschlossen"), std::string::npos) << view.boxes[0].text;
    EXPECT_NE(view.boxes[0].text.find("2 kopiert, 0 gel\xC3\xB6scht, 0 schon vorhanden."), std::string::npos);
    EXPECT_EQ(PlayerDrive, "NOTFOUND");
    EXPECT_EQ(view.label(MainLabel::Player), "Kein MP3-Player gefunden");
}

TEST_F(PlayerSettingsTest, APlayerUsedBeforeShowsItsOwnPlaylistAndFolder)
{
    struct Row
    {
        const char *name;
        char shown;  // the player at start-up
        char usedOn; // a player used before, taken up while the window runs
        bool byHand; // by "MP3Player setzen"; else the player shown goes and it is found
    } rows[] = {{"set by hand", 'E', 'F', true}, {"plugged in", 'G', 'H', false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path shown = mapPlayer(row.shown);
        TempWorld::writeFile(shown / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\nPATHTO=Musik\\\r\n");
        const fs::path usedOn = world.mapDrive(row.usedOn);
        const std::string settings = "[Melodrop]\r\nPlayliste=H\xC3\xB6rb\xC3\xBC"
                                     "cher\r\nPATHTO=Buch\\\r\n";
        TempWorld::writeFile(usedOn / "melodrop.ini", settings);
        view.reset();
        start();
        ASSERT_EQ(PlayerDrive, (std::string{row.shown, ':'}));
        if (row.byHand) {
            view.textAnswers = {std::string{row.usedOn}};
            handle(&MainLogic::Button2Click);
        } else {
            TempWorld::writeFile(usedOn / ".index.dat", "");
            fs::rename(shown, world.root() / "away");
            desktop.drivesChanged();
        }
        EXPECT_EQ(PlayerDrive, (std::string{row.usedOn, ':'}));
        EXPECT_EQ(view.label(MainLabel::Playlist), "H\xC3\xB6rb\xC3\xBC"
                                                   "cher");
        EXPECT_EQ(view.label(MainLabel::SubDirectory), "Buch\\");
        EXPECT_EQ(TempWorld::readFile(usedOn / "melodrop.ini"), settings) << "nothing written over it";
        EXPECT_EQ(view.lastBox(), "<no box>");
        logic.reset();
    }
}

} // namespace
