// The window logic as both windows use it: start-up, the three commands with
// their prompts, the chooser, compact mode's switch, the caption's steps and
// a drive that comes or goes, told through a recording view.
#include "logictest.h"

namespace fs = std::filesystem;

namespace {

using Label = MainLabel;

TEST_F(LogicTest, StartUpWithAPlayerShowsItsSettingsAndWithoutOneSaysSo)
{
    // The settings file holds Windows-1252, so the u umlaut is the single byte FC here and the two
    // bytes C3 BC in the label.
    writePcSettings("[iTunes]\r\nPath=C:\\M\xFCsik\\iTunes Music Library.xml\r\n");
    const fs::path player = mapPlayer('E');
    TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=Rock &#38; Roll\r\nPATHTO=Musik\\\r\n");
    start();
    EXPECT_EQ(view.lastBox(), "<no box>");
    EXPECT_EQ(PlayerDrive, "E:");
    EXPECT_EQ(LibraryPath, "C:\\M\xFCsik\\iTunes Music Library.xml");
    EXPECT_EQ(NormalWidth, 556);
    EXPECT_EQ(NormalHeight, 287);
    EXPECT_EQ(view.label(Label::Player), "MP3Player an E:");
    EXPECT_EQ(view.toolTip(Label::Player), "E:\\\n<E:\\>");
    // The view speaks UTF-8; the library's names are shown decoded.
    EXPECT_EQ(view.label(Label::Library), "C:\\M\xC3\xBCsik\\iTunes Music Library.xml");
    EXPECT_EQ(view.label(Label::Playlist), "Rock & Roll");
    // The logic keeps the name as the settings file spells it, reference included; only the label
    // is decoded.
    EXPECT_EQ(logic->playlistName(), "Rock &#38; Roll");
    EXPECT_EQ(view.label(Label::SubDirectory), "Musik\\");
    EXPECT_EQ(view.toolTip(Label::SubDirectory), "E:\\Musik\\\n<E:\\Musik\\>");
    EXPECT_TRUE(desktop.watched());

    logic.reset();
    EXPECT_FALSE(desktop.watched()) << "the watch ends with the logic";
    // The drive and its melodrop.ini stay. Without .index.dat alone, E: no longer counts as a
    // player.
    fs::remove(player / ".index.dat");
    view.reset();
    start();
    EXPECT_EQ(PlayerDrive, "NOTFOUND");
    EXPECT_EQ(view.label(Label::Player), "Kein MP3-Player gefunden");
    EXPECT_EQ(view.toolTip(Label::Player), "");
    // "<unset>" means that the label was not touched since view.reset(), which is more than being
    // set to nothing.
    EXPECT_EQ(view.label(Label::Playlist), "<unset>") << "no player, no playlist to show";
}

TEST_F(LogicTest, AFirstStartProposesTheDesktopsLibraryAndAStoredMiniShrinks)
{
    desktop.proposedLibrary = "Z:\\home\\anna\\Music\\iTunes\\iTunes Music Library.xml";
    // The settings have no [iTunes] Path, which is what lets the desktop's proposal in.
    writePcSettings("[Melodrop]\r\nFensterModus=mini\r\n");
    start();
    EXPECT_EQ(LibraryPath, desktop.proposedLibrary);
    EXPECT_EQ(profileValue(pcSettingsName(), "iTunes", "Path"), "<absent>") << "proposed, not written";
    // A stored "mini" is carried out through the same timer that the arrows switch.
    EXPECT_TRUE(view.timers[MainTimer::Shrink]);
    EXPECT_FALSE(view.timers[MainTimer::Restore]);
}

TEST_F(LogicTest, TheDrivePromptListsTheDrivesAndTakesALetter)
{
    mapPlayer('E');
    world.mapDrive('F');
    // Letter, name and place of each drive. Empty parts drop out of the prompt with their brackets
    // and blanks: F: has no place, G: has neither.
    desktop.choices = {{'E', "PLAYER", "/media/anna/PLAYER"}, {'F', "STICK", ""}, {'G', "", ""}};
    start();
    // A small letter and a colon are both accepted: "f:" becomes "F:".
    view.textAnswers = {"f:"};
    handle(&MainLogic::Button2Click);
    ASSERT_EQ(view.prompts.size(), 1u);
    EXPECT_EQ(view.prompts[0].caption, "Melodrop");
    EXPECT_EQ(view.prompts[0].text, "Wie ist der Laufwerksbuchstabe vom Player (A-Z)\n\n"
                                    "E: PLAYER (/media/anna/PLAYER)\nF: STICK\nG:");
    // The box starts with the bare letter of the current drive, though PlayerDrive has the colon.
    EXPECT_EQ(view.prompts[0].current, "E");
    EXPECT_EQ(view.lastBox(), "<no box>");
    EXPECT_EQ(PlayerDrive, "F:");
    EXPECT_EQ(view.label(Label::Player), "MP3Player an F:");
    // F: had no settings file, so taking it as the player writes one with the starting values. An
    // absent key would read "<absent>"; the empty PATHTO is therefore really there.
    EXPECT_EQ(profileValue("F:\\melodrop.ini", "Melodrop", "Playliste"), "mp3player");
    EXPECT_EQ(profileValue("F:\\melodrop.ini", "Melodrop", "PATHTO"), "");
}

TEST_F(LogicTest, EachCommandCancelledOrAnsweredWronglyChangesNothing)
{
    // The answers are cleaned before they are judged: " EF " is quoted as "EF", "q" becomes "Q:",
    // and "/Musik" turns into the stored "Musik\" and so counts as unchanged.
    struct Row
    {
        const char *name;
        void (MainLogic::*handler)();
        std::optional<std::string> answer; // empty: cancelled
        std::string box;                   // empty: none
    };
    const Row rows[] = {
        {"drive cancelled", &MainLogic::Button2Click, std::nullopt, ""},
        {"drive unchanged", &MainLogic::Button2Click, "E", ""},
        {"no letter", &MainLogic::Button2Click, "7",
         "\xE2\x80\x9E"
         "7\xE2\x80\x9C ist kein Laufwerksbuchstabe."},
        {"two letters", &MainLogic::Button2Click, " EF ",
         "\xE2\x80\x9E"
         "EF\xE2\x80\x9C ist kein Laufwerksbuchstabe."},
        {"no drive there", &MainLogic::Button2Click, "q", "Das Laufwerk Q: gibt es nicht."},
        {"library cancelled", &MainLogic::Button3Click, std::nullopt, ""},
        {"folder cancelled", &MainLogic::Button5Click, std::nullopt, ""},
        {"folder unchanged", &MainLogic::Button5Click, "Musik\\", ""},
        {"folder spelt alike", &MainLogic::Button5Click, "/Musik", ""},
    };
    const fs::path player = mapPlayer('E');
    TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\nPATHTO=Musik\\\r\n");
    writePcSettings("[iTunes]\r\nPath=C:\\iTunes Music Library.xml\r\n");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        view.reset();
        start();
        const auto labelsBefore = view.labels;
        // Taken after start(), so that only what the command writes would show as a difference.
        const std::string before = TempWorld::snapshot(world.root());
        // The library is asked for with a file dialog, the drive and the folder with a text box;
        // the view keeps a separate queue of answers for each.
        if (row.handler == &MainLogic::Button3Click)
            view.fileAnswers = {row.answer};
        else
            view.textAnswers = {row.answer};
        handle(row.handler);
        // Holds for the wrong answers as well: the command complains once and does not ask again.
        EXPECT_EQ(view.prompts.size(), 1u);
        if (row.box.empty()) {
            EXPECT_TRUE(view.boxes.empty()) << view.lastBox();
        } else {
            ASSERT_EQ(view.boxes.size(), 1u);
            EXPECT_EQ(view.boxes[0].icon, BoxIcon::Error);
            EXPECT_EQ(view.boxes[0].text, row.box);
        }
        EXPECT_EQ(view.labels, labelsBefore);
        EXPECT_EQ(PlayerDrive, "E:");
        EXPECT_EQ(LibraryPath, "C:\\iTunes Music Library.xml");
        EXPECT_EQ(TempWorld::snapshot(world.root()), before);
        // Each row gets a fresh logic, so one that did change something could not spoil the rows
        // after it.
        logic.reset();
    }
}

