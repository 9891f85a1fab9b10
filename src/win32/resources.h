#pragma once
// Resource ids of MelodropPC.exe (res/win32/MelodropPC.rc).
#define IDI_MELODROP 1
#define IDR_LOGO 101
