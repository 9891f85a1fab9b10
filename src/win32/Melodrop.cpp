// MelodropPC on Windows: makes the main window (which runs FormCreate) and
// the hidden playlist chooser, then runs the message loop until the main
// window is closed. A program that runs already is brought to the front
// instead.
#include "win32/form1.h"
#include "win32/form2.h"
#include "win32/instance.h"
#include "win32/win32.h"
#include "win32/windesktop.h"

#include <objbase.h>

namespace {

void runMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab, Enter and Escape in each window, as in a dialog.
        HWND window = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (window && IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The tool reads no command line.
    // Before any window: a second start must not touch the settings files.
    SingleInstance instance;
    if (!instance.claim())
        return 0;

    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    {
        WindowsDesktop desktop;
        TForm1 mainWindow(desktop);
        TForm2 chooser(mainWindow.hwnd());
        mainWindow.setChooser(&chooser);
        mainWindow.show();
        runMessageLoop();
        mainWindow.setChooser(nullptr);
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}
