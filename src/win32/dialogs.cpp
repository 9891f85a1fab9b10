/*
 * Shows modal boxes: a line of input, a message or question, and the system's file chooser. The
 * first two derive from Dialog: run opens an empty window, dialogProc ties it to the object at
 * WM_INITDIALOG and calls build, which adds the controls and sizes the window; button clicks then
 * go to command until it returns true. Answers are kept in the object, because the controls are
 * gone when run returns, and the free functions at the end read them from there.
 */
#include "win32/dialogs.h"

#include "texts.h"
#include "win32/dpi.h"
#include "win32/wtext.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace {

// A modal dialog from an empty template; its controls are made when it opens.
class Dialog
{
public:
    virtual ~Dialog() = default;
    INT_PTR run(HWND owner, const std::wstring &caption);

protected:
    // Runs inside WM_INITDIALOG, with m_hwnd, m_dpi and m_font ready. An implementation must call
    // setClientSize, as the template gives no size, and set the focus itself.
    virtual void build() = 0;
    // A button (or Enter, Escape: IDOK, IDCANCEL) was pressed; true ends the dialog.
    virtual bool command(int id) = 0;

    HWND add(const wchar_t *className, const std::wstring &text, DWORD style, int id, const RECT &r);
    // The size of `text` in the dialog's font, broken into lines at `maxWidth`.
    SIZE measure(const std::wstring &text, int maxWidth) const;
    // Gives the dialog this client size, centred over its owner.
    void setClientSize(int width, int height);
    int px(int designPixels) const { return scaled(designPixels, m_dpi); }

    HWND m_hwnd = nullptr;
    HWND m_owner = nullptr;
    int m_dpi = DesignDpi;
    // Owned by the dialog: made at WM_INITDIALOG, deleted at WM_DESTROY.
    HFONT m_font = nullptr;

private:
    static INT_PTR CALLBACK dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// The system's font for message boxes, at the dialog's dpi.
HFONT messageFont(int dpi)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return createFont(L"MS Shell Dlg 2", 11, dpi);
    HDC screen = GetDC(nullptr);
    const int systemDpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : DesignDpi;
    if (screen)
        ReleaseDC(nullptr, screen);
    // The metrics are for the system dpi, so the height is rescaled: -12 at 96 becomes -18 for a
    // dialog at 144. The caller must delete the font.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, systemDpi);
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

INT_PTR Dialog::run(HWND owner, const std::wstring &caption)
{
    m_owner = owner;
    // DLGTEMPLATE, then empty menu and class, the caption; no controls.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    // Good until the first push_back, which may move the buffer; that is why words.data() is asked
    // again for the call below.
    auto *header = reinterpret_cast<DLGTEMPLATE *>(words.data());
    // Without DS_SETFONT no font data has to follow the caption; add sends the font to the
    // controls instead. WS_VISIBLE is not needed: the modal call shows the window after
    // WM_INITDIALOG, when build has placed it.
    header->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    header->dwExtendedStyle = WS_EX_DLGMODALFRAME;
    // Two zero words: no menu, and the default dialog class. With the caption "Hi" the template
    // has 9 + 2 + 2 + 1 = 14 words.
    words.push_back(0);
    words.push_back(0);
    for (wchar_t c : caption)
        words.push_back(static_cast<WORD>(c));
    words.push_back(0);
    // Blocks until EndDialog and returns the id given there. If the dialog cannot be opened the
    // result is 0 or -1, and neither equals IDOK.
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE *>(words.data()), owner,
                                   dialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK Dialog::dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto *dialog = reinterpret_cast<Dialog *>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        dialog->m_hwnd = hwnd;
        dialog->m_dpi = dpiOfWindow(hwnd);
        dialog->m_font = messageFont(dialog->m_dpi);
        dialog->build();
        // The focus was set by build().
        return FALSE;
    }
    auto *dialog = reinterpret_cast<Dialog *>(GetWindowLongPtrW(hwnd, DWLP_USER));
    // WM_INITDIALOG is not the first message a dialog gets; earlier ones find no object here.
    if (!dialog)
        return FALSE;
    // Enter, Escape and the close box carry the same code as a click, 0, and so share this path.
    // Notices of an edit, such as EN_CHANGE, have other codes and pass by.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        if (dialog->command(id))
            EndDialog(hwnd, id);
        return TRUE;
    }
    if (message == WM_DESTROY && dialog->m_font) {
        DeleteObject(dialog->m_font);
        dialog->m_font = nullptr;
    }
    return FALSE;
}