TEST_F(LogicTest, LibraryAndFolderAnswersAreTakenAndWritten)
{
    const fs::path player = mapPlayer('E');
    start();
    view.fileAnswers = {"C:\\Neu\\iTunes Music Library.xml"};
    handle(&MainLogic::Button3Click);
    ASSERT_EQ(view.prompts.size(), 1u);
    EXPECT_EQ(view.prompts[0].caption, "iTunes Music Library.xml") << "the dialog's filter";
    EXPECT_EQ(LibraryPath, "C:\\Neu\\iTunes Music Library.xml") << "\"Playliste\" reads it at once";
    EXPECT_EQ(view.label(Label::Library), "C:\\Neu\\iTunes Music Library.xml");
    EXPECT_EQ(profileValue(pcSettingsName(), "iTunes", "Path"), "C:\\Neu\\iTunes Music Library.xml");

    // The answer comes in UTF-8 and is stored in Windows-1252. Slashes become backslashes, a
    // leading one is dropped and a closing one added, so "/Musik/Neu" would give "Musik\Neu\". A
    // lone backslash leaves nothing, which is the player's root.
    struct Row
    {
        std::string answer;
        std::string stored;
    } rows[] = {{"/H\xC3\xB6rb\xC3\xBC"
                 "cher/Neu",
                 "H\xF6rb\xFC"
                 "cher\\Neu\\"},
                {"\\", ""},
                {"Musik\\", "Musik\\"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.answer);
        view.textAnswers = {row.answer};
        handle(&MainLogic::Button5Click);
        EXPECT_EQ(view.lastBox(), "<no box>");
        // The logic's own text is Windows-1252 like the file, so one expected value serves both;
        // the view's label would be UTF-8.
        EXPECT_EQ(logic->labelText(Label::SubDirectory), row.stored);
        EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "PATHTO"), row.stored);
    }
    EXPECT_EQ(view.prompts.back().caption, "MelodropPC");
    EXPECT_EQ(view.prompts.back().text, "Bitte Unterverzeichnis angeben. (Nichts f\xC3\xBCr gar nichts)");
    // This is the third prompt. The row before it had stored "" for the answer "\", so the box
    // opens empty.
    EXPECT_EQ(view.prompts.back().current, "") << "the box starts with the current folder";

    // The drive goes without drivesChanged(), so the command has to notice the loss by itself when
    // it is pressed.
    fs::remove_all(player);
    view.textAnswers = {"Anders"};
    handle(&MainLogic::Button5Click);
    EXPECT_EQ(view.textAnswers.size(), 1u) << "no player: nothing is asked";
    EXPECT_EQ(view.lastBox(), "Kein MP3-Player gefunden. Bitte den Player anschlie\xC3\x9F"
                              "en oder mit \xE2\x80\x9EMP3Player setzen\xE2\x80\x9C w\xC3\xA4hlen.");
    // The answer was left over on purpose and is taken away by hand.
    view.textAnswers.clear();
}

