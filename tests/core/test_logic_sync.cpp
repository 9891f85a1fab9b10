// Sync as the window logic runs it: what it checks first, the run on its
// thread with its progress and questions, "Sync abbrechen?" and a close
// during a run, and the boxes at the end. A scripted run stands in for the
// engine; it stops at gates that the test opens.
#include "logictest.h"

#include "logic/syncrun.h"
#include "scriptedrun.h"
#include "winapi/errors.h"

#include <atomic>
#include <condition_variable>

namespace fs = std::filesystem;

namespace {

// Each test begins with a player on E: whose melodrop.ini names a playlist and a folder, a library
// file on C: and settings that point to it, so that Sync passes its checks unless a test spoils
// one of them. SetUp starts no logic; a test calls start() itself once its script and files are as
// it wants them.
class LogicSyncTest : public LogicTest
{
protected:
    static constexpr int All = ScriptedRun::All;

    void SetUp() override
    {
        LogicTest::SetUp();
        player = mapPlayer('E');
        TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\nPATHTO=Musik\\\r\n");
        TempWorld::writeFile(driveC() / "iTunes Music Library.xml", "<dict>\n</dict>\n");
        writePcSettings("[iTunes]\r\nPath=C:\\iTunes Music Library.xml\r\n");
        // The lambda holds `this`, so TearDown must take the function back before the fixture
        // dies.
        setSyncFunctionForTesting(
            [this](const SyncRequest &request, const SyncOptions &options) { return script(request, options); });
    }
    void TearDown() override
    {
        // The order matters. A test that failed halfway may leave the run standing at a gate, so
        // the gates open first; then the logic goes, which ends its run; only then is the function
        // that the run was calling taken back.
        script.open(All);
        logic.reset();
        setSyncFunctionForTesting({});
    }

    // Presses Sync and waits until the run stands at `gate`.
    void startAndStopAt(int gate)
    {
        // The number says how many gates are passed: open(0) holds the run at the first gate,
        // open(1) lets it through one and holds it at gate 1. It is set before the press, so the
        // run cannot slip past.
        script.open(gate);
        handle(&MainLogic::Button1Click);
        // What the run tells the window is posted, so the wait has to deliver it meanwhile. A
        // failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(view.deliverUntil([&] { return script.waitingAt() == gate; })) << "never reached gate " << gate;
    }
    void finishSync()
    {
        EXPECT_TRUE(view.deliverUntil([this] { return !logic->syncRunning(); })) << "the run never ended";
    }
    void sync()
    {
        handle(&MainLogic::Button1Click);
        finishSync();
    }

    ScriptedRun script;
    fs::path player;
};

TEST_F(LogicSyncTest, ARunShowsItsProgressInOrderAndEndsWithTheReport)
{
    script.total = 2;
    start();
    startAndStopAt(0);
    EXPECT_FALSE(view.inputsEnabled);
    EXPECT_TRUE(logic->syncRunning());
    script.open(All);
    finishSync();
    // The first text stands until the run gives its first count. With total = 2 the counts go from
    // 0 to 2, one more than there are titles, and the last text gives the button its caption back.
    const std::vector<std::string> expected{"\xE2\x80\xA6", "0 / 2", "1 / 2", "2 / 2", "Sync"};
    EXPECT_EQ(view.buttonTexts, expected);
    EXPECT_TRUE(view.inputsEnabled);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].icon, BoxIcon::None);
    EXPECT_EQ(view.boxes[0].text, "Abgeschlossen!\n2 kopiert, 0 gel\xC3\xB6scht, 0 schon vorhanden.");

    // The request is what the run was really handed: the values of both settings files, the drive
    // without a backslash and the folder with its closing one.
    const SyncRequest request = script.request();
    EXPECT_EQ(request.libraryPath, "C:\\iTunes Music Library.xml");
    EXPECT_EQ(request.playerDrive, "E:");
    EXPECT_EQ(request.playlistName, "Mix");
    EXPECT_EQ(request.subDirectory, "Musik\\");
    EXPECT_TRUE(request.playlistFile);
}

