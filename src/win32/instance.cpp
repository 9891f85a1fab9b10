#include "win32/instance.h"

#include "win32/form1.h"

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    if (m_mutex)
        CloseHandle(m_mutex);
}

UINT SingleInstance::activationMessage()
{
    static const UINT message = RegisterWindowMessageW(L"MelodropPC.Activate");
    return message;
}

bool SingleInstance::claim()
{
    m_mutex = CreateMutexW(nullptr, TRUE, L"Local\\MelodropPC.SingleInstance");
    // Without a mutex there is no telling: the program starts.
    if (!m_mutex || GetLastError() != ERROR_ALREADY_EXISTS)
        return true;
    CloseHandle(m_mutex);
    m_mutex = nullptr;
    // The first program may still be making its window: wait for it a while.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (HWND running = FindWindowW(TForm1::ClassName, nullptr)) {
            DWORD process = 0;
            GetWindowThreadProcessId(running, &process);
            // This start is the one the user just made: it may hand the
            // foreground on.
            AllowSetForegroundWindow(process);
            PostMessageW(running, activationMessage(), 0, 0);
            break;
        }
        Sleep(100);
    }
    return false;
}
