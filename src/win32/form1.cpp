#include "win32/form1.h"

#include "logic/mainlogic.h"
#include "texts.h"
#include "win32/dpi.h"
#include "win32/form2.h"
#include "win32/instance.h"
#include "win32/resources.h"
#include "win32/wtext.h"

namespace {

// A dialog border: fixed size, only the close button in the title bar.
constexpr DWORD Form1Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD Form1ExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
constexpr UINT RunPostedMessage = WM_APP + 1;

int indexOf(ControlId id)
{
    for (std::size_t i = 0; i < Form1Controls.size(); ++i) {
        if (Form1Controls[i].id == id)
            return static_cast<int>(i);
    }
    return 0;
}

} // namespace

TForm1::TForm1(Desktop &desktop)
{
    registerClass(ClassName, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MELODROP)));
    m_white = CreateSolidBrush(RGB(255, 255, 255));
    const POINT at{Form1Layout.left, Form1Layout.top};
    m_dpi = dpiAtPoint(at);
    createWindow(ClassName, Form1ExStyle, Form1Style, L"MelodropPC ", Form1Layout.left, Form1Layout.top, 0, 0, nullptr);
    m_dpi = dpiOfWindow(m_hwnd);
    createFonts();
    createControls();
    m_toolTips.create(m_hwnd);
    updateUpDownToolTips();
    takeCreatedOuter();
    m_outer = m_createdOuter;
    SetWindowPos(m_hwnd, nullptr, 0, 0, m_createdScreenOuter.cx, m_createdScreenOuter.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    keepOnScreen(m_hwnd);

    // Timer1 runs from the window's creation to its end.
    setTimer(MainTimer::Title, true);
    m_logic = std::make_unique<MainLogic>(static_cast<MainView &>(*this), desktop);
    m_logic->guarded([this] { m_logic->FormCreate(m_outer.cx, m_outer.cy); });
}

TForm1::~TForm1()
{
    // A run that still goes is cancelled and ended first: it posts to this window.
    m_logic.reset();
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(m_formFont), static_cast<HGDIOBJ>(m_versionFont), static_cast<HGDIOBJ>(m_syncFont),
          static_cast<HGDIOBJ>(m_logo.bitmap), static_cast<HGDIOBJ>(m_white)}) {
        if (object)
            DeleteObject(object);
    }
}

void TForm1::setChooser(TForm2 *chooser)
{
    m_chooser = chooser;
    if (!m_chooser)
        return;
    m_chooser->onChosen = [this](const std::string &rawName) {
        m_logic->guarded([this, rawName] { m_logic->PlaylistChosen(rawName); });
    };
}

void TForm1::show()
{
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
    UpdateWindow(m_hwnd);
    SetFocus(control(IdButton1).hwnd());
}

void TForm1::bringToFront()
{
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(m_hwnd);
}

Control &TForm1::control(ControlId id)
{
    return m_controls[indexOf(id)];
}

void TForm1::createFonts()
{
    for (HFONT *font : {&m_formFont, &m_versionFont, &m_syncFont}) {
        if (*font)
            DeleteObject(*font);
    }
    m_formFont = createFont(L"MS Sans Serif", 11, m_dpi);
    m_versionFont = createFont(L"MS Sans Serif", 11, m_dpi, true);
    m_syncFont = createFont(L"Arial", 15, m_dpi, true, true, ANSI_CHARSET);
    if (m_logo.bitmap)
        DeleteObject(m_logo.bitmap);
    m_logo = loadLogo(SIZE{scaled(89, m_dpi), scaled(49, m_dpi)});
}

void TForm1::createControls()
{
    for (std::size_t i = 0; i < Form1Controls.size(); ++i) {
        const ControlRow &row = Form1Controls[i];
        HWND parent = row.parent == ParentId::GroupBox1   ? control(IdGroupBox1).hwnd()
                      : row.parent == ParentId::GroupBox2 ? control(IdGroupBox2).hwnd()
                                                          : m_hwnd;
        m_controls[i].create({row.kind, parent, row.id, row.rect, wideOfAnsi(row.caption), row.style}, m_dpi);
    }
    placeControls();
    for (ControlId id : {IdButton1, IdButton2, IdButton3, IdButton4, IdButton5}) {
        control(id).onClick = [this, id] {
            m_logic->guarded([this, id] {
                switch (id) {
                case IdButton1:
                    return m_logic->Button1Click();
                case IdButton2:
                    return m_logic->Button2Click();
                case IdButton3:
                    return m_logic->Button3Click();
                case IdButton4:
                    return m_logic->Button4Click();
                default:
                    return m_logic->Button5Click();
                }
            });
        };
    }
}

// Fonts and places at the window's dpi.
void TForm1::placeControls()
{
    for (Control &each : m_controls) {
        HFONT font = each.id() == IdLabel1 ? m_versionFont : m_formFont;
        if (each.id() == IdButton1 && m_syncState.kind == SyncButtonState::Kind::Idle)
            font = m_syncFont;
        each.setFont(font);
        each.place(m_dpi);
    }
    updateUpDownToolTips();
}

// Each arrow of UpDown1 has its own tooltip, over its half of the control.
void TForm1::updateUpDownToolTips()
{
    if (!m_toolTips.hwnd())
        return;
    HWND upDown = control(IdUpDown1).hwnd();
    RECT area;
    GetClientRect(upDown, &area);
    const LONG middle = (area.top + area.bottom) / 2;
    const RECT upper{area.left, area.top, area.right, middle};
    const RECT lower{area.left, middle, area.right, area.bottom};
    if (!m_upDownTipsAdded) {
        m_toolTips.setPartToolTip(upDown, 1, upper, wideOfAnsi(texts::ShrinkTip));
        m_toolTips.setPartToolTip(upDown, 2, lower, wideOfAnsi(texts::GrowTip));
        m_upDownTipsAdded = true;
        return;
    }
    m_toolTips.movePart(upDown, 1, upper);
    m_toolTips.movePart(upDown, 2, lower);
}

