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
// MountWatch: the watch on the mount table; a volume mounted or unmounted
// runs MountTableChanged, which looks for the player again when it is gone.
//
// Input flows from the buttons, UpDown1 and the timers into the handlers
// below, always through guarded(), which shows any error in the error box.
// The handlers change labels, the globals and the two settings files; Sync
// hands the labels to the engine (SyncPlaylist).
//
// A sync runs on a thread of its own (SyncRun). While it goes, Button1 shows
// its progress and a click on it asks whether to cancel; the commands that
// change the run's inputs are disabled. What the run tells and asks comes
// back as queued signals to the sync* functions below, on the window thread.
#include "platform/widgets.h"

#include <QFont>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Ui {
class Form1;
}

class OpenDialog;
class QCloseEvent;
class QLabel;
class QSocketNotifier;
class SyncRun;
struct SyncReport;

class TForm1 : public QWidget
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
    // decoded. Form2 puts the chosen playlist here.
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
    std::string labelText(const QLabel *label) const;
    void setLabel(QLabel *label, const std::string &text);
    void updatePathToolTips();
    void setFullLayoutVisible(bool visible);
    void countFrameIntoNormalSize();
    bool lastStepFollowed();
    void endAnimation(VclTimer *timer, bool showLabel1);
    bool stepSize(int dx, int dy);
    void readPlayerSettings();
    void storePlaylistOnPlayer();
    void watchMountTable();
    void lookForPlayerAgain();

    void setRunInputsEnabled(bool enabled);
    void showSyncCaption();
    bool askToCancel();
    void syncReadingLibrary();
    void syncCopying(int done, int total);
    void syncRoomQuestion(int question, quint64 bytesNeeded, quint64 bytesFree);
    void syncDeleteQuestion(int question, int deletes, int copies);
    void askRunQuestion(int question, const std::string &text);
    void syncFinished();
    void showSyncReport(const SyncReport &report);
    void endSyncForClose();
    void askDeferred();

    std::unique_ptr<Ui::Form1> ui;
    std::string m_playlistName;
    OpenDialog *OpenDialog1;
    VclTimer *Timer1;
    VclTimer *Timer2;
    VclTimer *Timer3;
    // The mount table, open for the watch on it; -1 when it cannot be read.
    int m_mountTable = -1;
    QSocketNotifier *m_mountWatch = nullptr;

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

    // The run that goes; null when none does.
    std::unique_ptr<SyncRun> m_syncRun;
    int m_syncRunNumber = 0;
    QFont m_syncFont;
    // A question of the run's (cancel, room) is open; what the run asks or
    // ends meanwhile waits until it is answered, so boxes never stack.
    bool m_asking = false;
    bool m_finishDeferred = false;
    struct RunQuestion
    {
        int question;
        std::string text;
    };
    std::optional<RunQuestion> m_questionDeferred;
    // The window is being closed and waits for the cancelled run to end.
    bool m_closing = false;
};

extern TForm1 *Form1;
extern std::string PlayerDrive;
extern std::string LibraryPath;
extern std::int32_t NormalHeight;
extern std::int32_t NormalWidth;
