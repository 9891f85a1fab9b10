#pragma once
// MainLogic, the face of the window logic: everything the main window and
// the chooser decide, for both front-ends. A front-end creates one with its
// MainView and the Desktop it runs on, and each of its handlers calls the
// member of the same name:
//
//   FormCreate     the PC settings, the player scan, the player's settings,
//                  the labels (and compact mode's start)
//   Button1Click   Sync: finds the player again, checks what a run needs and
//                  starts it on a thread of its own; during a run it asks
//                  "Sync abbrechen?"
//   Button2Click   "MP3Player setzen"     Button3Click  "iTunes-Pfad"
//   Button4Click   "Playliste" (the chooser; PlaylistChosen its choice)
//   Button5Click   "Pfad im Player wählen"
//   UpDown1Click   compact mode on or off (Timer2/Timer3 and the setting)
//   Timer1Timer    the caption's next text (TitleAfterTick)
//   FormCloseQuery / FormClose   the close, during a run and after it
//   DrivesChanged  a drive came or went
//
// The working state is the Parts' globals (PlayerDrive, LibraryPath,
// NormalHeight, NormalWidth) and what the labels show, kept here: the
// front-end shows it through MainView::showLabel and never reads it back.
// Texts inside are Windows-1252, as the engine's; the view speaks UTF-8.
//
// Errors raised by a handler (a refused command, a refused settings write,
// an error of the run) leave it and are shown by guarded(), which the
// front-end wraps around every call of the logic and which ends in the
// standard error box (showError).
#include "logic/desktop.h"
#include "logic/mainview.h"
#include "logic/syncrun.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

extern std::string PlayerDrive;
extern std::string LibraryPath;
extern std::int32_t NormalHeight;
extern std::int32_t NormalWidth;

class MainLogic
{
public:
    MainLogic(MainView &view, Desktop &desktop);
    // A run that still goes is cancelled and waited for.
    ~MainLogic();

    // `outerWidth` x `outerHeight`: the window's outer size as created.
    void FormCreate(int outerWidth, int outerHeight);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void UpDown1Click(bool upperArrow);
    // The window is about to close: true when it may (no run, or "Ja" to
    // "Sync abbrechen?", after which the run has ended); false when it stays.
    bool FormCloseQuery();
    // Stores the playlist on the player; the window closes whatever it raises.
    void FormClose();
    void DrivesChanged();

    // The chooser's "Auswählen": the name, stored on the player when one is there.
    void PlaylistChosen(const std::string &rawName);

    // Runs `handler` as a handler of the window: an error it raises ends it
    // there and is shown in the standard error box. Every entry above goes
    // through it when a front-end calls it.
    void guarded(const std::function<void()> &handler);

    // The chosen playlist's name as the library holds it (raw bytes).
    const std::string &playlistName() const { return m_playlistName; }
    void setPlaylistName(const std::string &rawName);
    // What a label shows, in Windows-1252 (Label4: the raw name).
    const std::string &labelText(MainLabel label) const;
    // True from Sync until the run's end has been shown.
    bool syncRunning() const;
    // Adds a frame the window system told only after FormCreate to
    // NormalWidth and NormalHeight.
    void countFrame(int frameWidth, int frameHeight);

private:
    class Session;

    void setLabel(MainLabel label, const std::string &text);
    void showLabels();
    void requirePlayer() const;
    void requireLibrary() const;
    void readPlayerSettings();
    void adoptPlayerSettings();
    void storePlaylistOnPlayer();
    void lookForPlayerAgain();
    std::string drivePromptText() const;
    std::string toolTip(const std::string &windowsPath) const;

    MainView &m_view;
    Desktop &m_desktop;
    std::string m_playlistName;
    std::string m_labels[4];
    bool m_labelSet[4] = {};
    std::unique_ptr<Session> m_session;
};

// Part of the caption animation: the caption after one tick of Timer1.
std::string TitleAfterTick(const std::string &caption);
