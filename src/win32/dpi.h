#pragma once
// The windows are laid out in pixels at 96 dpi and scaled with the dpi of
// the monitor they stand on. The calls that know a window's own dpi came
// with Windows 10; before, and where they are missing, the system's dpi counts.
#include "win32/win32.h"

constexpr int DesignDpi = 96;

// A length of the layout at `dpi`, and back.
int scaled(int designPixels, int dpi);
int unscaled(int pixels, int dpi);
RECT scaledRect(int left, int top, int width, int height, int dpi);

// The dpi the window is drawn at.
int dpiOfWindow(HWND window);
// The dpi of the monitor at a point of the screen.
int dpiAtPoint(POINT point);

// The outer size of a window with these styles whose client area is
// `clientWidth` x `clientHeight` pixels at `dpi`.
SIZE outerSizeFor(DWORD style, DWORD exStyle, int clientWidth, int clientHeight, int dpi);

// Moves a window only as far as needed to have it wholly inside the work
// area of its monitor (a small screen, or a large scale, would leave parts
// of it off the screen); a window larger than the area keeps its top left
// corner, with its title bar, inside it.
void keepOnScreen(HWND window);

// A font of `family` with a character height of `designPixels` at 96 dpi.
HFONT createFont(const wchar_t *family, int designPixels, int dpi, bool bold = false, bool italic = false,
                 BYTE charSet = DEFAULT_CHARSET);
