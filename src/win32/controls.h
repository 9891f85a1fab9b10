#pragma once
// Small wrappers over the standard controls the two windows use, each a
// struct over its HWND created from a ControlArgs. A control keeps its
// rectangle in the layout's pixels at 96 dpi and is placed at the window's
// dpi; its parent's notifications reach the top-level window (group boxes
// pass on what their children send), which calls the control's onClick.
#include "win32/dpi.h"
#include "win32/win32.h"

#include <functional>
#include <string>

// A rectangle of the layout: left, top, width, height at 96 dpi.
struct DesignRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum class ControlKind {
    Label,      // STATIC, left-aligned, one line, cut off at its right edge
    AutoLabel,  // the same, as wide as its text
    PushButton, // BUTTON
    GroupBox,   // BUTTON with BS_GROUPBOX; passes its children's notifications on
    ListBox,    // LISTBOX, one selection, unsorted, notifying
    UpDown,     // msctls_updown32, vertical, no arrow keys, no wrap-around
    Picture,    // STATIC drawn by its window (WM_DRAWITEM)
};

struct ControlArgs
{
    ControlKind kind = ControlKind::Label;
    HWND parent = nullptr;
    int id = 0;
    DesignRect rect;
    std::wstring caption;
    // More window styles (WS_DISABLED, BS_DEFPUSHBUTTON, ...).
    DWORD style = 0;
};

class Control
{
public:
    void create(const ControlArgs &args, int dpi);

    HWND hwnd() const { return m_hwnd; }
    int id() const { return m_id; }
    const DesignRect &rect() const { return m_rect; }

    // Moves the control in the layout; `dpi` places it on the screen.
    void moveBy(int dx, int dy, int dpi);
    void setRect(const DesignRect &rect, int dpi);
    // Places the control at its layout rectangle for `dpi` (and, for an
    // AutoLabel, at the width of its text in its font).
    void place(int dpi);

    void setText(const std::wstring &text);
    std::wstring text() const;
    void setFont(HFONT font);
    void setEnabled(bool enabled);
    bool enabled() const;
    void setVisible(bool visible);

    std::function<void()> onClick;

private:
    HWND m_hwnd = nullptr;
    int m_id = 0;
    ControlKind m_kind = ControlKind::Label;
    DesignRect m_rect;
    int m_dpi = DesignDpi;
};

// A push button whose face also shows how far a job is: a bar along its
// bottom edge, as wide as the done part.
void setButtonProgress(HWND button, int done, int total);

// The tooltips of a window's controls. Texts may hold line breaks.
class ToolTips
{
public:
    void create(HWND owner);
    // The tooltip of a whole control; an empty text takes it away.
    void setToolTip(HWND control, const std::wstring &text);
    // The tooltip of a part of a control (client coordinates), by number.
    void setPartToolTip(HWND control, UINT part, const RECT &area, const std::wstring &text);
    void movePart(HWND control, UINT part, const RECT &area);
    HWND hwnd() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

// Registers the window class `name` whose windows call `Window::handle`.
class Window
{
public:
    virtual ~Window() = default;
    HWND hwnd() const { return m_hwnd; }

protected:
    static void registerClass(const wchar_t *name, HICON icon);
    // CreateWindowExW for this object's class.
    void createWindow(const wchar_t *className, DWORD exStyle, DWORD style, const std::wstring &caption, int x, int y,
                      int width, int height, HWND owner);
    virtual LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd = nullptr;

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};
