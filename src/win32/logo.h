#pragma once
// The logo of the banner: the JPEG among the program's resources, decoded
// by the Windows Imaging Component and scaled to fit a box with its
// proportions kept.
#include "win32/win32.h"

struct Logo
{
    HBITMAP bitmap = nullptr;
    SIZE size{0, 0};
};

// The logo scaled to fit `box`; no bitmap when it cannot be decoded.
Logo loadLogo(SIZE box);