HWND Dialog::add(const wchar_t *className, const std::wstring &text, DWORD style, int id, const RECT &r)
{
    // The comparison is case-sensitive: the class must be given as "EDIT", in capitals, to get the
    // sunken border.
    const DWORD exStyle = wcscmp(className, L"EDIT") == 0 ? WS_EX_CLIENTEDGE : 0;
    HWND control = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, m_hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                   nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    return control;
}

SIZE Dialog::measure(const std::wstring &text, int maxWidth) const
{
    // DT_CALCRECT draws nothing but adjusts r: short text narrows it, more lines lengthen it, and
    // a single word wider than maxWidth widens it beyond the limit. DT_NOPREFIX matches the
    // SS_NOPREFIX of the labels; otherwise ampersands would be measured differently from how they
    // are shown.
    RECT r{0, 0, maxWidth, 0};
    if (HDC dc = GetDC(m_hwnd)) {
        HGDIOBJ old = SelectObject(dc, m_font);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        SelectObject(dc, old);
        ReleaseDC(m_hwnd, dc);
    }
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void Dialog::setClientSize(int width, int height)
{
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_EXSTYLE));
    const SIZE outer = outerSizeFor(style, exStyle, width, height, m_dpi);
    RECT area{};
    if (!m_owner || !GetWindowRect(m_owner, &area))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // An owner from 100 to 900 and an outer width of 300 give x = (1000 - 300) / 2 = 350.
    int x = (area.left + area.right - outer.cx) / 2;
    int y = (area.top + area.bottom - outer.cy) / 2;
    // Wholly on the monitor of the owner, as far as it fits.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT &work = monitor.rcWork;
        // Right and bottom are corrected first, left and top last, so a dialog larger than the
        // work area keeps its upper left corner in view.
        x = x + outer.cx > work.right ? work.right - outer.cx : x;
        y = y + outer.cy > work.bottom ? work.bottom - outer.cy : y;
        x = x < work.left ? work.left : x;
        y = y < work.top ? work.top : y;
    }
    SetWindowPos(m_hwnd, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

class InputBox : public Dialog
{
public:
    InputBox(const std::wstring &prompt, const std::wstring &current) : m_prompt(prompt), m_text(current) { }
    std::wstring text() const { return m_text; }

protected:
    void build() override
    {
        const int margin = px(11);
        const SIZE prompt = measure(m_prompt, px(420));
        // At 96 dpi, with a prompt 13 pixels high, the edit starts at 11 + 13 + 8 = 32, the
        // buttons at 32 + 21 + 11 = 64, and the client area is 64 + 23 + 11 = 98 high.
        const int width = std::max<int>(prompt.cx, px(300));
        add(L"STATIC", m_prompt, SS_LEFT | SS_NOPREFIX, BoxTextId,
            RECT{margin, margin, margin + width, margin + prompt.cy});
        const int editTop = margin + prompt.cy + px(8);
        HWND edit = add(L"EDIT", m_text, ES_AUTOHSCROLL | WS_TABSTOP, InputEditId,
                        RECT{margin, editTop, margin + width, editTop + px(21)});
        // The limit holds for what the user enters; a longer current text stays whole. With the
        // text selected, typing replaces it.
        SendMessageW(edit, EM_LIMITTEXT, 255, 0);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        const int buttonTop = editTop + px(21) + px(11);
        const int buttonWidth = px(75);
        const int gap = px(6);
        // Centres the two buttons and their gap: for a width of 300 that is 11 + (300 - 150 - 6) /
        // 2 = 83.
        const int left = margin + (width - 2 * buttonWidth - gap) / 2;
        add(L"BUTTON", wideOfAnsi(texts::OkButton), BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK,
            RECT{left, buttonTop, left + buttonWidth, buttonTop + px(23)});
        add(L"BUTTON", wideOfAnsi(texts::CancelButton), BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL,
            RECT{left + buttonWidth + gap, buttonTop, left + 2 * buttonWidth + gap, buttonTop + px(23)});
        setClientSize(width + 2 * margin, buttonTop + px(23) + margin);
        SetFocus(edit);
    }

    bool command(int id) override
    {
        if (id == IDOK) {
            // Read now, while the edit still exists: EndDialog follows. Cancel leaves m_text as it
            // was passed in.
            HWND edit = GetDlgItem(m_hwnd, InputEditId);
            std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
            m_text = text;
        }
        return id == IDOK || id == IDCANCEL;
    }

private:
    std::wstring m_prompt;
    std::wstring m_text;
};

// The message box and the question: an icon, the text, the buttons in a row
// at the bottom, and the details below them while they are shown.
class MessageDialog : public Dialog
{
public:
    MessageDialog(BoxIcon icon, const std::wstring &text, const std::wstring &details, bool question, bool defaultYes)
        : m_icon(icon), m_text(text), m_details(details), m_question(question), m_defaultYes(defaultYes)
    { }

protected:
    void build() override
    {
        const int margin = px(11);
        const int iconSize = GetSystemMetrics(SM_CXICON);
        // A question shows its own icon whatever m_icon holds. Where the name stays null, no icon
        // is made and the text starts at the margin.
        const LPCWSTR iconName = m_question                   ? IDI_QUESTION
                                 : m_icon == BoxIcon::Error   ? IDI_ERROR
                                 : m_icon == BoxIcon::Warning ? IDI_WARNING
                                                              : nullptr;
        int textLeft = margin;
        if (iconName) {
            HWND icon = add(L"STATIC", L"", SS_ICON, 0x1000,
                            RECT{margin, margin, margin + iconSize, margin + iconSize});
            SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, iconName)), 0);
            textLeft += iconSize + margin;
        }
        const SIZE text = measure(m_text, px(460));
        add(L"STATIC", m_text, SS_LEFT | SS_NOPREFIX, BoxTextId,
            RECT{textLeft, margin, textLeft + text.cx, margin + text.cy});
        const int buttons = (m_question ? 2 : 1) + (m_details.empty() ? 0 : 1);
        const int buttonWidth = px(75);
        const int detailsWidth = m_details.empty() ? 0 : measure(wideOfAnsi(texts::ShowDetails), px(400)).cx + px(16);
        // buttons includes the details button, which has a width of its own and is taken out again
        // here. A question without details gives 2 * (75 + 6) = 162; with both margins that is
        // 184, so the minimum of 220 applies.
        const int row = (buttons - (m_details.empty() ? 0 : 1)) * (buttonWidth + px(6)) + detailsWidth;
        m_width = std::max({textLeft + static_cast<int>(text.cx) + margin, px(220), row + 2 * margin});
        // A 32 pixel icon beside one line of text gives 11 + 32 + 14 = 57. m_detailsTop becomes 57
        // + 23 + 11 = 91, which is also the client height while the details are hidden. Both this
        // and m_width must be set before addButtons, which reads them.
        m_buttonTop = margin + std::max<int>(text.cy, iconName ? iconSize : 0) + px(14);
        addButtons(margin, buttonWidth, detailsWidth);
        m_detailsTop = m_buttonTop + px(23) + margin;
        if (!m_details.empty()) {
            HWND details = add(L"EDIT", m_details,
                               ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, BoxDetailsId,
                               RECT{margin, m_detailsTop, m_width - margin, m_detailsTop + px(160)});
            // While hidden, the edit lies below the client area and Tab passes over it.
            ShowWindow(details, SW_HIDE);
        }
        setClientSize(m_width, m_detailsTop);
    }

    void addButtons(int margin, int buttonWidth, int detailsWidth)
    {
        const int height = px(23);
        // Buttons are laid from the right edge leftwards, so the first one made is the rightmost.
        // At a width of 220, IDNO takes 134 to 209 and IDYES 53 to 128.
        int right = m_width - margin;
        auto button = [&](int id, const char *caption, bool isDefault) {
            HWND hwnd = add(L"BUTTON", wideOfAnsi(caption), (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP,
                            id, RECT{right - buttonWidth, m_buttonTop, right, m_buttonTop + height});
            right -= buttonWidth + px(6);
            if (isDefault) {
                // The button style gives the look; this message tells the dialog which id Enter
                // stands for.
                SendMessageW(m_hwnd, DM_SETDEFID, static_cast<WPARAM>(id), 0);
                SetFocus(hwnd);
            }
        };
        if (m_question) {
            button(IDNO, texts::NoButton, !m_defaultYes);
            button(IDYES, texts::YesButton, m_defaultYes);
        } else {
            button(IDOK, texts::OkButton, true);
        }
        if (detailsWidth > 0) {
            add(L"BUTTON", wideOfAnsi(texts::ShowDetails), BS_PUSHBUTTON | WS_TABSTOP, BoxDetailsButtonId,
                RECT{margin, m_buttonTop, margin + detailsWidth, m_buttonTop + height});
        }
    }

    bool command(int id) override
    {
        if (id == BoxDetailsButtonId) {
            // Showing or hiding the details is no answer, so the dialog stays open. With
            // m_detailsTop at 91 the client height grows to 91 + 160 + 11 = 262, and setClientSize
            // centres the dialog anew.
            m_detailsShown = !m_detailsShown;
            ShowWindow(GetDlgItem(m_hwnd, BoxDetailsId), m_detailsShown ? SW_SHOW : SW_HIDE);
            SetDlgItemTextW(m_hwnd, BoxDetailsButtonId,
                            wideOfAnsi(m_detailsShown ? texts::HideDetails : texts::ShowDetails).c_str());
            setClientSize(m_width, m_detailsShown ? m_detailsTop + px(160) + px(11) : m_detailsTop);
            return false;
        }
        // Escape and the close box send IDCANCEL: "Nein" for a question.
        m_yes = id == IDYES || id == IDOK;
        return id == IDOK || id == IDYES || id == IDNO || id == IDCANCEL;
    }

public:
    // True after IDYES or IDOK. Stays false if the dialog could not be opened.
    bool yes() const { return m_yes; }

private:
    BoxIcon m_icon;
    std::wstring m_text;
    std::wstring m_details;
    bool m_question;
    bool m_defaultYes;
    bool m_yes = false;
    bool m_detailsShown = false;
    int m_width = 0;
    int m_buttonTop = 0;
    int m_detailsTop = 0;
};

} // namespace

