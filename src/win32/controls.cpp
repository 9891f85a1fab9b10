/*
 * Turns a ControlArgs into a window, keeps it in step with its dpi, font and text, and ties
 * top-level windows to C++ objects. Control::create picks class and styles by kind, hooks group
 * boxes and push buttons with subclass procedures and ends in place, which scales the layout
 * rectangle; later moves, and new text or fonts of an AutoLabel, go through place again. A
 * button's bar lives in a Progress shared by its paint code and setButtonProgress.
 * Window::windowProc finds the object behind a window and calls its handle.
 */
#include "win32/controls.h"

namespace {

constexpr UINT_PTR GroupBoxSubclass = 1;
constexpr UINT_PTR ProgressSubclass = 2;
constexpr wchar_t ProgressProperty[] = L"MelodropProgress";

// What a group box's children send reaches the window that handles it: a
// group box would drop their clicks and colour questions.
LRESULT CALLBACK groupBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        // GetAncestor goes straight to the top-level window, past any group box in between. The
        // answer must be returned unchanged: for the WM_CTLCOLOR messages it is the brush for the
        // child's background.
        return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
    case WM_ERASEBKGND: {
        // The frame is drawn by the control; its inside takes the colour the
        // window gives its statics (white in the banner).
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_CTLCOLORSTATIC, wParam, reinterpret_cast<LPARAM>(hwnd)));
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    default:
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
}

// Lives on the heap as long as its button: Control::create makes it, progressButtonProc deletes
// it. While total is 0, no bar is drawn.
struct Progress
{
    int done = 0;
    int total = 0;
};

LRESULT CALLBACK progressButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto *progress = reinterpret_cast<Progress *>(data);
    if (message == WM_NCDESTROY) {
        // The property goes before the memory, so that setButtonProgress finds nothing instead of
        // a dead pointer.
        RemovePropW(hwnd, ProgressProperty);
        delete progress;
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
    if (message != WM_PAINT || progress->total <= 0)
        return DefSubclassProc(hwnd, message, wParam, lParam);
    // The button paints itself first and the bar goes on top through a DC of its own. In the other
    // order the face would cover the bar.
    const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    RECT face;
    GetClientRect(hwnd, &face);
    InflateRect(&face, -3, -3);
    // A 75 by 23 button leaves a face of 69 by 17 after the inset, so the bar is 17 / 6 + 1 = 3
    // pixels high.
    const int barHeight = (face.bottom - face.top) / 6 + 1;
    RECT bar{face.left, face.bottom - barHeight, 0, face.bottom};
    // Keeps the bar inside the face when done exceeds total. On a face 69 wide, 1 of 4 gives
    // MulDiv(69, 1, 4) = 17 pixels.
    const int done = progress->done < progress->total ? progress->done : progress->total;
    bar.right = bar.left + MulDiv(face.right - face.left, done, progress->total);
    if (HDC dc = GetDC(hwnd)) {
        FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
        ReleaseDC(hwnd, dc);
    }
    return result;
}

const wchar_t *classOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::AutoLabel:
    case ControlKind::Picture:
        return L"STATIC";
    case ControlKind::PushButton:
    case ControlKind::GroupBox:
        return L"BUTTON";
    case ControlKind::ListBox:
        return L"LISTBOX";
    case ControlKind::UpDown:
        return UPDOWN_CLASSW;
    }
    return L"STATIC";
}

DWORD styleOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::AutoLabel:
        // SS_NOPREFIX: "Rock & Pop" shows its ampersand. SS_NOTIFY: the
        // label sees the mouse, for its tooltip.
        return SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY;
    case ControlKind::Picture:
        return SS_OWNERDRAW;
    case ControlKind::PushButton:
        return BS_PUSHBUTTON | WS_TABSTOP;
    case ControlKind::GroupBox:
        return BS_GROUPBOX;
    case ControlKind::ListBox:
        // LBS_NOINTEGRALHEIGHT keeps the height of the layout; without it the list would shrink to
        // whole rows.
        return LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    case ControlKind::UpDown:
        return 0;
    }
    return 0;
}

} // namespace

void Control::create(const ControlArgs &args, int dpi)
{
    m_id = args.id;
    m_kind = args.kind;
    m_rect = args.rect;
    m_dpi = dpi;
    const RECT r = scaledRect(m_rect.left, m_rect.top, m_rect.width, m_rect.height, dpi);
    // WS_EX_CONTROLPARENT: Tab walks into a group box's buttons.
    const DWORD exStyle = args.kind == ControlKind::GroupBox ? WS_EX_CONTROLPARENT : 0;
    m_hwnd = CreateWindowExW(exStyle, classOf(args.kind), args.caption.c_str(),
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | styleOf(args.kind) | args.style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, args.parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(args.id)), GetModuleHandleW(nullptr),
                             nullptr);
    if (args.kind == ControlKind::GroupBox)
        SetWindowSubclass(m_hwnd, groupBoxProc, GroupBoxSubclass, 0);
    if (args.kind == ControlKind::PushButton) {
        auto *progress = new Progress;
        // Kept in two places: the property lets setButtonProgress find it from the window handle
        // alone, the subclass data hands it to progressButtonProc.
        SetPropW(m_hwnd, ProgressProperty, progress);
        SetWindowSubclass(m_hwnd, progressButtonProc, ProgressSubclass, reinterpret_cast<DWORD_PTR>(progress));
    }
    if (args.kind == ControlKind::UpDown) {
        SendMessageW(m_hwnd, UDM_SETRANGE32, 0, 100);
        SendMessageW(m_hwnd, UDM_SETPOS32, 0, 40);
    }
    // Needed for an AutoLabel, whose width can be measured from its text once the window exists.
    place(dpi);
}

