// TForm1's two animations: the arrows of the caption (Timer1), and compact
// mode (Timer2 shrinks, Timer3 restores): each tick moves the window's
// bottom right corner and the two controls that travel with it by the steps
// CompactSteps gives, in the layout's pixels.
#include "win32/form1.h"

#include "logic/compactsteps.h"
#include "logic/mainlogic.h"
#include "win32/dpi.h"
#include "win32/wtext.h"

void TForm1::timerTick(MainTimer timer)
{
    // A tick that was queued before its timer went off is no tick.
    if (!m_timerOn[static_cast<int>(timer)])
        return;
    switch (timer) {
    case MainTimer::Title:
        titleTick();
        break;
    case MainTimer::Shrink:
        m_logic->guarded([this] { CompactTick(MainTimer::Shrink, CompactSteps::shrink(), *this); });
        break;
    case MainTimer::Restore:
        // A restore brings back what compact mode hid; Label1 only at its end.
        setFullLayoutVisible(true);
        m_logic->guarded(
            [this] { CompactTick(MainTimer::Restore, CompactSteps::restore(NormalWidth, NormalHeight), *this); });
        break;
    }
}

void TForm1::titleTick()
{
    const int length = GetWindowTextLengthW(m_hwnd);
    std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(GetWindowTextW(m_hwnd, caption.data(), length + 1)));
    const std::wstring next = wideOfUtf8(TitleAfterTick(utf8OfWide(caption)));
    if (next != caption)
        SetWindowTextW(m_hwnd, next.c_str());
}

// One step: UpDown1, then Button1, then the window, each by (dx, dy). False
// when the window did not take the size (a window system that holds windows
// with a title bar at a minimum size).
bool TForm1::stepSize(int dx, int dy)
{
    control(IdUpDown1).moveBy(dx, dy, m_dpi);
    control(IdButton1).moveBy(dx, dy, m_dpi);
    m_outer.cx += dx;
    m_outer.cy += dy;
    applyOuterSize();
    RECT frame;
    GetWindowRect(m_hwnd, &frame);
    const SIZE wanted = screenOuter();
    return frame.right - frame.left == wanted.cx && frame.bottom - frame.top == wanted.cy;
}

void TForm1::applyOuterSize()
{
    const SIZE outer = screenOuter();
    SetWindowPos(m_hwnd, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    updateUpDownToolTips();
}

// The end of an animation. One that the window system would not follow
// ends where the window is: it keeps the size it was given, and the two
// moving controls stand at their distance from its bottom right corner.
void TForm1::endAnimation(MainTimer timer, bool shrunk, bool followed)
{
    setTimer(timer, false);
    control(IdLabel1).setVisible(!shrunk);
    if (shrunk)
        setFullLayoutVisible(false);
    if (followed)
        return;
    RECT frame;
    GetWindowRect(m_hwnd, &frame);
    m_outer = SIZE{m_createdOuter.cx + unscaled(frame.right - frame.left - m_createdScreenOuter.cx, m_dpi),
                   m_createdOuter.cy + unscaled(frame.bottom - frame.top - m_createdScreenOuter.cy, m_dpi)};
    const int dx = m_outer.cx - NormalWidth;
    const int dy = m_outer.cy - NormalHeight;
    for (ControlId id : {IdButton1, IdUpDown1}) {
        for (const ControlRow &row : Form1Controls) {
            if (row.id == id)
                control(id).setRect({row.rect.left + dx, row.rect.top + dy, row.rect.width, row.rect.height}, m_dpi);
        }
    }
}

// Compact mode shows only Button1 and UpDown1 on the white band: the rest
// (the logo above all) would peek out around them.
void TForm1::setFullLayoutVisible(bool visible)
{
    for (ControlId id : {IdGroupBox1, IdImage1, IdLabel6})
        control(id).setVisible(visible);
}