TEST_F(LogicSyncTest, WhatSyncNeedsIsCheckedBeforeARunStarts)
{
    // An empty `box` marks the playlist row, which takes an extra step after start() and has its
    // expected text further down.
    struct Row
    {
        const char *name;
        std::function<void()> prepare;
        std::string box;
    } rows[] = {
        {"player gone", [this] { fs::rename(player, world.root() / "away"); },
         "Kein MP3-Player gefunden. Bitte den Player anschlie\xC3\x9F"
         "en oder mit \xE2\x80\x9EMP3Player setzen\xE2\x80\x9C w\xC3\xA4hlen."},
        {"library gone", [this] { writePcSettings("[iTunes]\r\nPath=C:\\weg.xml\r\n"); },
         "Die iTunes-Mediathek \xE2\x80\x9E"
         "C:\\weg.xml\xE2\x80\x9C gibt es nicht. Bitte mit \xE2\x80\x9EiTunes-Pfad\xE2\x80\x9C w\xC3\xA4hlen."},
        {"no playlist", [this] { TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=\r\n"); }, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.prepare();
        view.reset();
        start();
        // The name is emptied in the logic too, so the row does not depend on what start-up makes
        // of an empty "Playliste=" line.
        if (row.box.empty())
            logic->setPlaylistName("");
        // Taken after start(), so that a file written at start-up is not blamed on the press. A
        // refused Sync must leave the disk as it was.
        const std::string before = TempWorld::snapshot(world.root());
        handle(&MainLogic::Button1Click);
        EXPECT_FALSE(logic->syncRunning());
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].icon, BoxIcon::Error);
        EXPECT_EQ(view.boxes[0].text, row.box.empty() ? "Keine Playliste gew\xC3\xA4hlt." : row.box);
        EXPECT_EQ(TempWorld::snapshot(world.root()), before);
        // The logic goes before the files are put right, so the next row starts afresh from its
        // own state.
        logic.reset();
        // Only the first row moves the player away. Its folder must be back before melodrop.ini
        // can be written into it.
        if (!fs::exists(player))
            fs::rename(world.root() / "away", player);
        TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\n");
        writePcSettings("[iTunes]\r\nPath=C:\\iTunes Music Library.xml\r\n");
    }
}

TEST_F(LogicSyncTest, TheQuestionsOfTheRunHoldItUntilAnswered)
{
    // `room` picks which of the two questions the run asks, `answer` is what the user says to it.
    struct Row
    {
        const char *name;
        bool room;
        bool answer;
        std::string question;
    } rows[] = {
        {"room, Ja", true, true,
         "Auf dem Player ist nicht genug Platz: 123,5 MB n\xC3\xB6tig, 12,3 MB frei. Trotzdem synchronisieren?"},
        {"deletes, Nein", false, false, "25 Titel werden vom Player gel\xC3\xB6scht und 3 kopiert. Fortfahren?"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        view.reset();
        // The second row presses Sync on the same logic, so a finished run must leave it ready for
        // another.
        if (!logic)
            start();
        // The script outlives the row; a question left from the row before would be asked again.
        script.room.reset();
        script.deletes.reset();
        // The sizes are bytes, needed and then free. A megabyte is a million of them, shown with
        // one decimal and a comma: 123456789 becomes "123,5 MB" and 12345678 becomes "12,3 MB".
        if (row.room)
            script.room = {123456789, 12345678};
        else
            script.deletes = {25, 3};
        view.yesNoAnswers = {row.answer};
        script.open(All);
        sync();
        ASSERT_EQ(view.questions().size(), 1u);
        EXPECT_EQ(view.questions()[0].text, row.question);
        EXPECT_EQ(view.questions()[0].current, "Nein") << "Enter says \"Nein\"";
        // The answer has to travel back from the window to the run, which waits on its own thread.
        EXPECT_EQ((row.room ? script.roomAnswer() : script.deleteAnswer()), row.answer);
        ASSERT_EQ(view.boxes.size(), 1u);
        // rfind(text, 0) == 0 means "starts with". After "Nein" to the deletes nothing has been
        // copied yet, hence 0 of the script's 3 titles.
        EXPECT_EQ(view.boxes[0].text.rfind(row.answer ? "Abgeschlossen!" : "Abgebrochen: 0 von 3", 0), 0u)
            << view.boxes[0].text;
    }
}

// "Sync abbrechen?" holds the run at its next file boundary: no copy begins
// while it is open; "Nein" goes on where it stopped, "Ja" ends the run there.
TEST_F(LogicSyncTest, SyncAbbrechenHoldsTheRunAtTheNextFile)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Ja" : "Nein");
        view.reset();
        if (!logic)
            start();
        startAndStopAt(1);
        int begunWhileAsked = -1;
        // Called while the question is open, that is, inside the handle() call below. It refers to
        // locals of this round, so it is cleared before they go.
        view.whileAsking = [&] {
            // Free to go on but for the question: the run reaches the next
            // file boundary and must wait there.
            script.open(All);
            // The pause gives a run that wrongly goes on the time to show it. A slow machine can
            // hide such a fault but cannot make a correct run fail.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            begunWhileAsked = script.copiesBegun();
        };
        view.yesNoAnswers = {cancel};
        // Must be read before the press, because the gates open while the question is still up.
        const int begunBefore = script.copiesBegun();
        // The button that starts a run asks about ending it while one is going.
        handle(&MainLogic::Button1Click);
        EXPECT_EQ(begunWhileAsked, begunBefore) << "the copy in hand finishes, no other begins";
        ASSERT_EQ(view.questions().size(), 1u);
        EXPECT_EQ(view.questions()[0].text, "Sync abbrechen?");
        // Here Enter means "Ja", unlike the run's own questions, where it means "Nein".
        EXPECT_EQ(view.questions()[0].current, "Ja");
        view.whileAsking = nullptr;
        finishSync();
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].text,
                  cancel ? "Abgebrochen: 1 von 3 Titeln kopiert.\n1 kopiert, 0 gel\xC3\xB6scht, 0 schon vorhanden."
                         : "Abgeschlossen!\n3 kopiert, 0 gel\xC3\xB6scht, 0 schon vorhanden.");
        script.open(0);
    }
}