TEST_F(LogicTest, TheChooserListsThePlaylistsAndItsChoiceIsStored)
{
    const fs::path player = mapPlayer('E');
    TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=Ruhige St&#252;cke\r\n");
    start();
    // No library is set yet, so the command stops with a box and never opens the chooser.
    handle(&MainLogic::Button4Click);
    EXPECT_EQ(view.lastBox(),
              "Keine iTunes-Mediathek gew\xC3\xA4hlt. Bitte mit \xE2\x80\x9EiTunes-Pfad\xE2\x80\x9C w\xC3\xA4hlen.");
    EXPECT_EQ(view.chooserShown, 0);

    const fs::path c = driveC();
    TempWorld::writeFile(c / "iTunes Music Library.xml",
                         "<dict>\n\t<key>Playlists</key>\n\t<array>\n"
                         "\t\t<dict>\n\t\t\t<key>Name</key><string>Mix</string>\n\t\t</dict>\n"
                         "\t\t<dict>\n\t\t\t<key>Name</key><string>Ruhige St&#252;cke</string>\n\t\t</dict>\n"
                         "\t</array>\n</dict>\n");
    view.fileAnswers = {"C:\\iTunes Music Library.xml"};
    // Chosen through the command, because the logic is already running and has to take up the new
    // path without a new start.
    handle(&MainLogic::Button3Click);
    handle(&MainLogic::Button4Click);
    ASSERT_EQ(view.chooserShown, 1) << view.lastBox();
    ASSERT_EQ(view.chooser.size(), 2u);
    EXPECT_EQ(view.chooser[1].rawName, "Ruhige St&#252;cke");
    EXPECT_EQ(view.chooser[1].shownName, "Ruhige St\xC3\xBC"
                                         "cke");
    // The match is made on the raw names: "Ruhige St&#252;cke" in melodrop.ini is the second entry
    // of the library, index 1.
    EXPECT_EQ(view.chooserSelected, 1) << "the current playlist is selected";

    // Takes the raw name, the form that is also stored on the player.
    logic->PlaylistChosen("Mix");
    EXPECT_EQ(view.label(Label::Playlist), "Mix");
    EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "Playliste"), "Mix");

    // A library that cannot be listed leaves no names of the one before.
    TempWorld::writeFile(c / "iTunes Music Library.xml", "<dict>\n</dict>\n");
    // The same path now holds a library without playlists. The file is read again at each press,
    // and the old list is emptied before the error is shown.
    handle(&MainLogic::Button4Click);
    EXPECT_TRUE(view.chooser.empty());
    EXPECT_EQ(view.boxes.back().icon, BoxIcon::Error);
}