// The created outer size: the layout's client area with the frame the
// system gives a window of this style at the window's dpi.
void TForm1::takeCreatedOuter()
{
    m_createdScreenOuter = outerSizeFor(Form1Style, Form1ExStyle, scaled(Form1Layout.clientWidth, m_dpi),
                                        scaled(Form1Layout.clientHeight, m_dpi), m_dpi);
    m_createdOuter = SIZE{unscaled(m_createdScreenOuter.cx, m_dpi), unscaled(m_createdScreenOuter.cy, m_dpi)};
}

void TForm1::setDpi(int dpi, const RECT *suggested)
{
    m_dpi = dpi;
    const SIZE change{m_outer.cx - m_createdOuter.cx, m_outer.cy - m_createdOuter.cy};
    createFonts();
    placeControls();
    // The layout's sizes stay what they were (NormalWidth, NormalHeight and
    // the animation count in them); the screen's follow the dpi.
    const SIZE created = m_createdOuter;
    takeCreatedOuter();
    m_createdOuter = created;
    m_outer = SIZE{created.cx + change.cx, created.cy + change.cy};
    const SIZE outer = screenOuter();
    const RECT frame = suggested ? *suggested : RECT{};
    SetWindowPos(m_hwnd, nullptr, frame.left, frame.top, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | (suggested ? 0 : SWP_NOMOVE));
}

SIZE TForm1::screenOuter() const
{
    return SIZE{m_createdScreenOuter.cx + scaled(m_outer.cx - m_createdOuter.cx, m_dpi),
                m_createdScreenOuter.cy + scaled(m_outer.cy - m_createdOuter.cy, m_dpi)};
}

LRESULT TForm1::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            command(LOWORD(wParam));
        return 0;
    case WM_NOTIFY: {
        const auto *header = reinterpret_cast<const NMHDR *>(lParam);
        if (header->idFrom == IdUpDown1 && header->code == UDN_DELTAPOS)
            upDownClicked(*reinterpret_cast<const NMUPDOWN *>(lParam));
        return 0;
    }
    case WM_TIMER:
        if (wParam >= 1 && wParam <= 3)
            timerTick(static_cast<MainTimer>(wParam - 1));
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return colorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DRAWITEM:
        drawLogo(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        return TRUE;
    case WM_GETMINMAXINFO:
        // Compact mode is smaller than the smallest window with a title bar
        // that the system allows by default.
        reinterpret_cast<MINMAXINFO *>(lParam)->ptMinTrackSize = POINT{1, 1};
        return 0;
    case 0x02E0: // WM_DPICHANGED
        setDpi(HIWORD(wParam), reinterpret_cast<const RECT *>(lParam));
        return 0;
    case RunPostedMessage:
        runPosted();
        return 0;
    case WM_CLOSE:
        close();
        return 0;
    case WM_DESTROY: {
        for (UINT_PTR timer = 1; timer <= 3; ++timer)
            KillTimer(m_hwnd, timer);
        std::lock_guard<std::mutex> lock(m_postedMutex);
        m_takesPosts = false;
        m_posted.clear();
        PostQuitMessage(0);
        return 0;
    }
    default:
        if (message == SingleInstance::activationMessage()) {
            bringToFront();
            return 0;
        }
        return Window::handle(message, wParam, lParam);
    }
}

void TForm1::command(int id)
{
    for (Control &each : m_controls) {
        if (each.id() == id && each.onClick) {
            each.onClick();
            return;
        }
    }
}

// The upper arrow raises the position by one, the lower lowers it; a click
// that cannot move it (upper at 100, lower at 0) is not reported.
void TForm1::upDownClicked(const NMUPDOWN &change)
{
    const int wanted = change.iPos + change.iDelta;
    if (change.iDelta == 0 || wanted < 0 || wanted > 100)
        return;
    m_logic->guarded([this, upper = change.iDelta > 0] { m_logic->UpDown1Click(upper); });
}

// The banner (GroupBox2 and what stands on it) is white, Label1 navy on it.
LRESULT TForm1::colorStatic(HDC dc, HWND hwnd)
{
    const bool onBanner = hwnd == control(IdGroupBox2).hwnd() || GetParent(hwnd) == control(IdGroupBox2).hwnd();
    if (hwnd == control(IdLabel1).hwnd())
        SetTextColor(dc, RGB(0, 0, 128));
    SetBkColor(dc, onBanner ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(onBanner ? m_white : GetSysColorBrush(COLOR_BTNFACE));
}

// The logo from the box's top left corner, on the banner's white.
void TForm1::drawLogo(const DRAWITEMSTRUCT &item)
{
    FillRect(item.hDC, &item.rcItem, m_white);
    if (!m_logo.bitmap)
        return;
    HDC source = CreateCompatibleDC(item.hDC);
    HGDIOBJ old = SelectObject(source, m_logo.bitmap);
    BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, m_logo.size.cx, m_logo.size.cy, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

// Closes when the logic lets it (no run, or a run cancelled); the playlist is
// stored first, and a refused write, shown by the guard, never keeps the
// program from ending.
void TForm1::close()
{
    bool mayClose = false;
    m_logic->guarded([this, &mayClose] { mayClose = m_logic->FormCloseQuery(); });
    if (!mayClose)
        return;
    m_logic->guarded([this] { m_logic->FormClose(); });
    DestroyWindow(m_hwnd);
}