std::optional<std::wstring> runInputBox(HWND owner, const std::wstring &caption, const std::wstring &prompt,
                                        const std::wstring &current)
{
    InputBox box(prompt, current);
    if (box.run(owner, caption) != IDOK)
        return std::nullopt;
    return box.text();
}

bool runMessageBox(HWND owner, const std::wstring &caption, BoxIcon icon, const std::wstring &text,
                   const std::wstring &details)
{
    // A multi-line edit breaks lines at CR LF only.
    std::wstring shownDetails;
    for (wchar_t c : details) {
        // Adds the CR where the text written so far does not end in one: "a\nb\r\nc" becomes
        // "a\r\nb\r\nc", with the existing pair left as it is.
        if (c == L'\n' && (shownDetails.empty() || shownDetails.back() != L'\r'))
            shownDetails += L'\r';
        shownDetails += c;
    }
    MessageDialog box(icon, text, shownDetails, false, true);
    box.run(owner, caption);
    return box.yes();
}

bool runQuestion(HWND owner, const std::wstring &caption, const std::wstring &text, bool defaultYes)
{
    // defaultYes picks the button that has the focus and answers Enter, not the result of closing
    // the box: Escape gives false either way.
    MessageDialog box(BoxIcon::None, text, std::wstring(), true, defaultYes);
    box.run(owner, caption);
    return box.yes();
}

std::optional<std::wstring> runOpenFile(HWND owner, const std::wstring &title, const std::wstring &filterName,
                                        const std::wstring &pattern, const std::wstring &initialPath)
{
    // "C:\music\lists\a.txt" splits into the folder "C:\music\lists" and the name "a.txt". A path
    // without a slash is taken as a bare name, with no folder.
    const std::size_t slash = initialPath.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : initialPath.substr(0, slash);
    const std::wstring name = slash == std::wstring::npos ? initialPath : initialPath.substr(slash + 1);
    // The dialog expects pairs of null-ended strings with one more null at the end of the list.
    // Appending the nulls as characters keeps them inside the string.
    std::wstring filter = filterName + L'\0' + pattern + L'\0' + L'\0';
    std::vector<wchar_t> file(32768, L'\0');
    // The copy stops one short of the buffer, so a null remains at the end. An empty name leaves
    // the file field blank.
    name.copy(file.data(), std::min(name.size(), file.size() - 1));

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    // The structure holds bare pointers: filter, file, folder and title must live until the dialog
    // returns.
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // Zero means cancelled or failed; the caller gets nullopt for both.
    if (!GetOpenFileNameW(&dialog))
        return std::nullopt;
    return std::wstring(file.data());
}