TEST_F(LogicTest, TheArrowsWriteTheModeAndSwitchTheTimers)
{
    start();
    // True asks for the small window, false for the normal one. Just one of the two timers runs
    // afterwards.
    logic->UpDown1Click(true);
    EXPECT_TRUE(view.timers[MainTimer::Shrink]);
    EXPECT_FALSE(view.timers[MainTimer::Restore]);
    EXPECT_EQ(profileValue(pcSettingsName(), "Melodrop", "FensterModus"), "mini");
    logic->UpDown1Click(false);
    EXPECT_FALSE(view.timers[MainTimer::Shrink]);
    EXPECT_TRUE(view.timers[MainTimer::Restore]);
    // The words stored are "mini" and "norma"; the first is the one that start-up acts on.
    EXPECT_EQ(profileValue(pcSettingsName(), "Melodrop", "FensterModus"), "norma");

    // A refused write switches no timer.
    fs::remove(pcSettingsPath());
    // A folder under the settings file's name makes the write fail without any play with access
    // rights.
    fs::create_directories(pcSettingsPath());
    // UpDown1Click takes an argument, so it goes through guarded() in a lambda; that is where the
    // failure becomes a box.
    logic->guarded([this] { logic->UpDown1Click(true); });
    EXPECT_EQ(view.lastBox(), "In " + cp1252ToUtf8(pcSettingsName()) + " kann nicht geschrieben werden.");
    // The mode is written before the timers are switched, so after a failure they stand as the
    // last good click left them.
    EXPECT_FALSE(view.timers[MainTimer::Shrink]);
    EXPECT_TRUE(view.timers[MainTimer::Restore]);
}

TEST(TitleTest, NineTicksMakeTheCycleAndAForeignCaptionStays)
{
    // Each caption is the input that yields the next, so the number of blanks matters: "MelodropPC
    // <" and "MelodropPC    <" are different steps. The first one is only the way in; the last
    // leads back to the second.
    const std::vector<std::string> captions{"MelodropPC ",   "MelodropPC    <", "MelodropPC <<",
                                            "MelodropPC <",  "MelodropPC",      "MelodropPC >",
                                            "MelodropPC >>", "MelodropPC    >", "MelodropPC  "};
    for (std::size_t tick = 0; tick + 1 < captions.size(); ++tick)
        EXPECT_EQ(TitleAfterTick(captions[tick]), captions[tick + 1]) << "tick " << tick + 1;
    // Rule 1, then rule 9, in one tick.
    EXPECT_EQ(TitleAfterTick("MelodropPC  "), "MelodropPC    <");
    // A caption must match whole and in case. One or two blanks at the end are steps of the cycle,
    // three are not.
    EXPECT_EQ(TitleAfterTick("melodropPC "), "melodropPC ");
    EXPECT_EQ(TitleAfterTick("MelodropPC   "), "MelodropPC   ");
}

TEST_F(LogicTest, APlayerPluggedInIsFoundAndOneThatGoesIsSaidToBeGone)
{
    start();
    ASSERT_EQ(PlayerDrive, "NOTFOUND");
    const fs::path player = mapPlayer('G');
    TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\nPATHTO=Musik\\\r\n");
    // The settings must be on the drive before this call, since the logic reads them while it
    // handles the change.
    desktop.drivesChanged();
    EXPECT_EQ(PlayerDrive, "G:");
    EXPECT_EQ(view.label(Label::Player), "MP3Player an G:");
    EXPECT_EQ(view.label(Label::Playlist), "Mix");
    EXPECT_EQ(view.label(Label::SubDirectory), "Musik\\");

    fs::remove_all(player);
    desktop.drivesChanged();
    EXPECT_EQ(PlayerDrive, "NOTFOUND");
    EXPECT_EQ(view.label(Label::Player), "Kein MP3-Player gefunden");
    EXPECT_EQ(view.toolTip(Label::SubDirectory), "") << "no player, no place for the folder";
    // A drive that goes is told by the labels alone; the box is kept for commands that need a
    // player.
    EXPECT_EQ(view.lastBox(), "<no box>");
}

} // namespace