TEST_F(LogicSyncTest, ACloseDuringARunAsksAndJaEndsTheRunFirst)
{
    start();
    startAndStopAt(1);
    view.yesNoAnswers = {false};
    // After "Nein" neither the window nor the run may end.
    EXPECT_FALSE(logic->FormCloseQuery());
    EXPECT_TRUE(logic->syncRunning());

    view.yesNoAnswers = {true};
    EXPECT_TRUE(logic->FormCloseQuery());
    EXPECT_FALSE(logic->syncRunning()) << "the run ended before the window may close";
    // No further gate was opened, so it was the cancel itself that freed the waiting run.
    EXPECT_EQ(script.waitingAt(), -1);
    EXPECT_EQ(view.questions().size(), 2u);
    // What the run posted before its end never reaches the window.
    view.deliverPosted();
    EXPECT_TRUE(view.boxes.empty()) << view.lastBox();
    EXPECT_EQ(view.buttonTexts.back(), "Sync");
    logic->FormClose();
    EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "Playliste"), "Mix");
}

TEST_F(LogicSyncTest, AQuestionOfTheRunWhileTheWindowClosesIsAnsweredNein)
{
    script.room = {2000000, 1000000};
    start();
    // Gate 0 lies before the question about room, so the close comes first and the run asks only
    // when it is already being ended.
    startAndStopAt(0);
    // One answer for one question: the run's question must be settled without the view.
    view.yesNoAnswers = {true};
    EXPECT_TRUE(logic->FormCloseQuery());
    EXPECT_EQ(script.roomAnswer(), false);
    EXPECT_EQ(view.questions().size(), 1u) << "only \"Sync abbrechen?\"";
}

TEST_F(LogicSyncTest, TheEndOfARunIsAMessageAWarningOrTheErrorBox)
{
    // One of two entries is missing, which gives the "1 von 2" of the warning. The entry's name is
    // in Windows-1252 (F6), its source path in UTF-8 (C3 B6).
    SyncReport missing;
    missing.entryCount = 2;
    missing.copiedCount = 1;
    missing.notCopiedCount = 1;
    missing.notCopied.push_back({"Zw\xF6lf.mp3", NotCopiedReason::SourceMissing, "/pc/Zw\xC3\xB6lf.mp3"});
    struct Row
    {
        const char *name;
        std::optional<SyncReport> report;
        // Thrown inside the run, on its thread, and still has to arrive as a box in the window. A
        // message without a full stop gets one: "kaputt" is shown as "kaputt."
        std::function<void()> raise;
        BoxIcon icon;
        std::string start;
    } rows[] = {
        {"all there", std::nullopt, nullptr, BoxIcon::None, "Abgeschlossen!"},
        {"one missing", missing, nullptr, BoxIcon::Warning, "Abgeschlossen, aber 1 von 2 Titeln wurde nicht kopiert:"},
        {"disk full", std::nullopt, [] { throw EInOutError(101); }, BoxIcon::Error, "Zu wenig Speicherplatz."},
        {"not the tool's own", std::nullopt, [] { throw std::runtime_error("kaputt"); }, BoxIcon::Error, "kaputt."},
    };
    // One logic serves all rows, so a run that failed must not stand in the way of the next.
    start();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        view.reset();
        script.report = row.report;
        script.raise = row.raise;
        script.open(All);
        sync();
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].icon, row.icon);
        EXPECT_EQ(view.boxes[0].text.rfind(row.start, 0), 0u) << view.boxes[0].text;
        EXPECT_TRUE(view.inputsEnabled);
        EXPECT_EQ(view.buttonTexts.back(), "Sync");
    }
    EXPECT_NE(view.boxes.size(), 0u);
}

TEST_F(LogicSyncTest, TheLogicGoingAwayDuringARunEndsItFirst)
{
    start();
    startAndStopAt(1);
    // No gate is opened and nobody is asked to cancel; the logic has to free the run from gate 1
    // by itself.
    logic.reset();
    EXPECT_EQ(script.waitingAt(), -1);
    // Calls the run posted find no logic and do nothing.
    view.deliverPosted();
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(LogicSyncTest, OnlyM3UZeroTurnsThePlaylistFileOff)
{
    // The value is compared as text, not as a number: "00" leaves the playlist file on, and so
    // does a missing key.
    struct Row
    {
        const char *settings;
        bool playlistFile;
    } rows[] = {{"", true}, {"M3U=0\r\n", false}, {"M3U=00\r\n", true}, {"M3U=nein\r\n", true}};
    start();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.settings);
        // Written after start(), so the setting has to be read anew at each press of Sync.
        writePcSettings(std::string("[iTunes]\r\nPath=C:\\iTunes Music Library.xml\r\n[Melodrop]\r\n") + row.settings);
        script.open(All);
        sync();
        EXPECT_EQ(script.request().playlistFile, row.playlistFile);
    }
}

} // namespace