void Control::moveBy(int dx, int dy, int dpi)
{
    // dx and dy are layout pixels. Adding them before scaling keeps rounding errors from piling up
    // over several moves.
    m_rect.left += dx;
    m_rect.top += dy;
    place(dpi);
}

void Control::setRect(const DesignRect &rect, int dpi)
{
    m_rect = rect;
    place(dpi);
}

void Control::place(int dpi)
{
    // Remembered for setText and setFont, which place an AutoLabel again without being given a
    // dpi.
    m_dpi = dpi;
    const RECT r = scaledRect(m_rect.left, m_rect.top, m_rect.width, m_rect.height, dpi);
    int width = r.right - r.left;
    if (m_kind == ControlKind::AutoLabel) {
        const std::wstring shown = text();
        SIZE extent{0, 0};
        if (HDC dc = GetDC(m_hwnd)) {
            // A fresh DC would measure with the system font, so the label's own font is selected
            // first. Empty text gives a width of 0.
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(m_hwnd, WM_GETFONT, 0, 0)));
            GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
            SelectObject(dc, old);
            ReleaseDC(m_hwnd, dc);
        }
        width = extent.cx;
    }
    SetWindowPos(m_hwnd, nullptr, r.left, r.top, width, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::setText(const std::wstring &text)
{
    SetWindowTextW(m_hwnd, text.c_str());
    if (m_kind == ControlKind::AutoLabel)
        place(m_dpi);
}

std::wstring Control::text() const
{
    // One more than the length, for the null that GetWindowTextW writes; the resize then cuts to
    // the count it returns. "Pop" takes a buffer of 4 and ends with 3.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(m_hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(m_hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

void Control::setFont(HFONT font)
{
    // The control keeps the handle, not a copy: the caller must keep the font alive while the
    // control uses it.
    SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (m_kind == ControlKind::AutoLabel)
        place(m_dpi);
}

void Control::setEnabled(bool enabled)
{
    EnableWindow(m_hwnd, enabled ? TRUE : FALSE);
}

bool Control::enabled() const
{
    return IsWindowEnabled(m_hwnd) != FALSE;
}

void Control::setVisible(bool visible)
{
    ShowWindow(m_hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

void setButtonProgress(HWND button, int done, int total)
{
    // Null for a window that was not created as a PushButton; the call then does nothing.
    auto *progress = static_cast<Progress *>(GetPropW(button, ProgressProperty));
    if (!progress)
        return;
    progress->done = done;
    progress->total = total;
    InvalidateRect(button, nullptr, TRUE);
}

void ToolTips::create(HWND owner)
{
    m_hwnd = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    // A width makes the tooltip break its text at line breaks.
    SendMessageW(m_hwnd, TTM_SETMAXTIPWIDTH, 0, 800);
}

void ToolTips::setToolTip(HWND control, const std::wstring &text)
{
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    // Parent and control handle together identify the tool, so an entry is found again while the
    // control keeps its parent. TTF_SUBCLASS lets the tooltip watch the mouse itself, without
    // relayed messages.
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    const bool known = SendMessageW(m_hwnd, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
    if (text.empty()) {
        if (known)
            SendMessageW(m_hwnd, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    tool.lpszText = const_cast<wchar_t *>(text.c_str());
    SendMessageW(m_hwnd, known ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ToolTips::setPartToolTip(HWND control, UINT part, const RECT &area, const std::wstring &text)
{
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // Without TTF_IDISHWND, uId is a plain number and the rectangle counts. The tool is added
    // without a lookup, so call this once for a part and use movePart afterwards.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = control;
    tool.uId = part;
    tool.rect = area;
    tool.lpszText = const_cast<wchar_t *>(text.c_str());
    SendMessageW(m_hwnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ToolTips::movePart(HWND control, UINT part, const RECT &area)
{
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = control;
    tool.uId = part;
    tool.rect = area;
    SendMessageW(m_hwnd, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Window::registerClass(const wchar_t *name, HICON icon)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = icon;
    windowClass.hIconSm = icon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

void Window::createWindow(const wchar_t *className, DWORD exStyle, DWORD style, const std::wstring &caption, int x,
                          int y, int width, int height, HWND owner)
{
    // The returned handle is not needed: windowProc stores it at WM_NCCREATE, so an override of
    // handle can use m_hwnd as early as WM_CREATE.
    CreateWindowExW(exStyle, className, caption.c_str(), style, x, y, width, height, owner, nullptr,
                    GetModuleHandleW(nullptr), this);
}

LRESULT Window::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Window::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *window = static_cast<Window *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        window->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto *window = reinterpret_cast<Window *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages such as WM_GETMINMAXINFO can arrive before WM_NCCREATE, when no object is attached
    // yet.
    if (!window)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Detached first, so that a later message gets the default handling. m_hwnd stays set
        // while handle runs and is cleared afterwards, so an override must not delete the object
        // here.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        const LRESULT result = window->handle(message, wParam, lParam);
        window->m_hwnd = nullptr;
        return result;
    }
    return window->handle(message, wParam, lParam);
}
