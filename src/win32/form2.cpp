/*
 * Shows the playlists in a window that is created hidden and afterwards only shown and hidden.
 * showChoices keeps a copy of the choices and fills the list in the same order; the selected row
 * then serves as the index into that copy, which needs a list that does not sort. Button, Enter
 * and double click meet in handle and lead to Button1Click, which passes the choice's rawName to
 * onChosen.
 */
#include "win32/form2.h"

#include "win32/dpi.h"
#include "win32/wtext.h"

namespace {

constexpr DWORD Form2Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD Form2ExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_CONTROLPARENT;

} // namespace

TForm2::TForm2(HWND owner)
{
    registerClass(ClassName, nullptr);
    // No window exists yet to ask, so the dpi comes from the place it will open at; setDpi below
    // corrects it and gives the window, created with size 0 x 0, its real size.
    m_dpi = dpiAtPoint(POINT{Form2Layout.left, Form2Layout.top});
    createWindow(ClassName, Form2ExStyle, Form2Style, L"MelodropPC - Playlistauswahl", Form2Layout.left,
                 Form2Layout.top, 0, 0, owner);
    for (std::size_t i = 0; i < Form2Controls.size(); ++i) {
        const ControlRow &row = Form2Controls[i];
        // The order of the rows in Form2Controls matters: the other methods use index 0 as the
        // list box and index 1 as the button that chooses.
        m_controls[i].create({row.kind, m_hwnd, row.id, row.rect, wideOfAnsi(row.caption), row.style}, m_dpi);
    }
    setDpi(dpiOfWindow(m_hwnd), nullptr);
    keepOnScreen(m_hwnd);
}

TForm2::~TForm2()
{
    // The window goes before the font, which its controls use until then.
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    if (m_font)
        DeleteObject(m_font);
}

void TForm2::setDpi(int dpi, const RECT *suggested)
{
    m_dpi = dpi;
    // Deleted only after each control has the new font, so none is left with a deleted one.
    HFONT old = m_font;
    m_font = createFont(L"MS Sans Serif", 11, dpi);
    for (Control &each : m_controls) {
        each.setFont(m_font);
        each.place(dpi);
    }
    if (old)
        DeleteObject(old);
    SendMessageW(m_controls[0].hwnd(), LB_SETITEMHEIGHT, 0, scaled(13, dpi));
    const SIZE outer = outerSizeFor(Form2Style, Form2ExStyle, scaled(Form2Layout.clientWidth, dpi),
                                    scaled(Form2Layout.clientHeight, dpi), dpi);
    // Only the position is taken from the suggestion, the size is worked out above. Without one
    // the zeros are ignored through SWP_NOMOVE.
    const RECT frame = suggested ? *suggested : RECT{};
    SetWindowPos(m_hwnd, nullptr, frame.left, frame.top, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | (suggested ? 0 : SWP_NOMOVE));
}

void TForm2::showChoices(const std::vector<PlaylistChoice> &choices, int selected)
{
    m_choices = choices;
    HWND list = m_controls[0].hwnd();
    // Keeps the list from repainting with each added row. Switching it on again does not repaint
    // by itself, hence the InvalidateRect.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const PlaylistChoice &choice : m_choices)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wideOfUtf8(choice.shownName).c_str()));
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(m_hwnd);
    SetFocus(list);
}

void TForm2::clearChoices()
{
    m_choices.clear();
    SendMessageW(m_controls[0].hwnd(), LB_RESETCONTENT, 0, 0);
}

void TForm2::setChoiceEnabled(bool enabled)
{
    m_controls[1].setEnabled(enabled);
}

void TForm2::Button1Click()
{
    // Without a selection LB_GETCURSEL gives -1, and the range check below then skips onChosen.
    const auto row = static_cast<int>(SendMessageW(m_controls[0].hwnd(), LB_GETCURSEL, 0, 0));
    // Hidden before onChosen runs, so the owner is in front again when the choice is handled.
    hide();
    if (row >= 0 && row < static_cast<int>(m_choices.size()) && onChosen)
        onChosen(m_choices[static_cast<std::size_t>(row)].rawName);
}

void TForm2::hide()
{
    ShowWindow(m_hwnd, SW_HIDE);
    if (HWND owner = GetWindow(m_hwnd, GW_OWNER))
        SetForegroundWindow(owner);
}

LRESULT TForm2::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // Enter reaches here as IDOK (the default button), Escape as IDCANCEL.
        const bool choose = (id == IdChooserButton1 && code == BN_CLICKED) || (id == IdListBox1 && code == LBN_DBLCLK);
        // A double click does not pass through the button, so its enabled state is tested here for
        // both ways.
        if (choose && m_controls[1].enabled())
            Button1Click();
        else if (id == IdChooserButton2 && code == BN_CLICKED)
            hide();
        return 0;
    }
    // The dialog keyboard handling asks this to find the button Enter presses; a window that is no
    // real dialog has to answer it itself.
    case DM_GETDEFID:
        return MAKELRESULT(IdChooserButton1, DC_HASDEFID);
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case 0x02E0: // WM_DPICHANGED
        setDpi(HIWORD(wParam), reinterpret_cast<const RECT *>(lParam));
        return 0;
    // Not passed on, since the default handling would destroy the window and showChoices needs it
    // again.
    case WM_CLOSE:
        hide();
        return 0;
    default:
        return Window::handle(message, wParam, lParam);
    }
}
