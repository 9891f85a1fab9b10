#pragma once
// TForm1, the main window on Win32. It shows and asks; what it shows and
// asks, and when, is MainLogic's (src/logic), which it implements MainView
// for:
//
//   Label2   "MP3Player an E:"            Label3   the library file (385 px, cut off)
//   Label4   the playlist's name          Label5   the sub-directory on the player
//   Timer1   200 ms, the caption's arrows (TitleAfterTick)
//   Timer2   20 ms, a shrink step towards compact mode (CompactSteps)
//   Timer3   20 ms, a restore step back to NormalWidth x NormalHeight
//
// Input flows from the buttons, UpDown1 and the timers to the logic's
// handler of the same name, always through MainLogic::guarded. The layout
// (layout.h) is in pixels at 96 dpi; the window scales it with the dpi of
// its monitor, and the compact animation counts in the layout's pixels too.
#include "logic/compactsteps.h"
#include "logic/mainview.h"
#include "win32/controls.h"
#include "win32/layout.h"
#include "win32/logo.h"

#include <deque>
#include <memory>
#include <mutex>

class Desktop;
class MainLogic;
class CompactSteps;
class TForm2;

class TForm1 : public Window, public MainView, private CompactWindow
{
public:
    static constexpr wchar_t ClassName[] = L"TForm1";

    // Makes the window (hidden), then runs FormCreate.
    explicit TForm1(Desktop &desktop);
    ~TForm1() override;

    // The chooser, made after this window; null once it is gone.
    void setChooser(TForm2 *chooser);
    void show();
    void bringToFront();

    // MainView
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

private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void createControls();
    void createFonts();
    void placeControls();
    void setDpi(int dpi, const RECT *suggested);
    Control &control(ControlId id);
    LRESULT colorStatic(HDC dc, HWND control);
    void drawLogo(const DRAWITEMSTRUCT &item);
    void command(int id);
    void upDownClicked(const NMUPDOWN &change);
    void runPosted();
    void close();
    void updateUpDownToolTips();

    // form1_compact.cpp: the timers and the compact animation.
    void timerTick(MainTimer timer);
    void titleTick();
    int outerWidth() const override { return m_outer.cx; }
    int outerHeight() const override { return m_outer.cy; }
    bool stepSize(int dx, int dy) override;
    void endAnimation(MainTimer timer, bool shrunk, bool followed) override;
    void setFullLayoutVisible(bool visible);
    void applyOuterSize();
    SIZE screenOuter() const;
    void takeCreatedOuter();

    Control m_controls[Form1Controls.size()];
    ToolTips m_toolTips;
    TForm2 *m_chooser = nullptr;
    std::unique_ptr<MainLogic> m_logic;
    int m_dpi = 96;
    HFONT m_formFont = nullptr;
    HFONT m_versionFont = nullptr;
    HFONT m_syncFont = nullptr;
    Logo m_logo;
    HBRUSH m_white = nullptr;
    bool m_timerOn[3] = {false, false, false};
    // The outer size in the layout's pixels: what the compact animation
    // counts with, whatever the dpi.
    SIZE m_outer{0, 0};
    // The outer size as created, in the layout's pixels and on the screen at
    // the window's dpi: a size on the screen is the created one plus the
    // scaled change, so that a restore ends exactly where the window began.
    SIZE m_createdOuter{0, 0};
    SIZE m_createdScreenOuter{0, 0};
    SyncButtonState m_syncState;
    bool m_upDownTipsAdded = false;

    std::mutex m_postedMutex;
    std::deque<std::function<void()>> m_posted;
    // From the window's creation to its destruction.
    bool m_takesPosts = true;
};
