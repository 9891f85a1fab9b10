#pragma once
// One program at a time: two would overwrite each other's settings and copy
// the playlist twice. The first start holds a named mutex of the session;
// a later start finds it held, asks the running program's window to come to
// the front and ends.
#include "win32/win32.h"

class SingleInstance
{
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this is the only program. False when another one runs; its
    // window has been asked to come to the front.
    bool claim();

    // The message a later start sends to the running program's main window.
    static UINT activationMessage();

private:
    HANDLE m_mutex = nullptr;
};
