#pragma once
// GetPrivateProfileStringA / WritePrivateProfileStringA with the Windows
// contract: names match without regard to ASCII letter case, values are
// trimmed and lose one pair of enclosing quotes, a bare file name lives in the
// Windows directory, and every write replaces the file atomically.
#include "wintypes.h"

namespace winapi {

DWORD GetPrivateProfileStringA(const char *section, const char *key, const char *defaultValue, char *buffer, DWORD size,
                               const char *fileName);

BOOL WritePrivateProfileStringA(const char *section, const char *key, const char *value, const char *fileName);

} // namespace winapi

#ifndef MELODROP_WINDOWS_HEADERS
using winapi::GetPrivateProfileStringA;
using winapi::WritePrivateProfileStringA;
#endif
