/*
 * Converts between the layout's pixels and the screen's, and asks the system for the dpi, frame
 * size and work area that windows are placed with. The newer system calls are looked up by name at
 * their first use and kept in static locals, so the program also starts where they are missing.
 * Both dpi queries end in systemDpi, which gives a positive number even when the screen cannot be
 * asked, so their results can serve as the divisor in unscaled.
 */
#include "win32/dpi.h"

namespace {

template <typename Function> Function user32Function(const char *name)
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(user32, name))) : nullptr;
}

using GetDpiForWindowFunction = UINT(WINAPI *)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI *)(RECT *, DWORD, BOOL, DWORD, UINT);
using GetDpiForMonitorFunction = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);

int systemDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : DesignDpi;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : DesignDpi;
}

} // namespace

int scaled(int designPixels, int dpi)
{
    // MulDiv rounds to the nearest pixel and multiplies in 64 bits: 11 at 120 dpi is 13.75, so 14,
    // and unscaled brings 14 back to 11.
    return MulDiv(designPixels, dpi, DesignDpi);
}

int unscaled(int pixels, int dpi)
{
    return MulDiv(pixels, DesignDpi, dpi);
}

RECT scaledRect(int left, int top, int width, int height, int dpi)
{
    const int x = scaled(left, dpi);
    const int y = scaled(top, dpi);
    // The width is scaled by itself, so it does not depend on the position. At 120 dpi a left of 1
    // and a width of 1 end at 1 + 1 = 2, while the edge 2 scaled directly would be 3.
    return RECT{x, y, x + scaled(width, dpi), y + scaled(height, dpi)};
}

int dpiOfWindow(HWND window)
{
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow && window) {
        // Zero means the handle is no valid window; the system's dpi then counts.
        if (const UINT dpi = getDpiForWindow(window))
            return static_cast<int>(dpi);
    }
    return systemDpi();
}

int dpiAtPoint(POINT point)
{
    static const auto getDpiForMonitor = [] {
        // The library stays loaded, as the static pointer into it is used until the program ends.
        HMODULE shcore = LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFunction>(
                   reinterpret_cast<void *>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    if (getDpiForMonitor) {
        UINT x = 0;
        UINT y = 0;
        // 0: the effective dpi, the one windows are scaled with.
        if (SUCCEEDED(getDpiForMonitor(MonitorFromPoint(point, MONITOR_DEFAULTTOPRIMARY), 0, &x, &y)) && y > 0)
            return static_cast<int>(y);
    }
    return systemDpi();
}

SIZE outerSizeFor(DWORD style, DWORD exStyle, int clientWidth, int clientHeight, int dpi)
{
    static const auto adjustForDpi = user32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
    RECT rect{0, 0, clientWidth, clientHeight};
    if (!adjustForDpi || !adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    // The frame grows the rectangle to negative left and top values, so the size is the difference
    // of the edges.
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void keepOnScreen(HWND window)
{
    RECT frame{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetWindowRect(window, &frame)
        || !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT &area = monitor.rcWork;
    LONG x = frame.left;
    LONG y = frame.top;
    // Right and bottom are handled first, so that left and top have the last word. A window 1200
    // wide at x = 50 in an area from 0 to 1000 first gets x = -200, then 0.
    x = x + (frame.right - frame.left) > area.right ? area.right - (frame.right - frame.left) : x;
    y = y + (frame.bottom - frame.top) > area.bottom ? area.bottom - (frame.bottom - frame.top) : y;
    x = x < area.left ? area.left : x;
    y = y < area.top ? area.top : y;
    if (x != frame.left || y != frame.top)
        SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT createFont(const wchar_t *family, int designPixels, int dpi, bool bold, bool italic, BYTE charSet)
{
    // A negative height is the character height without the internal leading,
    // as the layout's pixel heights are meant.
    return CreateFontW(-scaled(designPixels, dpi), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE, FALSE,
                       FALSE, charSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, family);
}
