#pragma once
// TForm1, the main window. Its labels are the tool's working state:
//
//   Label2   "MP3Player an " + PlayerDrive       set by FormCreate, Button2Click, and by
//            ("Kein MP3-Player gefunden" for     MountTableChanged and Button1Click when
//            NOTFOUND)                           they look for the player again
//   Label3   library file path (fixed 385 px)    set by FormCreate, Button3Click; read by Button1Click
//   Label4   playlist name as a person reads it  set with the name by FormCreate (and a player found
//            (the name itself, raw bytes of the   again), Form2's "Auswählen"; the name is read by
//            library, is playlistName())          FormClose, Button2Click, Button1Click
//   Label5   sub-directory on the player         set by FormCreate (and a player found again),
//                                                Button5Click; read by Button1Click
//            (empty, or ending with '\')
//
//   Timer1   200 ms, always on: the arrow animation of the caption (Timer1Timer)
//   Timer2    20 ms: one shrink step towards compact mode (Timer2Timer)
//   Timer3    20 ms: one restore step back to NormalHeight x NormalWidth (Timer3Timer)
//
// Button1 and UpDown1 lie above every other control (last in main.ui), so that
// they stay in view as compact mode moves them over the group boxes.
//
// Input flows from the buttons, UpDown1 and the timers into the handlers
// below, always through guarded(), which shows any error in the error box.
// The handlers are short: what they decide lives in the window logic
// (src/logic/), which knows no widgets:
//
//   PcSettings, PlayerSettings   the two settings files, typed
//   FindPlayer, MountWatch, ...  the player's detection and the mount table
//   SyncSession                  the sync dialogue: progress, questions,
//                                cancel, close during a run (TForm1 is its
//                                SyncFront: it shows and asks)
//   CompactSteps                 the steps of the compact-mode animation
//
// The handlers change labels, the globals and the two settings files; Sync
// hands the labels to the engine (SyncPlaylist) on a thread of its own.
#include "forms/widgets.h"
#include "logic/syncsession.h"

#include <QFont>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

namespace Ui {
class Form1;
}

class CompactSteps;
class MountWatch;
class OpenDialog;
class QCloseEvent;
class QLabel;

class TForm1 : public QWidget, private SyncFront
{
    Q_OBJECT

public:
    // Loads the layout, sets Form1 to this window and runs FormCreate.
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    void Button1Click();
    void FormCreate();
    void Button3Click();
    void Button2Click();
    void Button4Click();
    void Button5Click();
    void Timer1Timer();
    void Timer2Timer();
    void UpDown1Click(UpDown::Arrow arrow);
    void Timer3Timer();
    void FormClose();
    // A volume was mounted or unmounted: looks for the player again when the
    // one shown is gone or none was found.
    void MountTableChanged();

    // The chosen playlist's name as the library file holds it (raw bytes):
    // what is stored on the player and what Sync looks for. Label4 shows it
    // decoded.
    const std::string &playlistName() const;
    void setPlaylistName(const std::string &rawName);
    // The chooser's choice: the name, stored on the player when one is there.
    void choosePlaylist(const std::string &rawName);

    // True from Sync until the run's end has been shown.
    bool syncRunning() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setUpFonts();
    void setUpTimers();
    void connectHandlers();
    std::string labelText(const QLabel *label) const;
    void setLabel(QLabel *label, const std::string &text);
    void updatePathToolTips();
    void readPlayerSettings();
    void storePlaylistOnPlayer();
    void lookForPlayerAgain();

    void animationTick(VclTimer *timer, const CompactSteps &steps);
    void setFullLayoutVisible(bool visible);
    void countFrameIntoNormalSize();
    bool lastStepFollowed();
    void endAnimation(VclTimer *timer, bool shrinking);
    bool stepSize(int dx, int dy);

    // SyncFront: what a run shows and asks.
    void showReadingLibrary() override;
    void showCopying(int done, int total) override;
    void showIdle() override;
    void setRunInputsEnabled(bool enabled) override;
    bool ask(const std::string &text, bool defaultYes) override;
    void showReport(const SyncReport &report) override;
    void runGuarded(const std::function<void()> &call) override;

    std::unique_ptr<Ui::Form1> ui;
    std::string m_playlistName;
    OpenDialog *OpenDialog1;
    VclTimer *Timer1;
    VclTimer *Timer2;
    VclTimer *Timer3;
    MountWatch *m_mountWatch = nullptr;
    std::unique_ptr<SyncSession> m_session;
    QFont m_syncFont;

    // NormalHeight/NormalWidth were taken before the window system told the
    // frame: it is added once it is known.
    bool m_frameCounted = false;
    // The client size the last animation step asked for; empty when no
    // animation step is pending.
    QSize m_requestedClient;
    // Ticks in a row at which the window did not have that size.
    int m_unfollowedTicks = 0;
    std::unique_ptr<ScreenPlacement> m_placement;
    // Design positions of the two controls that travel with the corner.
    QPoint m_button1Home;
    QPoint m_upDown1Home;
};

extern TForm1 *Form1;
extern std::string PlayerDrive;
extern std::string LibraryPath;
extern std::int32_t NormalHeight;
extern std::int32_t NormalWidth;
