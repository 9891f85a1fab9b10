#pragma once
// The steps of the compact-mode animation, without a window: the shrink goes
// down to an outer size of 118 x 70, the restore back up to the size the
// window was created with, 5 pixels a tick, first the height, then the width.
// A restore step never goes past the created size, so that a shrink the
// window system cut short off the 5-pixel grid still ends exactly there.
#include "logic/mainview.h"

class CompactSteps
{
public:
    static constexpr int CompactWidth = 118;
    static constexpr int CompactHeight = 70;
    static constexpr int Step = 5;

    static CompactSteps shrink() { return CompactSteps(-1, CompactWidth, CompactHeight); }
    static CompactSteps restore(int normalWidth, int normalHeight)
    {
        return CompactSteps(+1, normalWidth, normalHeight);
    }

    bool shrinks() const { return m_direction < 0; }
    // The change of one step from `height` (or `width`); 0 once it has arrived.
    int heightStep(int height) const { return step(height, m_height); }
    int widthStep(int width) const { return step(width, m_width); }
    bool heightArrived(int height) const { return arrived(height, m_height); }
    bool widthArrived(int width) const { return arrived(width, m_width); }

private:
    CompactSteps(int direction, int width, int height) : m_direction(direction), m_width(width), m_height(height) { }

    bool arrived(int value, int goal) const { return m_direction < 0 ? value <= goal : value >= goal; }
    int step(int value, int goal) const
    {
        if (arrived(value, goal))
            return 0;
        return m_direction < 0 ? -Step : (goal - value < Step ? goal - value : Step);
    }

    int m_direction;
    int m_width;
    int m_height;
};

// A main window as compact mode's ticks move it, in the window's layout
// pixels (the sizes of 96 dpi).
class CompactWindow
{
public:
    virtual ~CompactWindow() = default;
    virtual int outerWidth() const = 0;
    virtual int outerHeight() const = 0;
    // UpDown1, then Button1, then the window, each by (dx, dy); false when
    // the window system did not give the window that size.
    virtual bool stepSize(int dx, int dy) = 0;
    // The animation of `timer` is over: the timer goes off, Label1 is hidden
    // after a shrink and shown after a restore, and compact mode hides the
    // rest of the full layout. followed false: the window system held the
    // window at another size, which it keeps, the two travelling controls at
    // their distance from its bottom right corner.
    virtual void endAnimation(MainTimer timer, bool shrunk, bool followed) = 0;
};

// One tick of Timer2 (the shrink) or Timer3 (the restore): the height first,
// then the width; the animation ends once both have arrived.
inline void CompactTick(MainTimer timer, const CompactSteps &steps, CompactWindow &window)
{
    if (const int dy = steps.heightStep(window.outerHeight()); dy != 0 && !window.stepSize(0, dy)) {
        window.endAnimation(timer, steps.shrinks(), false);
        return;
    }
    if (!steps.heightArrived(window.outerHeight()))
        return;
    if (const int dx = steps.widthStep(window.outerWidth()); dx != 0 && !window.stepSize(dx, 0)) {
        window.endAnimation(timer, steps.shrinks(), false);
        return;
    }
    if (steps.widthArrived(window.outerWidth()))
        window.endAnimation(timer, steps.shrinks(), true);
}
