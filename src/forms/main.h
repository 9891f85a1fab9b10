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
// Input flows from the buttons, UpDown1, the timers and the mount table
// into the handlers below, each through guarded(), which shows any error in
// the error box. The handlers only hand on: what is decided lives in the
// window logic (src/logic/), the same for the Win32 window:
//
//   MainLogic      the face: start-up, the commands, Sync and its run, the
//                  close, the chooser's choice, the working state (TForm1
//                  is its MainView: it shows and asks)
//   CompactSteps   the steps of the compact-mode animation
//   TitleAfterTick the caption animation's rules
//
// What stays here is the window system: fonts, placement, and compact
// mode's wait for a window manager that answers a resize late.
#include "forms/widgets.h"
#include "logic/compactsteps.h"
#include "logic/mainlogic.h"
#include "logic/mainview.h"

#include <QFont>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class Form1;
}

class OpenDialog;
class QtDesktop;
class QCloseEvent;
class QLabel;

class TForm1 : public QWidget, private MainView, private CompactWindow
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
    QLabel *labelOf(MainLabel label) const;
    VclTimer *timerOf(MainTimer timer) const;

    void animationTick(MainTimer timer, const CompactSteps &steps);
    void setFullLayoutVisible(bool visible);
    void countFrameIntoNormalSize();
    bool lastStepFollowed();
    // CompactWindow: what a tick of compact mode moves.
    int outerWidth() const override;
    int outerHeight() const override;
    bool stepSize(int dx, int dy) override;
    void endAnimation(MainTimer timer, bool shrunk, bool followed) override;

    // MainView: what the logic shows and asks.
    void showLabel(MainLabel label, const std::string &text, const std::string &toolTip) override;
    std::optional<std::string> askText(const std::string &caption, const std::string &prompt,
                                       const std::string &current) override;
    std::optional<std::string> askFile(const std::string &filter, const std::string &initialPath) override;
    bool askYesNo(const std::string &text, bool defaultYes) override;
    void showBox(BoxIcon icon, const std::string &text, const std::string &details) override;
    void showChooser(const std::vector<PlaylistChoice> &choices, int selected) override;
    void clearChooser() override;
    void showSyncButton(const SyncButtonState &state) override;
    void setRunInputsEnabled(bool enabled) override;
    void setTimer(MainTimer timer, bool on) override;
    void post(std::function<void()> call) override;

    std::unique_ptr<Ui::Form1> ui;
    OpenDialog *OpenDialog1;
    VclTimer *Timer1;
    VclTimer *Timer2;
    VclTimer *Timer3;
    std::unique_ptr<QtDesktop> m_desktop;
    std::unique_ptr<MainLogic> m_logic;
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
